// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace Veltrane {

// Where a scatter's axes run: X from xLow to xHigh, Y from yLow to yHigh.
struct ScatterBounds {
    double xLow = 0;
    double xHigh = 1;
    double yLow = 0;
    double yHigh = 1;
};

// The points of a scatter of two readings of the records kept (x[i], y[i] of the i-th record;
// a point whose X or Y is NaN is left out), and what a picture of it needs of them: how many fall
// in each cell of a grid over it, the mean of a third reading there, and the point nearest a
// place. It reads the values where they lie, which outlive it.
class ScatterPoints final {
public:
    ScatterPoints(std::span<const float> x, std::span<const float> y);
    // The points with both values.
    std::size_t size() const { return m_count; }
    // The lowest and highest X and Y; none without a point.
    std::optional<ScatterBounds> bounds() const;

    // How many points fall in each cell of a grid of columns by rows over bounds, row by row
    // from the lowest Y; a point on a high edge falls in the last cell, one outside in none.
    std::vector<quint32> density(int columns, int rows, const ScatterBounds &bounds) const;
    // The same counts, and the mean of colour (a value a point, NaN for none) over the points of
    // each cell: NaN where no point of the cell has one. One pass, for a redraw at once.
    struct ColouredDensity {
        std::vector<quint32> counts;
        std::vector<float> means;
    };
    ColouredDensity colouredDensity(std::span<const float> colour, int columns, int rows,
                                    const ScatterBounds &bounds) const;
    // The place of the point nearest (x, y) among them, distances measured after scaling X by
    // xScale and Y by yScale (pixels a unit); the earliest of equally near ones; none without
    // points.
    std::optional<std::size_t> nearest(double x, double y, double xScale, double yScale) const;

private:
    // Calls visit(i, column, row) for each point in the grid.
    template <typename Visit>
    void forEachInGrid(int columns, int rows, const ScatterBounds &bounds, Visit visit) const;

    std::span<const float> m_x;
    std::span<const float> m_y;
    std::size_t m_count = 0;
    ScatterBounds m_bounds;
};

} // namespace Veltrane
