// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Veltrane {

// In what order the blocks of a job's lanes reach the thread that takes them.
enum class LaneOrder {
    // Every block of a lane before any of the next: lanes that read stretches of a log in turn.
    InTurn,
    // Each as soon as it is finished, whatever its lane: lanes whose results add up in any order.
    AsFinished,
};

// What a call of BlockWorker::take() found.
enum class Taken {
    // No job runs.
    NoJob,
    // The job runs on; its next blocks come with a later call.
    Running,
    // The visitor ended the job: what its lanes had not handed over yet is dropped.
    Stopped,
    // Every lane's work returned and every block it handed over was taken.
    Ended,
};

// Runs long work (counting a log, summing it up, reading a span) on threads of their own, and
// hands what they finish, block by block, to the thread that started it (the GUI thread), which
// takes blocks in on a short timer. A job is one or more lanes, each a thread that opens what it
// reads itself and builds its blocks alone; the lanes share with the taking thread only a locked
// queue of blocks a lane and the cancel flag. Nothing of Qt's is called across threads: Qt's own
// locks are out of ThreadSanitizer's sight.
//
// A new start supersedes the job running, as a render thread drops a picture half drawn when it
// is asked for another: the old job is told to stop, its blocks are dropped, and its threads are
// joined once they have returned, so that the taking thread never waits for them. Each start has
// a generation number, by which its owner tells its own job from one started meanwhile.
template <typename Block> class BlockWorker final {
    struct Job;

public:
    // The worker's side of one lane.
    class Lane {
    public:
        // A cancel or a newer start superseded the job: the work returns soon.
        bool cancelled() const { return m_job->cancelled.load(std::memory_order_relaxed); }
        // Hands a finished block to the taking thread.
        void hand(Block block) { m_job->hand(m_index, std::move(block)); }

    private:
        friend struct BlockWorker::Job;
        Lane(Job &job, std::size_t index) : m_job(&job), m_index(index) {}
        Job *m_job;
        std::size_t m_index;
    };
    // A lane's work; it runs on the lane's thread.
    using Work = std::function<void(Lane &lane)>;
    // Takes one block of a lane in, on the taking thread; false ends the job. A visitor only
    // moves what the block holds: what may call back into the worker (a signal) comes after
    // take() returns.
    using Visit = std::function<bool(std::size_t lane, Block &block)>;

    static constexpr qint64 NoBudget = std::numeric_limits<qint64>::max();

    // ready runs on each turn of the timer while a job runs, and is where the owner takes blocks.
    explicit BlockWorker(std::function<void()> ready, int pollMs = 10) : m_ready(std::move(ready))
    {
        m_poll.setInterval(pollMs);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { onPoll(); });
    }
    ~BlockWorker() { stop(); }
    Q_DISABLE_COPY_MOVE(BlockWorker)

    // Starts a job of one lane for each work, superseding the one running; gives its generation.
    quint64 start(std::vector<Work> works, LaneOrder order = LaneOrder::InTurn)
    {
        cancel();
        const bool held = std::exchange(m_holdNextJob, false);
        m_job = std::make_unique<Job>(++m_generation, works.size(), order, held);
        m_job->run(std::move(works));
        m_poll.start();
        return m_generation;
    }
    quint64 start(Work work)
    {
        std::vector<Work> works;
        works.push_back(std::move(work));
        return start(std::move(works));
    }

    // Ends the job running without waiting for it: its work is told to stop and what it has not
    // taken in is dropped.
    void cancel()
    {
        if (m_job) {
            retire();
        }
    }
    // Tells the job running to stop, keeping it, so that what its lanes handed over until they
    // heard it can still be taken.
    void halt()
    {
        if (m_job) {
            m_job->cancel();
        }
    }
    // Ends the job running and waits for every thread this worker started.
    void stop()
    {
        cancel();
        for (const std::unique_ptr<Job> &job : m_retired) {
            job->join();
        }
        m_retired.clear();
        m_poll.stop();
    }
    // Waits for every lane of the job running to return; their blocks wait to be taken.
    void waitForLanes()
    {
        if (m_job) {
            m_job->open();
            m_job->join();
        }
    }

    // Takes in the job's blocks, in its lanes' order, for about budgetNs (at least one block);
    // ends the job when the visitor says so, or once every lane returned and all is taken.
    Taken take(const Visit &visit, qint64 budgetNs = NoBudget)
    {
        if (!m_job) {
            return Taken::NoJob;
        }
        Q_ASSERT(!m_taking);
        m_taking = true;
        const Taken taken = takeFrom(*m_job, visit, budgetNs);
        m_taking = false;
        if (taken != Taken::Running) {
            retire();
        }
        return taken;
    }

    // A job runs whose end has not been taken.
    bool running() const { return m_job != nullptr; }
    // Every lane of the job running has returned (true when none runs).
    bool lanesEnded() const
    {
        return !m_job || m_job->lanesRunning.load(std::memory_order_acquire) == 0;
    }
    // The generation of the last start.
    quint64 generation() const { return m_generation; }

    // Tests hold the next job's lanes before their work, so that the paths that wait for it run
    // whoever wins the race; they go on once released, waited for or cancelled.
    void holdNextJob() { m_holdNextJob = true; }
    void releaseJob()
    {
        if (m_job) {
            m_job->open();
        }
    }

private:
    struct Job {
        struct Queue {
            std::deque<Block> blocks;
            bool ended = false;
        };

        Job(quint64 generation_, std::size_t lanes, LaneOrder order_, bool held_)
            : generation(generation_), order(order_), lanesRunning(lanes), held(held_),
              queues(lanes)
        {
        }
        Q_DISABLE_COPY_MOVE(Job)

        void run(std::vector<Work> works)
        {
            for (std::size_t i = 0; i < works.size(); ++i) {
                m_lanes.push_back(Lane(*this, i));
            }
            threads.reserve(works.size());
            for (std::size_t i = 0; i < works.size(); ++i) {
                threads.emplace_back([this, i, work = std::move(works[i])] {
                    passGate();
                    if (!cancelled.load(std::memory_order_relaxed)) {
                        work(m_lanes[i]);
                    }
                    {
                        const std::lock_guard lock(mutex);
                        queues[i].ended = true;
                    }
                    lanesRunning.fetch_sub(1, std::memory_order_release);
                });
            }
        }
        void hand(std::size_t lane, Block block)
        {
            const std::lock_guard lock(mutex);
            queues[lane].blocks.push_back(std::move(block));
        }
        // Moves the next block to take into taken (a vector, which the compiler follows better
        // than an optional of any block), and says its lane; false when there is none, and
        // allEnded once every lane returned and all is taken.
        bool next(std::vector<Block> &taken, std::size_t &lane, bool &allEnded)
        {
            const std::lock_guard lock(mutex);
            allEnded = false;
            if (order == LaneOrder::InTurn) {
                while (turn < queues.size() && queues[turn].blocks.empty() && queues[turn].ended) {
                    ++turn;
                }
                allEnded = turn == queues.size();
                return !allEnded && pop(turn, taken, lane);
            }
            bool ended = true;
            for (std::size_t i = 0; i < queues.size(); ++i) {
                if (pop(i, taken, lane)) {
                    return true;
                }
                ended = ended && queues[i].ended;
            }
            allEnded = ended;
            return false;
        }
        bool pop(std::size_t from, std::vector<Block> &taken, std::size_t &lane)
        {
            std::deque<Block> &blocks = queues[from].blocks;
            if (blocks.empty()) {
                return false;
            }
            taken.push_back(std::move(blocks.front()));
            blocks.pop_front();
            lane = from;
            return true;
        }
        void passGate()
        {
            std::unique_lock lock(mutex);
            gate.wait(lock, [this] { return !held || cancelled.load(std::memory_order_relaxed); });
        }
        void open()
        {
            {
                const std::lock_guard lock(mutex);
                held = false;
            }
            gate.notify_all();
        }
        void cancel()
        {
            {
                // Under the lock, so that a lane held at its gate cannot miss it.
                const std::lock_guard lock(mutex);
                cancelled.store(true, std::memory_order_relaxed);
            }
            gate.notify_all();
        }
        void join()
        {
            for (std::thread &thread : threads) {
                if (thread.joinable()) {
                    thread.join();
                }
            }
        }

        const quint64 generation;
        const LaneOrder order;
        std::atomic<bool> cancelled{false};
        std::atomic<std::size_t> lanesRunning;
        std::mutex mutex;
        std::condition_variable gate;
        bool held;                 // guarded by mutex
        std::vector<Queue> queues; // guarded by mutex
        std::size_t turn = 0;      // the lane taken from now, in turn; the taking thread's alone
        std::vector<std::thread> threads;

    private:
        // Made before the threads start and never changed after.
        std::vector<Lane> m_lanes;
    };

    Taken takeFrom(Job &job, const Visit &visit, qint64 budgetNs)
    {
        QElapsedTimer clock;
        if (budgetNs != NoBudget) {
            clock.start();
        }
        std::vector<Block> taken;
        taken.reserve(1);
        for (;;) {
            bool allEnded = false;
            std::size_t lane = 0;
            taken.clear();
            if (!job.next(taken, lane, allEnded)) {
                return allEnded ? Taken::Ended : Taken::Running;
            }
            if (!visit(lane, taken.front())) {
                return Taken::Stopped;
            }
            if (budgetNs != NoBudget && clock.nsecsElapsed() >= budgetNs) {
                return Taken::Running;
            }
        }
    }

    // The job running ends here: told to stop, its threads are joined by a later turn of the
    // timer, once they have returned, or by stop().
    void retire()
    {
        m_job->cancel();
        m_retired.push_back(std::move(m_job));
    }

    void onPoll()
    {
        std::erase_if(m_retired, [](const std::unique_ptr<Job> &job) {
            if (job->lanesRunning.load(std::memory_order_acquire) != 0) {
                return false;
            }
            job->join();
            return true;
        });
        if (m_job) {
            m_ready();
        }
        if (!m_job && m_retired.empty()) {
            m_poll.stop();
        }
    }

    std::function<void()> m_ready;
    QTimer m_poll;
    std::unique_ptr<Job> m_job;
    // Jobs ended or superseded whose threads may still be returning.
    std::vector<std::unique_ptr<Job>> m_retired;
    quint64 m_generation = 0;
    bool m_holdNextJob = false;
    bool m_taking = false;
};

} // namespace Veltrane
