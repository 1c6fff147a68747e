// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/player/RecordFinder.h"

#include "base/BackgroundTask.h"
#include "log/player/LogPlayer.h"
#include "log/query/FindCondition.h"

#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>
#include <limits>
#include <memory>

namespace Veltrane {

// Forward scans from the record after the one shown to the log's end; back scans from record 1 up
// to the shown record and keeps the last match. Without a log in use nothing is read and an empty
// result comes back.
SearchResult RecordFinder::findRecord(const FindCondition &condition, bool forward)
{
    if (!m_player.shownLog().inUse()) {
        return {};
    }
    const qint64 shown = m_player.shownRecord();
    return forward ? scanRecords(condition, shown + 1, std::numeric_limits<qint64>::max(), true)
                   : scanRecords(condition, 1, shown, false);
}

SearchResult RecordFinder::findFirstRecord(const FindCondition &condition)
{
    if (!m_player.shownLog().inUse()) {
        return {};
    }
    return scanRecords(condition, 1, std::numeric_limits<qint64>::max(), true);
}

// The player moves only on Found; any other end is passed back with the shown record left where it
// was.
SearchResult::End RecordFinder::findNext(const FindCondition &condition, bool forward)
{
    const SearchResult found = findRecord(condition, forward);
    if (found.end == SearchResult::End::Found) {
        m_player.jumpTo(found.record);
    }
    return found.end;
}

SearchResult RecordFinder::scanRecords(const FindCondition &condition, qint64 from, qint64 before,
                                       bool first)
{
    // The progress dialog keeps events flowing, so a second Find can arrive while one runs; the
    // flag set below is put back on every return by the rollback.
    if (m_searching) {
        return {SearchResult::End::Stopped};
    }
    const QScopedValueRollback searching(m_searching, true);
    ShownLog &log = m_player.shownLog();
    // There is no start when no log is in use; that is reported as Stopped.
    const std::optional<ScanStart> start = log.scanStart(from, before, condition.readingsUsed());
    if (!start) {
        return {SearchResult::End::Stopped};
    }
    // Read on a worker with a reader of its own; the outcome is read here only after the worker
    // is joined.
    auto outcome = std::make_shared<RecordSearch::Outcome>();
    BackgroundTask task;
    // The worker gets copies of the start and the condition, and writes only into the shared
    // outcome, never into the player's objects.
    task.start([start = *start, condition, first, outcome](const Progress &progress) {
        *outcome = RecordSearch::run(start, condition, first, progress);
        return Result<qint64>(outcome->result.record);
    });
    const bool waited =
        log.waitWithProgress(LogPlayer::tr("Searching %1").arg(QFileInfo(start->path).fileName()),
                             [&task]() -> std::optional<int> {
                                 if (task.ended()) {
                                     return std::nullopt;
                                 }
                                 // Progress stays at most 99 while the worker runs; only a task
                                 // that has ended makes the poll return nothing.
                                 return std::min(task.percent(), 99);
                             });
    // A failed wait means the user cancelled. The worker is still joined before returning, so the
    // local task is never destroyed while it runs.
    if (!waited) {
        task.cancel();
        task.waitForResult();
        return {SearchResult::End::Stopped};
    }
    task.waitForResult();
    // A read error is reported through the log in use, as a step would report it, and whatever the
    // scan found before the error is still returned.
    if (!outcome->error.isEmpty()) {
        log.reportUnreadable(outcome->error, outcome->notOpened);
    }
    return outcome->result;
}

} // namespace Veltrane
