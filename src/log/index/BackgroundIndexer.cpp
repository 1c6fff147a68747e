// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/index/BackgroundIndexer.h"
#include "log/file/Logging.h"

#include "log/file/LineReader.h"
#include "log/file/LogRecord.h"
#include "log/file/RecordIndex.h"
#include "log/index/LogTimeline.h"

#include <QElapsedTimer>
#include <QEvent>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace Veltrane {
namespace {

// One producer, one consumer: the worker appends finished blocks, the GUI thread takes them. A
// block holds thousands of records, so the lock is taken a few times a second at most, and it
// gives ThreadSanitizer, and the reader of this code, every order between the two.
class BlockQueue final {
public:
    BlockQueue() = default;
    Q_DISABLE_COPY_MOVE(BlockQueue)

    // The worker's side.
    void push(IndexBlock block)
    {
        const std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }

    // The GUI thread's side.
    std::optional<IndexBlock> pop()
    {
        const std::lock_guard lock(m_mutex);
        if (m_blocks.empty()) {
            return std::nullopt;
        }
        std::optional<IndexBlock> block = std::move(m_blocks.front());
        m_blocks.pop_front();
        return block;
    }

private:
    std::mutex m_mutex;
    std::deque<IndexBlock> m_blocks;
};

// Reads path to its end, or until cancelled, pushing a block for every BlockRecords records and
// a last one.
void readWholeLog(const QString &path, const std::atomic<bool> &cancelled, BlockQueue &blocks)
{
    auto opened = LineReader::open(path);
    if (!opened) {
        IndexBlock block;
        block.abandoned = true;
        blocks.push(std::move(block));
        return;
    }
    LineReader &reader = **opened;
    RecordIndex index;
    reader.attachIndex(index);
    DriveClock clock;
    IndexBlock block;
    block.driveMs.reserve(std::size_t(BackgroundIndexer::BlockRecords));
    std::size_t entriesShipped = 0;
    qint64 records = 0;
    const auto ship = [&](bool last) {
        block.file = reader.lastLook();
        block.firstEntry = entriesShipped;
        index.copyEntries(entriesShipped, block.offsets, block.hashes);
        entriesShipped = index.entryCount();
        block.last = last;
        block.form = clock.form();
        block.firstLogged = clock.firstLogged();
        blocks.push(std::exchange(block, IndexBlock{}));
        block.firstRecord = records + 1;
        block.driveMs.reserve(std::size_t(BackgroundIndexer::BlockRecords));
    };
    const auto take = [&](QByteArrayView dateLine) {
        qint64 drive = 0;
        if (!clock.nextIfQuick(dateLine, drive)) {
            drive = clock.next(reader.decodeLine(dateLine));
        }
        block.driveMs.push_back(drive);
        ++records;
        if (block.driveMs.size() == std::size_t(BackgroundIndexer::BlockRecords)) {
            ship(false);
        }
    };
    // The records that lie whole in what was read are taken many at a time, only their
    // date/time lines handed out; one across a read, line by line.
    std::vector<QByteArrayView> dateLines(
        static_cast<std::size_t>(BackgroundIndexer::BlockRecords));
    QByteArrayView line;
    while (!cancelled.load(std::memory_order_relaxed)) {
        const qint64 room = BackgroundIndexer::BlockRecords - qint64(block.driveMs.size());
        const qint64 taken =
            reader.readRecordsInBuffer(LogRecord::LineCount, dateLines.data(), room);
        for (qint64 i = 0; i < taken; ++i) {
            take(dateLines[std::size_t(i)]);
        }
        if (taken > 0) {
            continue;
        }
        if (!reader.readLineBytes(line)) {
            break;
        }
        take(line);
        reader.skipLines(LogRecord::LineCount - 1);
    }
    if (reader.failed()) {
        IndexBlock stopped;
        if (reader.change() == LogChange::None) {
            stopped.error = reader.errorString();
        } else {
            stopped.abandoned = true;
        }
        blocks.push(std::move(stopped));
    } else if (!cancelled.load(std::memory_order_relaxed)) {
        ship(true);
    }
}

} // namespace

struct BackgroundIndexer::Job {
    std::atomic<bool> cancelled{false};
    BlockQueue blocks;
    std::thread worker;
    // A test may hold the worker before it reads, so that the paths that wait for it run
    // whoever wins the race; it goes on when released or cancelled.
    std::mutex gateMutex;
    std::condition_variable gate;
    bool held = false;

    void passGate()
    {
        std::unique_lock lock(gateMutex);
        gate.wait(lock, [this] { return !held || cancelled.load(std::memory_order_relaxed); });
    }
    void openGate()
    {
        {
            const std::lock_guard lock(gateMutex);
            held = false;
        }
        gate.notify_all();
    }
};

BackgroundIndexer::BackgroundIndexer(RecordIndex &index, LogTimeline &timeline, QObject *parent)
    : QObject(parent), m_index(index), m_timeline(timeline)
{
    m_poll.setInterval(10);
    // A worker reads faster than the GUI thread takes its blocks in; the timer takes in what fits
    // a few milliseconds, so that a 10 ms timer of the window is never held up much.
    connect(&m_poll, &QTimer::timeout, this, [this] { takeBlocks(TimerBudgetNs); });
}

BackgroundIndexer::~BackgroundIndexer()
{
    stop();
}

void BackgroundIndexer::start(const QString &path)
{
    stop();
    qCDebug(lcWorker) << "indexing" << path;
    m_path = path;
    m_timeline.beginBackground(path);
    ++m_generation;
    m_job = std::make_unique<Job>();
    Job &job = *m_job;
    job.held = std::exchange(m_holdNextWorker, false);
    // The path is copied before the thread starts; from then on the worker shares nothing but
    // the cancel flag and the queue, which the GUI thread polls. It calls nothing of Qt's
    // across threads: Qt's own locks are out of ThreadSanitizer's sight, and a posted event
    // showed as a race between the worker and any event the window posted meanwhile.
    job.worker = std::thread([path, &job] {
        job.passGate();
        readWholeLog(path, job.cancelled, job.blocks);
    });
    m_poll.start();
}

void BackgroundIndexer::stop()
{
    if (m_job) {
        qCDebug(lcWorker) << "stopping the worker on" << m_path;
        m_job->cancelled.store(true, std::memory_order_relaxed);
        m_job->openGate();
    }
    finish();
}

void BackgroundIndexer::finish()
{
    if (!m_job) {
        return;
    }
    // What hears the signals of the last blocks may finish this job, or start another, itself;
    // a new job is told by its number, since it may well be made at the old one's address.
    const quint64 generation = m_generation;
    if (m_job->worker.joinable()) {
        m_job->worker.join();
    }
    drain();
    if (m_generation == generation && m_job) {
        m_poll.stop();
        m_job.reset();
    }
}

void BackgroundIndexer::drain()
{
    takeBlocks(std::numeric_limits<qint64>::max());
}

void BackgroundIndexer::takeBlocks(qint64 budgetNs)
{
    if (!m_job) {
        return;
    }
    QElapsedTimer taking;
    taking.start();
    while (taking.nsecsElapsed() < budgetNs) {
        std::optional<IndexBlock> block = m_job->blocks.pop();
        if (!block) {
            return;
        }
        if (block->abandoned) {
            qCDebug(lcWorker) << "the worker let" << m_path << "go: it changed while read";
            m_timeline.clear();
            m_poll.stop();
            return;
        }
        if (!block->error.isEmpty()) {
            qCDebug(lcWorker) << "the worker could not read" << m_path << ":" << block->error;
            m_timeline.clear();
            m_poll.stop();
            Q_EMIT failed(m_path, block->error);
            return;
        }
        m_index.appendEntries(block->file, block->firstEntry, block->offsets, block->hashes);
        m_timeline.appendBackground(*block);
        if (block->last) {
            m_poll.stop();
            qCDebug(lcWorker) << "indexed" << m_path << ":" << m_timeline.recordCount()
                              << "records";
            // Whoever hears it may finish or restart the job: nothing of it is touched after.
            Q_EMIT finished(m_timeline.recordCount());
            return;
        }
    }
}

void BackgroundIndexer::releaseWorker()
{
    if (m_job) {
        m_job->openGate();
    }
}

bool BackgroundIndexer::running() const
{
    return m_job != nullptr && m_poll.isActive();
}

} // namespace Veltrane
