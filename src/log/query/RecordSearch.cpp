// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/RecordSearch.h"

#include <optional>

namespace Veltrane {

RecordSearch::Outcome RecordSearch::run(const ScanStart &start, const FindCondition &condition,
                                        bool first, const Progress &progress)
{
    Outcome outcome;
    Result<std::unique_ptr<RecordScan>> opened = RecordScan::open(start);
    if (!opened) {
        outcome.result.end = SearchResult::End::Stopped;
        outcome.error = opened.error();
        outcome.notOpened = true;
        return outcome;
    }
    RecordScan &scan = **opened;
    std::optional<qint64> found;
    // When first is set, a match returns false and ends the scan at that record. Otherwise the
    // scan goes on, and each later match overwrites found, so the last one remains.
    const auto visit = [&](qint64 record, const ReadingValues &readings) {
        if (condition.matches(readings, record)) {
            found = record;
            return !first;
        }
        return true;
    };
    // Slices short enough that a cancel is heard soon.
    constexpr int SliceMs = 20;
    while (!scan.run(SliceMs, visit)) {
        // A cancel returns Stopped with no error, and any record already found is dropped.
        if (progress && !progress(scan.percent())) {
            outcome.result.end = SearchResult::End::Stopped;
            return outcome;
        }
    }
    // A read failure outweighs a match: even with found set, the outcome is Stopped with the
    // reader's error.
    if (scan.failed()) {
        outcome.result.end = SearchResult::End::Stopped;
        outcome.error = scan.errorString();
        return outcome;
    }
    // record is 0 when no record holds.
    outcome.result = found ? SearchResult{SearchResult::End::Found, *found}
                           : SearchResult{SearchResult::End::NoneHolds, 0};
    return outcome;
}

} // namespace Veltrane
