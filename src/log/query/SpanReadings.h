// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"
#include "log/query/DriveSummary.h"
#include "log/query/RecordScan.h"

#include <array>
#include <vector>

namespace Veltrane {

// The readings of a short span of records, each record's own: what a chart draws where a pixel
// column covers fewer records than a run of the summary. A reading a record holds no number for
// is NaN there.
struct SpanReadings {
    qint64 first = 1;
    qint64 end = 1;
    quint32 readings = 0;
    std::array<std::vector<float>, LogRecord::ReadingCount> values;

    qint64 count() const { return end - first; }
    bool holds(qint64 from, qint64 to, quint32 wanted) const
    {
        return from >= first && to <= end && (wanted & ~readings) == 0;
    }
    // The range of reading over records from to before to, which it holds.
    ValueRange range(int reading, qint64 from, qint64 to) const;
    // The value of reading in record, which it holds; NaN for none.
    float at(int reading, qint64 record) const
    {
        return values[std::size_t(reading)][std::size_t(record - first)];
    }
};

// Reads the readings whose bits are set in start.wanted of start's records, through a reader
// opened on the calling thread; only whole records. Cancelled through progress.
Result<SpanReadings> readSpan(const ScanStart &start, const Progress &progress);

} // namespace Veltrane
