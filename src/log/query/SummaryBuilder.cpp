// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/SummaryBuilder.h"

#include <QFile>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Veltrane {

namespace {

constexpr qint64 SampleBytes = 64 << 10;

// The record near the middle of the log at path where a run starts, guessed from the length of
// its first lines; none for a log shorter than splitBytes. The guess only shares the work out:
// each half is read by its record numbers, whatever their lengths.
std::optional<qint64> middleRunStart(const QString &path, qint64 splitBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < splitBytes) {
        return std::nullopt;
    }
    const QByteArray sample = file.read(std::min(SampleBytes, file.size() / 4));
    qint64 lines = sample.count('\n');
    if (lines == 0) {
        lines = sample.count('\r');
    }
    if (lines < LogRecord::LineCount) {
        return std::nullopt;
    }
    const double recordBytes = double(sample.size()) / double(lines) * LogRecord::LineCount;
    const qint64 runs = qint64(double(file.size()) / 2 / recordBytes) / DriveSummary::RunRecords;
    return runs > 0 ? std::optional(runs * DriveSummary::RunRecords + 1) : std::nullopt;
}

} // namespace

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
    // A stretch of the log read by a worker of its own, in record order after the one before.
    struct Piece {
        ScanStart start;
        // The last whole run summed up before, read again first and compared.
        std::optional<RunRanges> check;
        std::deque<Block> blocks; // guarded by the job's mutex
        std::thread thread;
    };

    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::vector<Piece> pieces;
    // The piece whose blocks the GUI thread takes in now; the GUI thread's alone.
    std::size_t current = 0;

    void hand(Piece &piece, Block &block)
    {
        const std::lock_guard lock(mutex);
        piece.blocks.push_back(std::move(block));
        block = Block();
    }

    void work(Piece &piece)
    {
        Block block;
        Result<std::unique_ptr<RecordScan>> opened = RecordScan::open(piece.start);
        if (!opened) {
            block.error = opened.error();
            block.last = true;
            hand(piece, block);
            return;
        }
        RecordScan &scan = **opened;
        RunRanges run;
        qint64 inRun = 0;
        std::optional<RunRanges> &check = piece.check;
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
                hand(piece, block);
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
        hand(piece, block);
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
    std::vector<Job::Piece> &pieces = m_job->pieces;
    const std::optional<qint64> middle =
        runs == 0 ? middleRunStart(start->path, m_splitBytes) : std::nullopt;
    if (middle) {
        std::optional<ScanStart> second = m_startAt(*middle);
        pieces.resize(second ? 2 : 1);
        if (second) {
            start->endRecord = *middle;
            pieces[1].start = std::move(*second);
        }
    } else {
        pieces.resize(1);
    }
    pieces[0].start = std::move(*start);
    if (runs > 0) {
        pieces[0].check = m_summary.entry(0, runs - 1);
    }
    Job *const job = m_job.get();
    for (Job::Piece &piece : pieces) {
        piece.thread = std::thread([job, &piece] { job->work(piece); });
    }
    m_poll.start();
}

void SummaryBuilder::takeBlocks()
{
    bool over = false;
    bool changed = false;
    bool added = false;
    QString error;
    // The pieces' blocks in order: the second piece's once the first is through.
    while (!over) {
        Job::Piece &piece = m_job->pieces[m_job->current];
        std::deque<Block> blocks;
        {
            const std::lock_guard lock(m_job->mutex);
            blocks.swap(piece.blocks);
        }
        bool pieceOver = false;
        bool endOfLog = false;
        for (const Block &block : blocks) {
            if (!block.runs.empty()) {
                m_summary.dropPartialRun();
                added = true;
            }
            for (const RunRanges &run : block.runs) {
                m_summary.appendRun(run);
            }
            if (!block.last) {
                continue;
            }
            pieceOver = true;
            changed = block.changed;
            error = block.error;
            // A piece that ends inside a run ends the log: the one after it holds nothing.
            endOfLog = block.partialRecords > 0;
            if (!changed && error.isEmpty() &&
                (endOfLog || m_job->current + 1 == m_job->pieces.size())) {
                m_summary.setPartialRun(block.partial, block.partialRecords);
                added = added || block.partialRecords > 0;
            }
        }
        if (!pieceOver) {
            break;
        }
        over =
            changed || !error.isEmpty() || endOfLog || m_job->current + 1 == m_job->pieces.size();
        if (!over) {
            ++m_job->current;
        }
    }
    if (added) {
        Q_EMIT grew();
    }
    if (!over) {
        return;
    }
    stop();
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

std::size_t SummaryBuilder::workers() const
{
    return m_job ? m_job->pieces.size() : 0;
}

void SummaryBuilder::stop()
{
    if (!m_job) {
        return;
    }
    m_job->cancel.store(true, std::memory_order_relaxed);
    for (Job::Piece &piece : m_job->pieces) {
        if (piece.thread.joinable()) {
            piece.thread.join();
        }
    }
    m_job.reset();
    m_poll.stop();
}

void SummaryBuilder::finish()
{
    while (m_job) {
        // Every worker has handed over its last block: taking them in ends the job, or starts
        // the read again from the start when the log was written over.
        for (Job::Piece &piece : m_job->pieces) {
            if (piece.thread.joinable()) {
                piece.thread.join();
            }
        }
        takeBlocks();
    }
}

} // namespace Veltrane
