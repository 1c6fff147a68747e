// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/FoundSpans.h"

#include <QCoreApplication>

namespace Veltrane {

// A matching record directly after the last span's end only stretches that span; for example,
// matches at records 4, 5, 6 and 9 give the spans (4, 6) and (9, 9).
Result<RecordSpans> findSpans(const ScanStart &start, const FindCondition &condition,
                              const Progress &progress, std::size_t maxSpans)
{
    RecordSpans spans;
    const RecordScan::VisitOf visit = [&](const RecordScan &, qint64 record,
                                          const ReadingValues &readings) {
        if (!condition.matches(readings, record)) {
            return true;
        }
        if (!spans.empty() && spans.back().second == record - 1) {
            spans.back().second = record;
            return true;
        }
        // Returning false ends the scan, but only when a new span would begin past maxSpans;
        // stretching the last span still goes on.
        if (spans.size() == maxSpans) {
            return false;
        }
        spans.emplace_back(record, record);
        return true;
    };
    if (const Result<> read = RecordScan::readAll(start, progress, visit); !read) {
        return read.failure();
    }
    return spans;
}

} // namespace Veltrane
