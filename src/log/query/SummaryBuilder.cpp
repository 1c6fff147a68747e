// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/SummaryBuilder.h"

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Veltrane {

struct SummaryBuilder::Block {
    std::vector<RunRanges> runs;
    // After the last whole run, at the end of the log.
    RunRanges partial;
    qint64 partialRecords = 0;
    bool last = false;
    // The run read again differs from the one summed up before: the log was written over.
    bool changed = false;
    QString error;
};

struct SummaryBuilder::Job {
    ScanStart start;
    // The last whole run summed up before, read again first and compared.
    std::optional<RunRanges> check;
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::deque<Block> blocks; // guarded by mutex
    std::thread thread;

    void hand(Block &block)
    {
        const std::lock_guard lock(mutex);
        blocks.push_back(std::move(block));
        block = Block();
    }

    void work()
    {
        Block block;
        Result<std::unique_ptr<RecordScan>> opened = RecordScan::open(start);
        if (!opened) {
            block.error = opened.error();
            block.last = true;
            hand(block);
            return;
        }
        RecordScan &scan = **opened;
        RunRanges run;
        qint64 inRun = 0;
        const RecordScan::Visit visit = [&](qint64, const ReadingValues &readings) {
            if (scan.readingLines() < LogRecord::ReadingCount) {
                // Still being written: it is read with the next read on.
                return false;
            }
            for (std::size_t r = 0; r < readings.size(); ++r) {
                if (readings[r]) {
                    run[r].take(*readings[r]);
                }
            }
            if (++inRun < DriveSummary::RunRecords) {
                return true;
            }
            if (check) {
                if (run != *check) {
                    block.changed = true;
                    return false;
                }
                check.reset();
            } else {
                block.runs.push_back(run);
            }
            run = RunRanges();
            inRun = 0;
            if (qint64(block.runs.size()) == BlockRuns) {
                hand(block);
            }
            return !cancel.load(std::memory_order_relaxed);
        };
        while (!scan.run(50, visit) && !cancel.load(std::memory_order_relaxed)) {
        }
        if (scan.failed()) {
            block.error = scan.errorString();
        } else if (check && !block.changed) {
            // The run read again is no longer whole: the log was cut shorter.
            block.changed = true;
        }
        if (!block.changed) {
            block.partial = run;
            block.partialRecords = inRun;
        }
        block.last = true;
        hand(block);
    }
};

SummaryBuilder::SummaryBuilder(DriveSummary &summary, QObject *parent)
    : QObject(parent), m_summary(summary)
{
    m_poll.setInterval(15);
    connect(&m_poll, &QTimer::timeout, this, &SummaryBuilder::takeBlocks);
}

SummaryBuilder::~SummaryBuilder()
{
    stop();
}

void SummaryBuilder::rebuild(StartAt startAt)
{
    stop();
    m_startAt = std::move(startAt);
    m_summary.clear();
    m_rebuilding = false;
    startJob(true);
}

void SummaryBuilder::readOn(StartAt startAt)
{
    if (m_job) {
        return;
    }
    m_startAt = std::move(startAt);
    startJob(false);
}

void SummaryBuilder::startJob(bool fromStart)
{
    if (fromStart) {
        m_summary.clear();
    }
    const qint64 runs = m_summary.completeRuns();
    const qint64 first = runs == 0 ? 1 : (runs - 1) * DriveSummary::RunRecords + 1;
    std::optional<ScanStart> start = m_startAt ? m_startAt(first) : std::nullopt;
    if (!start) {
        return;
    }
    m_job = std::make_unique<Job>();
    m_job->start = std::move(*start);
    if (runs > 0) {
        m_job->check = m_summary.entry(0, runs - 1);
    }
    Job *const job = m_job.get();
    job->thread = std::thread([job] { job->work(); });
    m_poll.start();
}

void SummaryBuilder::takeBlocks()
{
    std::deque<Block> blocks;
    {
        const std::lock_guard lock(m_job->mutex);
        blocks.swap(m_job->blocks);
    }
    bool over = false;
    bool changed = false;
    QString error;
    for (Block &block : blocks) {
        if (!block.runs.empty()) {
            m_summary.dropPartialRun();
        }
        for (const RunRanges &run : block.runs) {
            m_summary.appendRun(run);
        }
        if (block.last) {
            over = true;
            changed = block.changed;
            error = block.error;
            if (!changed && error.isEmpty()) {
                m_summary.setPartialRun(block.partial, block.partialRecords);
            }
        }
    }
    if (!blocks.empty()) {
        Q_EMIT grew();
    }
    if (!over) {
        return;
    }
    if (m_job->thread.joinable()) {
        m_job->thread.join();
    }
    m_job.reset();
    m_poll.stop();
    if (changed) {
        m_rebuilding = true;
        startJob(true);
        return;
    }
    m_rebuilding = false;
    if (error.isEmpty()) {
        Q_EMIT finished();
    } else {
        Q_EMIT failed(error);
    }
}

void SummaryBuilder::stop()
{
    if (!m_job) {
        return;
    }
    m_job->cancel.store(true, std::memory_order_relaxed);
    m_job->thread.join();
    m_job.reset();
    m_poll.stop();
}

void SummaryBuilder::finish()
{
    while (m_job) {
        // The worker has handed over its last block: taking it in ends the job, or starts the
        // read again from the start when the log was written over.
        m_job->thread.join();
        takeBlocks();
    }
}

} // namespace Veltrane
