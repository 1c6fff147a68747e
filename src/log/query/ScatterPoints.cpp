// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/ScatterPoints.h"

#include "log/query/DriveSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Veltrane {

// Each point counts only where both x and y are numbers. Its values go into xRange and yRange,
// which give the bounds. The spans are views, so the caller's columns must outlive this object.
ScatterPoints::ScatterPoints(std::span<const float> x, std::span<const float> y) : m_x(x), m_y(y)
{
    Q_ASSERT(x.size() == y.size());
    ValueRange xRange;
    ValueRange yRange;
    for (std::size_t i = 0; i < m_x.size(); ++i) {
        if (!std::isnan(m_x[i]) && !std::isnan(m_y[i])) {
            ++m_count;
            xRange.take(m_x[i]);
            yRange.take(m_y[i]);
        }
    }
    m_bounds = {xRange.low, xRange.high, yRange.low, yRange.high};
}

std::optional<ScatterBounds> ScatterPoints::bounds() const
{
    // When no point has both values, the gathered ranges hold nothing, so no bounds are returned.
    return m_count > 0 ? std::optional(m_bounds) : std::nullopt;
}

template <typename Visit>
void ScatterPoints::forEachInGrid(int columns, int rows, const ScatterBounds &bounds,
                                  Visit visit) const
{
    // An empty grid, or bounds of zero or NaN width or height, visits nothing. This keeps the
    // divisions below from dividing by zero.
    if (columns <= 0 || rows <= 0 || !(bounds.xHigh > bounds.xLow) ||
        !(bounds.yHigh > bounds.yLow)) {
        return;
    }
    // xCell is columns per unit of X. Example: 100 columns over 0 to 50 give 2, so x = 12.3 maps
    // to int(24.6) = column 24.
    const double xCell = columns / (bounds.xHigh - bounds.xLow);
    const double yCell = rows / (bounds.yHigh - bounds.yLow);
    for (std::size_t i = 0; i < m_x.size(); ++i) {
        const double x = m_x[i];
        const double y = m_y[i];
        // NaN fails every comparison, and so stays out.
        if (!(x >= bounds.xLow && x <= bounds.xHigh && y >= bounds.yLow && y <= bounds.yHigh)) {
            continue;
        }
        // A value equal to xHigh would map to column = columns; min folds it into the last column,
        // and the same holds for rows.
        const int column = std::min(columns - 1, int((x - bounds.xLow) * xCell));
        const int row = std::min(rows - 1, int((y - bounds.yLow) * yCell));
        // Cells are numbered row by row, with row 0 at yLow.
        visit(i, std::size_t(row * columns + column));
    }
}

std::vector<quint32> ScatterPoints::density(int columns, int rows,
                                            const ScatterBounds &bounds) const
{
    // A zero or negative size gives an empty vector, matching the early return in forEachInGrid.
    std::vector<quint32> counts(std::size_t(std::max(0, columns) * std::max(0, rows)));
    forEachInGrid(columns, rows, bounds, [&](std::size_t, std::size_t cell) { ++counts[cell]; });
    return counts;
}

ScatterPoints::ColouredDensity ScatterPoints::colouredDensity(std::span<const float> colour,
                                                              int columns, int rows,
                                                              const ScatterBounds &bounds) const
{
    Q_ASSERT(colour.size() == m_x.size());
    const std::size_t cells = std::size_t(std::max(0, columns) * std::max(0, rows));
    ColouredDensity grid{std::vector<quint32>(cells), {}};
    std::vector<double> sums(cells);
    std::vector<quint32> coloured(cells);
    forEachInGrid(columns, rows, bounds, [&](std::size_t i, std::size_t cell) {
        ++grid.counts[cell];
        // A point without a colour still counts in the density, but not in its cell's mean.
        // Colours are summed in double before one division per cell.
        if (!std::isnan(colour[i])) {
            sums[cell] += colour[i];
            ++coloured[cell];
        }
    });
    // A cell whose points all lack a colour keeps NaN as its mean.
    grid.means.assign(cells, std::numeric_limits<float>::quiet_NaN());
    for (std::size_t cell = 0; cell < cells; ++cell) {
        if (coloured[cell] > 0) {
            grid.means[cell] = float(sums[cell] / coloured[cell]);
        }
    }
    return grid;
}

// Checks every point, comparing scaled squared distances, so no square root is taken. Because < is
// strict, the earlier index wins a tie. Returns none when there are no points or none has both
// values.
std::optional<std::size_t> ScatterPoints::nearest(double x, double y, double xScale,
                                                  double yScale) const
{
    std::optional<std::size_t> found;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m_x.size(); ++i) {
        const double dx = (m_x[i] - x) * xScale;
        const double dy = (m_y[i] - y) * yScale;
        // A point without both values lies at NaN, which is never nearer.
        const double distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            found = i;
        }
    }
    return found;
}

} // namespace Veltrane
