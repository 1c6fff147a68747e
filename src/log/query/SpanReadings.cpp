// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/SpanReadings.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace Veltrane {

ValueRange SpanReadings::range(int reading, qint64 from, qint64 to) const
{
    // Walks only the records the span holds: the range is clamped to [first, end). NaN values are
    // skipped, so a range of NaN values only keeps the default ValueRange.
    ValueRange result;
    const std::vector<float> &column = values[std::size_t(reading)];
    for (qint64 record = std::max(from, first); record < std::min(to, end); ++record) {
        const float value = column[std::size_t(record - first)];
        if (!std::isnan(value)) {
            result.low = std::min(result.low, value);
            result.high = std::max(result.high, value);
        }
    }
    return result;
}

Result<SpanReadings> readSpan(const ScanStart &start, const Progress &progress)
{
    SpanReadings span;
    span.first = start.firstRecord;
    // end starts at first and grows by one for each record kept, so record first + i sits at index
    // i of each column.
    span.end = start.firstRecord;
    span.readings = start.wanted;
    const RecordScan::VisitOf visit = [&](const RecordScan &scan, qint64,
                                          const ReadingValues &readings) {
        // A record whose reading lines are not all written yet ends the read, so only whole
        // records are kept.
        if (scan.readingLines() < LogRecord::ReadingCount) {
            return false;
        }
        for (std::size_t r = 0; r < readings.size(); ++r) {
            if ((start.wanted >> r) & 1u) {
                // Only wanted readings fill a column; a missing value is stored as NaN.
                span.values[r].push_back(readings[r] ? ValueRange::narrowed(*readings[r])
                                                     : std::numeric_limits<float>::quiet_NaN());
            }
        }
        ++span.end;
        return true;
    };
    if (const Result<> read = RecordScan::readAll(start, progress, visit); !read) {
        return read.failure();
    }
    return span;
}

} // namespace Veltrane
