// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"
#include "log/query/FindCondition.h"
#include "log/query/RecordScan.h"

#include <utility>
#include <vector>

namespace Veltrane {

// The records of a log where a condition holds, as spans of records that follow one another
// (first and last record of each), for a chart to shade: read through a reader opened on the
// calling thread, cancelled through progress. At most maxSpans are kept; the rest of the log is
// not read once they are found.
using RecordSpans = std::vector<std::pair<qint64, qint64>>;
Result<RecordSpans> findSpans(const ScanStart &start, const FindCondition &condition,
                              const Progress &progress, std::size_t maxSpans = 100000);

} // namespace Veltrane
