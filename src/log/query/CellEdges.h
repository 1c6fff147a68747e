// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/query/DriveSummary.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace Veltrane {

// The edges of the cells along one axis of a table, ascending: cell i holds the values from
// edges[i] up to but not including edges[i + 1]; the last cell holds its upper edge too, so that
// a table from 0 to 7000 takes 7000 in.
class CellEdges final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::CellEdges)
public:
    static constexpr int MostCells = 1000;

    // "500 1000 1500 2000", blanks or commas between: at least two edges, each above the one
    // before; why not otherwise, with the place of what cannot be read.
    static Result<CellEdges> parse(const QString &text);
    // from, from + step, ... up to to (to included when a step lands on it, else the edge after).
    static Result<CellEdges> steps(double from, double to, double step);
    // Either form as typed: "500 1000 1500", or FROM:TO:STEP ("500:7000:500").
    static Result<CellEdges> read(const QString &text);
    // About cells round cells over the lowest to the highest value of reading in summary.
    static Result<CellEdges> around(const DriveSummary &summary, int reading, int cells = 16);
    // About cells round cells from low to high.
    static Result<CellEdges> spanning(double low, double high, int cells = 16);

    const std::vector<double> &edges() const { return m_edges; }
    int cellCount() const { return int(m_edges.size()) - 1; }
    // The cell value falls in; none below the first edge or above the last. Values and edges are
    // compared as the floats the records are kept in, so that a value logged as "14.7" falls in
    // the cell that an edge typed as 14.7 opens.
    std::optional<int> cellOf(double value) const;
    // The same for a value kept as a float: -1 for none (NaN included), for the folds of a
    // million records.
    int indexOf(float value) const
    {
        const int last = int(m_narrowed.size()) - 2;
        if (last < 0 || !(value >= m_narrowed.front()) || !(value <= m_narrowed.back())) {
            return -1;
        }
        if (m_cellsPerUnit > 0) {
            // Reckoned, then settled against the edges as floats, which decide at a boundary.
            int cell = std::clamp(int((value - m_edges.front()) * m_cellsPerUnit), 0, last);
            while (cell > 0 && value < m_narrowed[std::size_t(cell)]) {
                --cell;
            }
            while (cell < last && value >= m_narrowed[std::size_t(cell) + 1]) {
                ++cell;
            }
            return cell;
        }
        // The first edge above the value closes its cell; the last edge belongs to the last cell.
        const auto above = std::upper_bound(m_narrowed.begin(), m_narrowed.end(), value);
        return std::min(int(above - m_narrowed.begin()) - 1, last);
    }
    // The edges as parse() reads them.
    QString text() const;

private:
    static Result<CellEdges> checked(std::vector<double> edges);

    std::vector<double> m_edges;
    std::vector<float> m_narrowed;
    // Cells a unit of value, for edges equally far apart: a value's cell is then found at once.
    double m_cellsPerUnit = 0;
};

} // namespace Veltrane
