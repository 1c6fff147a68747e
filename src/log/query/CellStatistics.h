// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QtGlobal>

#include <limits>
#include <optional>

namespace Veltrane {

// What a cell holds of the records that fell in it: how many, and of the Z reading (of those
// whose Z is a number) how many, the sum and sum of squares, the lowest and the highest.
struct CellStatistics {
    qint64 records = 0;
    qint64 values = 0;
    double sum = 0;
    double sumOfSquares = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    std::optional<double> mean() const;
    // The standard deviation of Z in the cell.
    std::optional<double> spread() const;
};

// What a table shows in each cell.
enum class CellValue { Mean, Lowest, Highest, Spread, Records };
// What cell shows as value; none where it holds no Z.
std::optional<double> cellValue(const CellStatistics &cell, CellValue value);

} // namespace Veltrane
