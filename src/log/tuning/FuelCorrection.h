// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

namespace Veltrane {

// Breakpoints of one axis of a fuel table, rising, and how a value falls between two of them as
// an ECU interpolates: a share of the lower and the rest of the upper; a value beyond either end
// is held at that end, as the ECU holds it.
class TableAxis final {
public:
    explicit TableAxis(std::vector<double> rising = {}) : m_breakpoints(std::move(rising)) {}
    const std::vector<double> &breakpoints() const { return m_breakpoints; }
    int size() const { return int(m_breakpoints.size()); }
    // The breakpoint at or below value (the first for one below it) and the share of the next
    // one above it, 0 to 1.
    struct Place {
        int lower = 0;
        double upperShare = 0;
    };
    Place placeOf(double value) const;

private:
    std::vector<double> m_breakpoints;
};

// What a drive says of each cell of a fuel table, folded record by record: each record counts
// toward the four cells around its speed and load, weighted as the ECU interpolates between
// them, with the mixture measured over the mixture wanted (both as lambda). Folds of the spans
// of one drive add up to the fold of the whole.
class CorrectionFold final {
public:
    // Sums of one cell: the weight of the records, and of the ratio and its square.
    struct Sums {
        double weight = 0;
        double ratio = 0;
        double ratioSquares = 0;
    };

    CorrectionFold(TableAxis x, TableAxis y);
    // A record at x (the speed) and y (the load) whose mixture was ratio times the target.
    void take(double x, double y, double ratio);
    void add(const CorrectionFold &other);
    const TableAxis &x() const { return m_x; }
    const TableAxis &y() const { return m_y; }
    const Sums &cell(int x, int y) const
    {
        return m_cells[std::size_t(y) * std::size_t(m_x.size()) + std::size_t(x)];
    }
    qint64 recordsTaken() const { return m_taken; }

private:
    TableAxis m_x;
    TableAxis m_y;
    std::vector<Sums> m_cells;
    qint64 m_taken = 0;
};

// What makes a cell's correction trusted, and how far a new table may move from the old.
struct CorrectionLimits {
    double fewestWeight = 20;
    double mostSpreadPercent = 5;
    double mostChangePercent = 10;
};

// A cell's correction: the percentage of fuel to add (negative to take away), the records'
// weight and the spread of measured over target (standard deviation, in per cent); none of
// either without records.
struct CellCorrection {
    double weight = 0;
    std::optional<double> percent;
    std::optional<double> spreadPercent;
    bool trusted = false;
};
CellCorrection correctionOf(const CorrectionFold::Sums &sums, const CorrectionLimits &limits);

// What the table's values are: proportional to the fuel given (a VE, a fuel mass, a fuel table
// in per cent), or injector pulse widths, of which the injectors' dead time gives no fuel.
enum class FuelTableKind { Proportional, PulseWidth };

// A cell's new value: old times the trusted correction, its change held within the limit, after
// the dead time for pulse widths (taken off before, added back after); old where not trusted.
double correctedValue(double old, const CellCorrection &correction, const CorrectionLimits &limits,
                      FuelTableKind kind, double deadTime = 0);

} // namespace Veltrane
