// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/player/ShownLog.h"

#include "base/ProgressWait.h"
#include "log/file/LineReader.h"
#include "log/file/LogRecord.h"
#include "log/file/RecordIndex.h"
#include "log/file/SaveTarget.h"
#include "log/index/LogTimeline.h"
#include "log/player/LogPlayer.h"

#include <QFileInfo>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace Veltrane {

bool ShownLog::inUse() const
{
    return !m_player.noLogChosen() && m_player.logOpen();
}

std::vector<std::optional<QString>> ShownLog::recordDateLines(const std::vector<qint64> &records)
{
    std::vector<std::optional<QString>> lines(records.size());
    if (!inUse()) {
        return lines;
    }
    auto opened = LineReader::open(m_player.m_LogPath);
    if (!opened) {
        return lines;
    }
    LineReader &reader = **opened;
    if (RecordIndex *const index = m_player.m_indexing.index()) {
        reader.attachIndex(*index);
    }
    // Compared, not shown: what it reads needs no hashing.
    reader.stopHashing();
    // One reader passes forward from record to record, seeking through the index between them.
    qint64 linesPassed = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i] < 1 ||
            records[i] > std::numeric_limits<qint64>::max() / LogRecord::LineCount) {
            continue;
        }
        const qint64 line = (records[i] - 1) * LogRecord::LineCount;
        if (i > 0 && records[i] == records[i - 1]) {
            lines[i] = lines[i - 1];
            continue;
        }
        if (line < linesPassed) {
            continue;
        }
        const qint64 skipped = reader.skipLines(line - linesPassed);
        linesPassed += skipped;
        QString text;
        if (linesPassed != line || !reader.readLine(text)) {
            break;
        }
        ++linesPassed;
        lines[i] = std::move(text);
    }
    return lines;
}

const LogTimeline *ShownLog::timeline(QString *error)
{
    if (m_player.noLogChosen()) {
        return nullptr;
    }
    return m_player.m_indexing.timeline(m_player.m_LogPath, error);
}

const LogTimeline *ShownLog::timelineSoFar(QString *error)
{
    if (m_player.noLogChosen()) {
        return nullptr;
    }
    return m_player.m_indexing.timelineSoFar(m_player.m_LogPath, error);
}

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
    const QString &path = m_player.m_LogPath;
    ScanStart start{path, firstRecord, endRecord, std::nullopt, wanted};
    // An entry is handed on only while the index holds the file exactly as it is now: a log
    // written since may have moved what lies before it.
    if (const RecordIndex *const index = m_player.m_indexing.index();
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
    LogIndexing &indexing = m_player.m_indexing;
    const auto covered = [&indexing, line] { return indexing.lineCovered(line); };
    if (m_player.m_progressWait == nullptr || covered()) {
        return true; // with nothing to show a wait in, the jump reads on itself
    }
    // A log written since the index last matched it, as one a logger is still writing, gets
    // nothing from the worker's entries: reading on at once is quicker than waiting.
    if (!indexing.workerHelps(m_player.m_LogPath)) {
        return true;
    }
    return waitForWorker(covered);
}

bool ShownLog::waitForCounting()
{
    LogIndexing &indexing = m_player.m_indexing;
    if (m_player.m_progressWait == nullptr) {
        indexing.finish(); // with nothing to show a wait in, waited for quietly
        return true;
    }
    if (indexing.counted()) {
        return true;
    }
    return waitForWorker([&indexing] { return indexing.counted(); });
}

bool ShownLog::waitForWorker(const std::function<bool()> &done)
{
    const QFileInfo log(m_player.m_LogPath);
    const qint64 size = log.size();
    const LogIndexing &indexing = m_player.m_indexing;
    return waitWithProgress(LogPlayer::tr("Indexing %1").arg(log.fileName()),
                            [&]() -> std::optional<int> {
                                if (done()) {
                                    return std::nullopt;
                                }
                                return indexing.percentIndexed(size);
                            });
}

bool ShownLog::waitWithProgress(const QString &what,
                                const std::function<std::optional<int>()> &poll)
{
    if (m_player.m_progressWait == nullptr) {
        return true;
    }
    // The window answers its events while a command waits; playback's ticks and a followed log's
    // writes are held meanwhile, so that no step runs inside the command that waits. Playback
    // goes on after it as it would have.
    const QSignalBlocker play(m_player.m_PlayLogTimer);
    const QSignalBlocker reverse(m_player.m_FastReverseTimer);
    const QSignalBlocker written(m_player.m_follower);
    constexpr int PollMs = 10;
    return m_player.m_progressWait->wait(what, PollMs, m_player.m_quietWaitMs, poll);
}

void ShownLog::reportUnreadable(const QString &reason, bool notOpened)
{
    const QString &path = m_player.m_LogPath;
    m_player.reportFailure(notOpened ? m_player.notOpenedMessage(path, reason)
                                     : m_player.notReadMessage(path, reason));
}

std::optional<FileIdentity> ShownLog::file() const
{
    const FileLook look = m_player.m_channels.look(m_player.m_LogFileNum);
    return look.found() ? std::optional(look.identity) : std::nullopt;
}

Result<> ShownLog::checkSaveTarget(const QString &target) const
{
    return m_player.noLogChosen()
               ? Result<>{}
               : SaveTarget::check(target, m_player.m_LogPath,
                                   m_player.m_channels.look(m_player.m_LogFileNum));
}

} // namespace Veltrane
