// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/FoundSpans.h"

#include <QCoreApplication>

namespace Veltrane {

Result<RecordSpans> findSpans(const ScanStart &start, const FindCondition &condition,
                              const Progress &progress, std::size_t maxSpans)
{
    Result<std::unique_ptr<RecordScan>> opened = RecordScan::open(start);
    if (!opened) {
        return opened.failure();
    }
    RecordScan &scan = **opened;
    RecordSpans spans;
    const RecordScan::Visit visit = [&](qint64 record, const ReadingValues &readings) {
        if (!condition.matches(readings)) {
            return true;
        }
        if (!spans.empty() && spans.back().second == record - 1) {
            spans.back().second = record;
            return true;
        }
        if (spans.size() == maxSpans) {
            return false;
        }
        spans.emplace_back(record, record);
        return true;
    };
    while (!scan.run(30, visit)) {
        if (!progress(scan.percent())) {
            return Failure{QCoreApplication::translate("Veltrane::FoundSpans", "Cancelled."),
                           FailureKind::Cancelled};
        }
    }
    if (scan.failed()) {
        return Failure{scan.errorString()};
    }
    return spans;
}

} // namespace Veltrane
