// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineSpan.h"

#include "log/index/GoToTarget.h"
#include "log/index/LogTimeline.h"

#include <algorithm>
#include <cstdio>

namespace Veltrane {

// The line starts with ProgramName, so notes read like the other messages of a run without a
// window.
void sayNote(const QString &note)
{
    std::fprintf(stderr, "%s: %s\n", ProgramName, qPrintable(note));
}

Result<RecordSpan> recordSpanOf(const SpanPlaces &span, const LogTimeline &timeline,
                                qint64 lastRecord, const std::function<void(const QString &)> &note)
{
    RecordSpan records;
    // An end left out keeps its start value: first stays RecordSpan's 1 and last becomes
    // lastRecord, so an empty span covers records 1 to lastRecord.
    records.last = lastRecord;
    // --from is looked up first, then --to; the first place that names no record ends the call
    // with a failure.
    for (const auto &[place, record] :
         {std::pair(&span.from, &records.first), std::pair(&span.to, &records.last)}) {
        if (place->isEmpty()) {
            continue;
        }
        const Result<GoToPlace> found = GoToTarget::find(*place, timeline);
        if (!found) {
            return Failure{QStringLiteral("no place \"%1\": %2").arg(*place, found.error())};
        }
        if (!found->note.isEmpty() && note) {
            note(found->note);
        }
        *record = std::min(found->record, lastRecord);
    }
    // Both ends are clamped before this check. With lastRecord 100, --from naming 150 and no --to,
    // both ends become 100 and the span passes; --from at 50 with --to at 20 fails.
    if (records.last < records.first) {
        return Failure{QStringLiteral("--to names record %1, before --from's %2")
                           .arg(records.last)
                           .arg(records.first)};
    }
    return records;
}

} // namespace Veltrane
