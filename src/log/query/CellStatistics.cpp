// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/CellStatistics.h"

#include <cmath>

namespace Veltrane {

// Turns a cell's running totals into the figures a table shows; values counts only records whose Z
// is a number, so a cell with no numeric Z gives none for every figure but Records.
std::optional<double> CellStatistics::mean() const
{
    return values > 0 ? std::optional(sum / double(values)) : std::nullopt;
}

std::optional<double> CellStatistics::spread() const
{
    if (values == 0) {
        return std::nullopt;
    }
    const double mean = sum / double(values);
    // Variance as the mean of squares less the square of the mean; rounding can leave it a hair
    // below 0 when every value is equal, so it is clamped before the root.
    return std::sqrt(std::max(0.0, sumOfSquares / double(values) - mean * mean));
}

std::optional<double> cellValue(const CellStatistics &cell, CellValue value)
{
    switch (value) {
    case CellValue::Mean:
        return cell.mean();
    case CellValue::Lowest:
        // low and high hold infinities until a value is taken, hence the check on values.
        return cell.values > 0 ? std::optional(cell.low) : std::nullopt;
    case CellValue::Highest:
        return cell.values > 0 ? std::optional(cell.high) : std::nullopt;
    case CellValue::Spread:
        return cell.spread();
    case CellValue::Records:
        // Always a number, 0 for an empty cell.
        return double(cell.records);
    }
    return std::nullopt;
}

} // namespace Veltrane
