// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/file/FileLook.h"
#include "log/index/GoToTarget.h"
#include "log/query/RecordScan.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Veltrane {

class LogInUse;
class LogPlayer;
class LogTimeline;

// What the rest of the program reads of the log the player shows, without moving what it shows:
// when its records were logged, their date lines, where a scan of it starts, the places Go to
// names in it, the waits on its background count, and whether a file may be written over it.
// The player owns one; it reads the log in use and the player's public state as they are at
// each call, so it never lags a command.
class ShownLog final {
public:
    ShownLog(const LogPlayer &player, LogInUse &log) : m_player(player), m_log(log) {}
    Q_DISABLE_COPY_MOVE(ShownLog)

    // A log was chosen and is open: what every read below needs.
    bool inUse() const;
    // The path of the log in use; empty without one.
    QString path() const;

    // The date/time lines of records of the log in use (in ascending order) as the log is now,
    // read in one pass; none past its end, or when it cannot be read (not reported: the caller
    // says what it means).
    std::vector<std::optional<QString>> recordDateLines(const std::vector<qint64> &records);
    // The records of the log in use and when each was logged, read again if the log was written
    // since; null with no log, or when it cannot be read (error says why).
    // Waits for the background count to end when it has not.
    const LogTimeline *timeline(QString *error = nullptr);
    // The same without waiting: while the log is still being counted, its start (see
    // LogTimeline::complete()).
    const LogTimeline *timelineSoFar(QString *error = nullptr);
    // "Record 1,234 of 96,000 · 0:04:37 into the drive", for the record shown, and how Play
    // goes; empty with no record shown.
    QString whereShownRecordLies();
    // Waits for the background count to end, showing that it waits after a moment; false when
    // the user cancelled the wait.
    bool waitForCounting();
    // Waits until the index reaches line of the log, or reading on to it is quicker; false when
    // the user cancelled the wait.
    bool waitForIndex(qint64 line);
    // The record a place names as Go to reads it ("5000", "50%", "end", "+1:30:00", "08:15"),
    // with what to say of it; or why it names none.
    Result<GoToPlace> findPlace(const QString &place);
    // Where a scan of records firstRecord to before endRecord (or to the end of the log) of the
    // log in use starts, with what the index knows of it, for a scan that opens its reader on
    // the thread that reads it; none with no log.
    std::optional<ScanStart> scanStart(qint64 firstRecord, qint64 endRecord,
                                       quint32 wanted = RecordScan::AllReadings) const;
    // The file the records shown are read from, as it is now; none without an open log.
    std::optional<FileIdentity> file() const;
    // Refuses a file to write when it is the log in use: by its path, or by another name for the
    // same file (a hard or symbolic link). Every file the program writes is checked here first.
    Result<> checkSaveTarget(const QString &target) const;
    // Waits through the window's progress dialog, which shows what, polling poll (nullopt when
    // done, else a percentage), with playback held; false when the user cancelled. Without a
    // dialog it returns true at once, and the caller waits for its worker itself.
    bool waitWithProgress(const QString &what, const std::function<std::optional<int>()> &poll);
    // A worker found the log in use cannot be read (or opened): playback stops, the log closes
    // and the user is told why, as when a step finds it.
    void reportUnreadable(const QString &reason, bool notOpened);

private:
    const LogPlayer &m_player;
    LogInUse &m_log;
};

} // namespace Veltrane
