// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/FindCondition.h"

#include <array>

namespace Veltrane {

// One reading over a span of records: its extremes and where each first occurs, its mean, and
// how many of its lines held no number.
struct ReadingSummary {
    qint64 numbers = 0;
    qint64 notNumbers = 0;
    double minimum = 0;
    double maximum = 0;
    qint64 minimumRecord = 0;
    qint64 maximumRecord = 0;

    std::optional<double> mean() const;
    void add(qint64 record, std::optional<double> value);
    // Takes in the summary of records that all come after this one's.
    void takeIn(const ReadingSummary &later);

private:
    // Summed with Neumaier's compensation, so that the mean of millions of readings keeps the
    // digits a reading has.
    double m_sum = 0;
    double m_compensation = 0;
};

// The readings of a span of records, one summary a reading, in channel order.
class ReadingStatistics final {
public:
    // readingLines: how many of the readings the record has lines for (all but in a short final
    // record); a reading without a line is left out.
    void add(qint64 record, const ReadingValues &readings,
             int readingLines = LogRecord::ReadingCount);
    // Takes in the statistics of records that all come after this one's.
    void takeIn(const ReadingStatistics &later);
    const std::array<ReadingSummary, LogRecord::ReadingCount> &readings() const
    {
        return m_readings;
    }
    qint64 records() const { return m_records; }

private:
    std::array<ReadingSummary, LogRecord::ReadingCount> m_readings{};
    qint64 m_records = 0;
};

// The summary of one channel the logger wrote beside a log, over records first to before end
// (from 1), read from its column in the channels file: records past those it holds are not
// counted, records in it without a value count as not numbers. Why the file cannot be read.
Result<ReadingSummary> summariseLoggerChannel(ChannelColumns &file, std::size_t channel,
                                              qint64 first, qint64 end);

} // namespace Veltrane
