// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/RecordSearch.h"

#include <QtGlobal>

namespace Veltrane {

class FindCondition;
class LogPlayer;

// Find over the log the player shows: the record nearest after the one shown (or before it)
// whose readings a condition holds for, read from the log as it now is on a worker, and Find
// next, which jumps the player there. A long search shows its progress after a moment and may
// be cancelled; it stops too when the log cannot be read, which the player reports as a step
// would.
class RecordFinder final {
public:
    explicit RecordFinder(LogPlayer &player) : m_player(player) {}
    Q_DISABLE_COPY_MOVE(RecordFinder)

    SearchResult findRecord(const FindCondition &condition, bool forward);
    // The first record of the log that condition holds for.
    SearchResult findFirstRecord(const FindCondition &condition);
    // Jumps to what findRecord finds; with nothing found, nothing moves.
    SearchResult::End findNext(const FindCondition &condition, bool forward = true);

private:
    // Reads the records from the one after from (or from the start up to before, going back)
    // and gives the first (or last) that condition holds for.
    SearchResult scanRecords(const FindCondition &condition, qint64 from, qint64 before,
                             bool first);

    LogPlayer &m_player;
    // A search is running; one started from its progress dialog meanwhile stops at once.
    bool m_searching = false;
};

} // namespace Veltrane
