// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"
#include "base/Result.h"

#include <QString>

#include <functional>
#include <limits>

namespace Veltrane {

class LogTimeline;

// The records a span covers, first to last, both included.
struct RecordSpan {
    qint64 first = 1;
    qint64 last = std::numeric_limits<qint64>::max();
};

// Says a note on standard error ("veltrane-log-player: note").
void sayNote(const QString &note);

// The records the places of span name in the log timeline holds, each end at most lastRecord;
// an end not given is the log's. A place past either end is taken as that end, as Go to takes
// it, and note says so. Why not, for a place that names no record or a span that ends before it
// starts.
Result<RecordSpan> recordSpanOf(const SpanPlaces &span, const LogTimeline &timeline,
                                qint64 lastRecord = std::numeric_limits<qint64>::max(),
                                const std::function<void(const QString &)> &note = sayNote);

} // namespace Veltrane
