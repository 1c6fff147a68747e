// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/file/FileLook.h"
#include "log/index/DriveTimes.h"
#include "log/index/LoggedTime.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace Veltrane {

class LineReader;
struct IndexBlock;

// Where the logger stopped: the record after which nothing was logged for lengthMs.
struct LoggingGap {
    qint64 after = 0;
    qint64 lengthMs = 0;
    bool operator==(const LoggingGap &) const = default;
};

// How many records a log holds and when each was logged, into the drive: what Go to and the
// tooltip tell where a record lies by. Read from the whole log once; a log that has only grown
// since is read on from where it ended, one written over is read again.
class LogTimeline final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::LogTimeline)
public:
    LogTimeline();
    ~LogTimeline();
    Q_DISABLE_COPY_MOVE(LogTimeline)

    // Reads path, unless the timeline already holds it as it now is.
    Result<> update(const QString &path);
    void clear();
    // A worker reads path in the background and hands its blocks in, in order.
    void beginBackground(const QString &path);
    void appendBackground(const IndexBlock &block);

    // False while a worker is still handing in blocks: the timeline holds the log's start only.
    bool complete() const { return !m_building; }
    qint64 recordCount() const { return m_times.count(); }
    // Milliseconds into the drive of record (from 1), or of the last one past the end.
    qint64 driveMs(qint64 record) const;
    qint64 lengthMs() const { return m_times.last(); }
    // Whether the time of record (from 1) is known: it has been counted.
    bool holds(qint64 record) const { return record >= 1 && record <= recordCount(); }
    // "96,000" records (at least atLeast, the record shown), or "counting…" while incomplete.
    QString recordCountText(qint64 atLeast) const;
    // "6:00:00" into the drive, or "counting…".
    QString lengthText() const;
    // The first record at or after a time into the drive; past the end, the last.
    qint64 recordAtDriveMs(qint64 milliseconds) const;
    std::optional<TimeForm> form() const { return m_form; }
    // The first record's logged time, in its form's units; none when no line 1 reads.
    std::optional<qint64> firstLogged() const { return m_firstLogged; }
    std::size_t heapBytes() const { return m_times.heapBytes(); }
    // The pauses in logging, in record order: steps over a second and over five times the log's
    // median step. Found once for the records counted, again once more are.
    const std::vector<LoggingGap> &gaps() const;

private:
    Result<> readOn();

    QString m_path;
    FileIdentity m_identity;
    // Kept open to read on from where the log ended; it checks that what it read is still there.
    std::unique_ptr<LineReader> m_reader;
    DriveClock m_clock;
    // Lines of the last record counted that the log did not hold yet.
    qint64 m_linesOwed = 0;
    // Blocks are being handed in; the timeline is not whole yet.
    bool m_building = false;
    DriveTimes m_times;
    std::optional<TimeForm> m_form;
    std::optional<qint64> m_firstLogged;
    // gaps() as found when the timeline held m_gapsOf records, the last at m_gapsTo.
    mutable std::vector<LoggingGap> m_gaps;
    mutable qint64 m_gapsOf = -1;
    mutable qint64 m_gapsTo = -1;
    // The step over which a step is a pause, found with the gaps.
    mutable qint64 m_gapStep = 0;
};

// "1:23:45": hours, minutes and seconds of a duration in milliseconds.
QString formatDuration(qint64 milliseconds);

} // namespace Veltrane
