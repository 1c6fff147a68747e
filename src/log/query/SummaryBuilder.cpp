// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/SummaryBuilder.h"

#include <QFile>

#include <utility>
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

// Sums up the records from start on into blocks of whole runs, handed over to lane; check is the
// last whole run summed up before, read again first and compared.
void sumUp(const ScanStart &start, std::optional<RunRanges> check,
           BlockWorker<SummaryBuilder::Block>::Lane &lane)
{
    SummaryBuilder::Block block;
    Result<std::unique_ptr<RecordScan>> opened = RecordScan::open(start);
    if (!opened) {
        block.error = opened.error();
        block.last = true;
        lane.hand(std::move(block));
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
        if (qint64(block.runs.size()) == SummaryBuilder::BlockRuns) {
            lane.hand(std::exchange(block, SummaryBuilder::Block()));
        }
        return !lane.cancelled();
    };
    while (!scan.run(50, visit) && !lane.cancelled()) {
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
    lane.hand(std::move(block));
}

} // namespace

SummaryBuilder::SummaryBuilder(DriveSummary &summary, QObject *parent)
    : QObject(parent), m_summary(summary)
{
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
    if (running()) {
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
    const std::optional<qint64> middle =
        runs == 0 ? middleRunStart(start->path, m_splitBytes) : std::nullopt;
    std::optional<ScanStart> second = middle ? m_startAt(*middle) : std::nullopt;
    if (second) {
        start->endRecord = *middle;
    }
    std::optional<RunRanges> check;
    if (runs > 0) {
        check = m_summary.entry(0, runs - 1);
    }
    std::vector<BlockWorker<Block>::Work> lanes;
    lanes.push_back([first = std::move(*start), check](BlockWorker<Block>::Lane &lane) {
        sumUp(first, check, lane);
    });
    if (second) {
        lanes.push_back([half = std::move(*second)](BlockWorker<Block>::Lane &lane) {
            sumUp(half, std::nullopt, lane);
        });
    }
    m_lanes = lanes.size();
    m_worker.start(std::move(lanes), LaneOrder::InTurn);
}

void SummaryBuilder::takeBlocks()
{
    enum class End { No, Done, Changed, Failed };
    End end = End::No;
    bool added = false;
    QString error;
    // The lanes' blocks come in order: the second half's once the first is through.
    m_worker.take([&](std::size_t lane, Block &block) {
        if (!block.runs.empty()) {
            m_summary.dropPartialRun();
            added = true;
        }
        for (const RunRanges &run : block.runs) {
            m_summary.appendRun(run);
        }
        if (!block.last) {
            return true;
        }
        if (block.changed) {
            end = End::Changed;
            return false;
        }
        if (!block.error.isEmpty()) {
            end = End::Failed;
            error = block.error;
            return false;
        }
        // A half that ends inside a run ends the log: the one after it holds nothing.
        if (block.partialRecords == 0 && lane + 1 < m_lanes) {
            return true;
        }
        m_summary.setPartialRun(block.partial, block.partialRecords);
        added = added || block.partialRecords > 0;
        end = End::Done;
        return false;
    });
    const quint64 generation = m_worker.generation();
    if (added) {
        Q_EMIT grew();
    }
    // Who heard it may have started a read of their own.
    if (end == End::No || m_worker.generation() != generation) {
        return;
    }
    if (end == End::Changed && !m_rebuildWhenWrittenOver) {
        m_rebuilding = false;
        Q_EMIT writtenOver();
        return;
    }
    if (end == End::Changed) {
        m_rebuilding = true;
        startJob(true);
        return;
    }
    m_rebuilding = false;
    if (end == End::Done) {
        Q_EMIT finished();
    } else {
        Q_EMIT failed(error);
    }
}

std::size_t SummaryBuilder::workers() const
{
    return running() ? m_lanes : 0;
}

void SummaryBuilder::stop()
{
    m_worker.stop();
}

void SummaryBuilder::finish()
{
    while (running()) {
        // Every lane hands over its last block: taking them in ends the job, or starts the read
        // again from the start when the log was written over.
        m_worker.waitForLanes();
        takeBlocks();
    }
}

} // namespace Veltrane
