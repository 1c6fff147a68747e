// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"
#include "log/channels/LogChannels.h"
#include "log/query/ReadingStatistics.h"
#include "log/query/RecordScan.h"

#include <functional>
#include <optional>
#include <vector>

namespace Veltrane {

// What each channel did between two records, both included: its value at each, the change from
// one to the other, and its lowest, highest and mean over the records between. What the two
// cursors of the strips tell, and --stats.
struct ChannelBetween {
    int id = 0;
    std::optional<double> atFirst;
    std::optional<double> atLast;
    ReadingSummary summary;

    std::optional<double> change() const
    {
        return atFirst && atLast ? std::optional(*atLast - *atFirst) : std::nullopt;
    }
};

struct SpanFigures {
    qint64 first = 1;
    qint64 last = 1;
    // The two records' times into the drive, where known.
    std::optional<qint64> firstMs;
    std::optional<qint64> lastMs;
    std::vector<ChannelBetween> channels;

    // The figures as text, a line a channel after a line that says the span, fields parted by
    // tabs: what a spreadsheet takes pasted. unitOf gives a reading's unit.
    QString text(const LogChannels &names, const std::function<QString(int)> &unitOf) const;
};

// The figures of channels ids of the log at start.path between records start.firstRecord and
// last (from 1, both included; in either order), reading the readings from the log's text and
// the other channels from their columns. Why the log cannot be read; cancelled through progress.
Result<SpanFigures> figuresBetween(ScanStart start, qint64 last, const LogChannels &channels,
                                   const std::vector<int> &ids, const Progress &progress);

} // namespace Veltrane
