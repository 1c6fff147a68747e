// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/ReadingStatistics.h"

#include <algorithm>
#include <cmath>

namespace Veltrane {

namespace {

// Neumaier's compensated sum: adds value to sum, keeping in compensation what rounding lost.
void addCompensated(double &sum, double &compensation, double value)
{
    const double total = sum + value;
    compensation +=
        std::abs(sum) >= std::abs(value) ? (sum - total) + value : (value - total) + sum;
    sum = total;
}

// Values are summed scaled down by 2^64, exactly (a power of two), so that a sum of numbers as
// large as a double holds (a line past the range is read as the largest double) cannot overflow
// to infinity and make the mean "nan".
constexpr double SumScale = 0x1p-64;
constexpr double SumUnscale = 0x1p64;

} // namespace

std::optional<double> ReadingSummary::mean() const
{
    if (numbers == 0) {
        return std::nullopt;
    }
    return (m_sum + m_compensation) / double(numbers) * SumUnscale;
}

void ReadingSummary::add(qint64 record, std::optional<double> value)
{
    if (!value) {
        ++notNumbers;
        return;
    }
    const double v = *value;
    if (numbers++ == 0) {
        minimum = maximum = v;
        minimumRecord = maximumRecord = record;
    } else if (v < minimum) {
        minimum = v;
        minimumRecord = record;
    } else if (v > maximum) {
        maximum = v;
        maximumRecord = record;
    }
    addCompensated(m_sum, m_compensation, v * SumScale);
}

void ReadingSummary::takeIn(const ReadingSummary &later)
{
    notNumbers += later.notNumbers;
    if (later.numbers == 0) {
        return;
    }
    // On a tie the earlier record holds the extreme first.
    if (numbers == 0 || later.minimum < minimum) {
        minimum = later.minimum;
        minimumRecord = later.minimumRecord;
    }
    if (numbers == 0 || later.maximum > maximum) {
        maximum = later.maximum;
        maximumRecord = later.maximumRecord;
    }
    numbers += later.numbers;
    addCompensated(m_sum, m_compensation, later.m_sum);
    m_compensation += later.m_compensation;
}

void ReadingStatistics::takeIn(const ReadingStatistics &later)
{
    m_records += later.m_records;
    for (std::size_t i = 0; i < m_readings.size(); ++i) {
        m_readings[i].takeIn(later.m_readings[i]);
    }
}

void ReadingStatistics::add(qint64 record, const ReadingValues &readings, int readingLines)
{
    ++m_records;
    const std::size_t lines = std::min(readings.size(), std::size_t(std::max(readingLines, 0)));
    for (std::size_t i = 0; i < lines; ++i) {
        m_readings[i].add(record, readings[i]);
    }
}

Result<ReadingSummary> summariseLoggerChannel(ChannelColumns &file, std::size_t channel,
                                              qint64 first, qint64 end)
{
    ReadingSummary summary;
    first = std::max<qint64>(first, 1);
    end = std::min(end, file.records() + 1);
    constexpr qint64 Block = qint64(ChannelsFormat::BlockRecords);
    std::vector<double> values;
    for (qint64 at = first; at < end; at += Block) {
        const qint64 count = std::min(Block, end - at);
        if (const Result<> read = file.read(channel, at - 1, count, values); !read) {
            return read.failure();
        }
        for (qint64 i = 0; i < count; ++i) {
            const double value = values[std::size_t(i)];
            summary.add(at + i, std::isnan(value) ? std::nullopt : std::optional(value));
        }
    }
    return summary;
}

} // namespace Veltrane
