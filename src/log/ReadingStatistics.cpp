// SPDX-License-Identifier: MIT
#include "log/ReadingStatistics.h"

#include <cmath>

namespace Veltrane {

// The compensation holds the low-order bits lost from the running sum, so it is added back here.
// Lines that held no number do not count toward the mean.
std::optional<double> ReadingSummary::mean() const
{
    if (numbers == 0) {
        return std::nullopt;
    }
    return (m_sum + m_compensation) / double(numbers);
}

// Comparisons are strict, so on a tie the minimum and maximum keep the earliest record. Readings
// with no number are counted apart and leave the minimum, maximum and sum alone.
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
    const double sum = m_sum + v;
    // Compensated summation: the error of the addition is recovered from whichever operand is
    // larger in magnitude. Adding 1 to 1e16 leaves the sum at 1e16, while the compensation gains
    // the lost 1.
    m_compensation += std::abs(m_sum) >= std::abs(v) ? (m_sum - sum) + v : (v - sum) + m_sum;
    m_sum = sum;
}

// Every record is counted, even one with no numbers. m_readings must have at least as many entries
// as readings.
void ReadingStatistics::add(qint64 record, const ReadingValues &readings)
{
    ++m_records;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        m_readings[i].add(record, readings[i]);
    }
}

} // namespace Veltrane
