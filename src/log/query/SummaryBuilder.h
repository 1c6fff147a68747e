// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BlockWorker.h"
#include "log/query/DriveSummary.h"
#include "log/query/RecordScan.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Veltrane {

// Builds a DriveSummary of a log on a thread of its own, as the indexer counts it: the worker
// opens its own reader, sums up whole runs alone and hands finished blocks of them to the GUI
// thread through a BlockWorker; only the GUI thread touches the summary.
// A log that grows is read on from the last whole run, which is read again and compared first:
// when it differs, the log was written over, and the summary is built again from the start (or,
// where the caller keeps the version it shows, kept as it is and said).
// Only whole records are summed up: a record still being written waits for the next read.
class SummaryBuilder final : public QObject {
    Q_OBJECT
public:
    // Where a read of the log in use from a record starts; none without a log.
    using StartAt = std::function<std::optional<ScanStart>(qint64 firstRecord)>;
    static constexpr qint64 BlockRuns = 256;
    // A log at least this long is read from its start by two workers, each half of it: on two
    // cores the summary takes about half the time.
    static constexpr qint64 SplitBytes = 8 << 20;

    // What a worker hands over: whole runs, and at the end of what it read, what follows them.
    struct Block {
        std::vector<RunRanges> runs;
        // After the last whole run, at the end of the log.
        RunRanges partial;
        qint64 partialRecords = 0;
        bool last = false;
        // The run read again differs from the one summed up before: the log was written over.
        bool changed = false;
        QString error;
    };

    explicit SummaryBuilder(DriveSummary &summary, QObject *parent = nullptr);
    ~SummaryBuilder() override;
    Q_DISABLE_COPY_MOVE(SummaryBuilder)

    // Reads the log from the start into the emptied summary.
    void rebuild(StartAt startAt);
    // Reads on from the last whole run the summary holds, unless a read is under way.
    void readOn(StartAt startAt);
    // Stops the worker and waits for it; what it handed over already is kept.
    void stop();
    // Waits for the worker to read to the end of the log, and takes in all it found: for the
    // command line, which has no window to keep answering.
    void finish();
    bool running() const { return m_worker.running(); }
    // The log was found written over and is being summed up again.
    bool rebuilding() const { return m_rebuilding; }
    // Whether a log found written over is summed up again from its start (the default), or
    // the summary is kept as the version read and writtenOver() said: a window that shows the
    // log as its player read it keeps that until the player reads the new one.
    void setRebuildWhenWrittenOver(bool rebuild) { m_rebuildWhenWrittenOver = rebuild; }

Q_SIGNALS:
    // Runs were taken into the summary.
    void grew();
    // The worker read to the end of the log.
    void finished();
    // The log could not be read; what the summary holds is what was read before.
    void failed(const QString &reason);
    // The log was found written over, and the summary kept as it was read.
    void writtenOver();

private:
    // Tests split short logs too.
    friend struct SummaryBuilderTestAccess;

    void startJob(bool fromStart);
    // Takes in every block the worker has finished, and ends the job after its last.
    void takeBlocks();
    // How many workers read the log now.
    std::size_t workers() const;

    DriveSummary &m_summary;
    StartAt m_startAt;
    std::size_t m_lanes = 0;
    bool m_rebuilding = false;
    bool m_rebuildWhenWrittenOver = true;
    qint64 m_splitBytes = SplitBytes;
    BlockWorker<Block> m_worker{[this] { takeBlocks(); }, 15};
};

} // namespace Veltrane
