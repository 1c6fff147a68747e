// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/tuning/FuelCorrection.h"

#include <algorithm>
#include <cmath>

namespace Veltrane {

// A NaN value fails the negated comparison too, so it lands at the start like a value below the
// first breakpoint; an axis of fewer than two breakpoints always gives {0, 0}.
TableAxis::Place TableAxis::placeOf(double value) const
{
    if (m_breakpoints.size() < 2 || !(value > m_breakpoints.front())) {
        return {0, 0};
    }
    if (!(value < m_breakpoints.back())) {
        // A value at or past the last breakpoint sits wholly on the last one: the last span, with
        // all its share above.
        return {size() - 2, 1};
    }
    // Example: breakpoints 1000, 2000, 3000 and value 2500; upper_bound finds 3000 at index 2, so
    // lower is 1 and the share is (2500 - 2000) / 1000 = 0.5.
    const auto above = std::upper_bound(m_breakpoints.begin(), m_breakpoints.end(), value);
    const int lower = int(above - m_breakpoints.begin()) - 1;
    const double low = m_breakpoints[std::size_t(lower)];
    const double high = m_breakpoints[std::size_t(lower) + 1];
    return {lower, (value - low) / (high - low)};
}

// The cells are laid out a y row at a time, index y * x size + x, as cell() reads them; the sizes
// come from m_x and m_y after the move, which works because they are declared before m_cells.
CorrectionFold::CorrectionFold(TableAxis x, TableAxis y)
    : m_x(std::move(x)), m_y(std::move(y)),
      m_cells(std::size_t(std::max(0, m_x.size())) * std::size_t(std::max(0, m_y.size())))
{
}

void CorrectionFold::take(double x, double y, double ratio)
{
    // A record with a non-finite speed, load or ratio is dropped and does not count in
    // recordsTaken.
    if (m_cells.empty() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(ratio)) {
        return;
    }
    ++m_taken;
    const TableAxis::Place px = m_x.placeOf(x);
    const TableAxis::Place py = m_y.placeOf(y);
    // A zero weight is skipped, so at an axis end, where the share above is 0, lower + 1 is never
    // touched; the bounds check covers an axis of one breakpoint.
    const auto give = [&](int cx, int cy, double weight) {
        if (weight <= 0 || cx >= m_x.size() || cy >= m_y.size()) {
            return;
        }
        Sums &cell = m_cells[std::size_t(cy) * std::size_t(m_x.size()) + std::size_t(cx)];
        cell.weight += weight;
        cell.ratio += weight * ratio;
        cell.ratioSquares += weight * ratio * ratio;
    };
    // The four weights sum to 1. Example: an x share of 0.25 and a y share of 0.5 give 0.375,
    // 0.125, 0.375 and 0.125.
    give(px.lower, py.lower, (1 - px.upperShare) * (1 - py.upperShare));
    give(px.lower + 1, py.lower, px.upperShare * (1 - py.upperShare));
    give(px.lower, py.lower + 1, (1 - px.upperShare) * py.upperShare);
    give(px.lower + 1, py.lower + 1, px.upperShare * py.upperShare);
}

void CorrectionFold::add(const CorrectionFold &other)
{
    // Only the cell counts are compared, not the breakpoints; a fold of another size is ignored
    // without a word.
    if (other.m_cells.size() != m_cells.size()) {
        return;
    }
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        m_cells[i].weight += other.m_cells[i].weight;
        m_cells[i].ratio += other.m_cells[i].ratio;
        m_cells[i].ratioSquares += other.m_cells[i].ratioSquares;
    }
    m_taken += other.m_taken;
}

CellCorrection correctionOf(const CorrectionFold::Sums &sums, const CorrectionLimits &limits)
{
    CellCorrection correction;
    correction.weight = sums.weight;
    if (!(sums.weight > 0)) {
        return correction;
    }
    const double mean = sums.ratio / sums.weight;
    // Variance is E[r²] minus mean², floored at 0 because rounding can leave it a hair below.
    // Example: ratios 1.05 and 0.95, weight 1 each: mean 1.0, percent 0, ratioSquares 2.005,
    // variance 0.0025, spread 5.
    const double variance = std::max(0.0, sums.ratioSquares / sums.weight - mean * mean);
    correction.percent = (mean - 1) * 100;
    // The spread of measured over target, as a share of the target.
    correction.spreadPercent = std::sqrt(variance) * 100;
    correction.trusted =
        sums.weight >= limits.fewestWeight && *correction.spreadPercent <= limits.mostSpreadPercent;
    return correction;
}

double correctedValue(double old, const CellCorrection &correction, const CorrectionLimits &limits,
                      FuelTableKind kind, double deadTime)
{
    // !correction.percent tests whether the optional is empty, not whether the percent is zero.
    if (!correction.trusted || !correction.percent) {
        return old;
    }
    const double most = std::max(0.0, limits.mostChangePercent);
    // Example: percent 15 with a limit of 10 gives ratio 1.10; a pulse width of 3.0 with a dead
    // time of 1.0 becomes (2.0 × 1.1) + 1.0 = 3.2.
    const double ratio = 1 + std::clamp(*correction.percent, -most, most) / 100;
    if (kind == FuelTableKind::PulseWidth) {
        // Only the time the injector is open past its dead time gives fuel.
        return (old - deadTime) * ratio + deadTime;
    }
    return old * ratio;
}

} // namespace Veltrane
