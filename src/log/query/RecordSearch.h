// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "log/query/FindCondition.h"
#include "log/query/RecordScan.h"

#include <QString>

namespace Veltrane {

// How a search through the log ended.
struct SearchResult {
    // Stopped: cancelled, or the log could not be read.
    enum class End { Found, NoneHolds, Stopped };
    End end = End::NoneHolds;
    qint64 record = 0;
};

// Finds the first (or the last) record of a span whose readings a condition holds for, through a
// reader it opens itself on the thread that runs it: a search runs on a worker while the window
// goes on.
class RecordSearch final {
public:
    struct Outcome {
        SearchResult result;
        // Why the log could not be opened or read; the search stopped.
        QString error;
        bool notOpened = false;
    };

    // Reads the span start gives; first: the first record that holds, otherwise the last.
    // progress hears the share read now and then, and stops the search when it says so.
    static Outcome run(const ScanStart &start, const FindCondition &condition, bool first,
                       const Progress &progress = {});
};

} // namespace Veltrane
