// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/player/ShownLog.h"

#include "log/file/LineReader.h"
#include "log/file/LogRecord.h"
#include "log/file/RecordDateLines.h"
#include "log/file/RecordIndex.h"
#include "log/file/SaveTarget.h"
#include "log/index/LogTimeline.h"
#include "log/player/LogPlayer.h"

#include <algorithm>
#include <limits>

namespace Veltrane {

// Both conditions are needed: after a failure closes the log, the path box still names the log,
// but nothing may be read from it.
bool ShownLog::inUse() const
{
    return m_player.logChosen() && m_log.isOpen();
}

QString ShownLog::path() const
{
    return inUse() ? m_log.path() : QString();
}

std::vector<std::optional<QString>> ShownLog::recordDateLines(const std::vector<qint64> &records)
{
    // Without a log in use, one empty entry comes back for each record asked, so the result always
    // matches the input in length.
    if (!inUse()) {
        return std::vector<std::optional<QString>>(records.size());
    }
    return Veltrane::recordDateLines(m_log.path(), records, m_log.indexing().index());
}

const LogTimeline *ShownLog::timeline(QString *error)
{
    // Only a chosen log is required, not an open one, because the timeline is asked for by path.
    if (!m_player.logChosen()) {
        return nullptr;
    }
    return m_log.indexing().timeline(m_log.path(), error);
}

const LogTimeline *ShownLog::timelineSoFar(QString *error)
{
    if (!m_player.logChosen()) {
        return nullptr;
    }
    return m_log.indexing().timelineSoFar(m_log.path(), error);
}

// This gives nothing while no record is shown (record 0) or no timeline exists yet. Otherwise it
// gives "Record N of …", with the time into the drive added only when the timeline holds that
// record, followed by a line with Play's settings.
QString ShownLog::whereShownRecordLies()
{
    const qint64 record = m_player.shownRecord();
    const LogTimeline *const records = record > 0 ? timelineSoFar() : nullptr;
    if (records == nullptr) {
        return {};
    }
    QString where =
        LogPlayer::tr("Record %L1 of %2").arg(record).arg(records->recordCountText(record));
    if (records->holds(record)) {
        where = LogPlayer::tr("%1 \u00b7 %2 into the drive")
                    .arg(where, formatDuration(records->driveMs(record)));
    }
    return where + u'\n' + m_player.playSettings();
}

// A place that cannot be parsed returns its own failure. A missing timeline returns the error the
// indexing gave, or "No log is open." when it gave none, as happens when no log is chosen.
Result<GoToPlace> ShownLog::findPlace(const QString &place)
{
    const Result<GoToTarget> target = GoToTarget::parse(place);
    if (!target) {
        return target.failure();
    }
    QString error;
    const LogTimeline *const records = timelineSoFar(&error);
    if (records == nullptr) {
        return Failure{error.isEmpty() ? LogPlayer::tr("No log is open.") : error};
    }
    return target->resolve(*records);
}

std::optional<ScanStart> ShownLog::scanStart(qint64 firstRecord, qint64 endRecord,
                                             quint32 wanted) const
{
    if (!inUse()) {
        return std::nullopt;
    }
    const QString &path = m_log.path();
    ScanStart start{path, firstRecord, endRecord, std::nullopt, wanted};
    // An entry is handed on only while the index holds the file exactly as it is now: a log
    // written since may have moved what lies before it.
    if (const RecordIndex *const index = m_log.indexing().index();
        index != nullptr &&
        index->match(path, lookAtPath(path).identity) == RecordIndex::Match::Same) {
        const qint64 first = std::clamp<qint64>(
            firstRecord, 1, std::numeric_limits<qint64>::max() / LogRecord::LineCount);
        start.near = index->entryAtOrBefore((first - 1) * LogRecord::LineCount);
    }
    return start;
}

bool ShownLog::waitForIndex(qint64 line)
{
    return m_log.waitForIndex(line);
}

bool ShownLog::waitForCounting()
{
    return m_log.waitForCounting();
}

bool ShownLog::waitWithProgress(const QString &what,
                                const std::function<std::optional<int>()> &poll)
{
    return m_log.waitWithProgress(what, poll);
}

void ShownLog::reportUnreadable(const QString &reason, bool notOpened)
{
    m_log.reportUnreadable(reason, notOpened);
}

std::optional<FileIdentity> ShownLog::file() const
{
    // An identity is given only when the file was found where the log's path points.
    const FileLook look = m_log.look();
    return look.found() ? std::optional(look.identity) : std::nullopt;
}

Result<> ShownLog::checkSaveTarget(const QString &target) const
{
    // With no log chosen every target passes; otherwise the target is checked against the log's
    // path and the file as it now looks.
    return !m_player.logChosen() ? Result<>{}
                                 : SaveTarget::check(target, m_log.path(), m_log.look());
}

} // namespace Veltrane
