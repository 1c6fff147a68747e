// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/tuning/CorrectionRead.h"
#include "log/tuning/FuelCorrection.h"
#include "log/tuning/PastedTable.h"

#include <QString>

#include <utility>
#include <vector>

namespace Veltrane {

// A pasted fuel table seen on rising axes: the engine speed across (x), the load down (y),
// whichever way the ECU's software lays them out, each cell found again where it was pasted.
class FuelTableLayout final {
public:
    // Why not: a table without both axes.
    static Result<FuelTableLayout> of(PastedTable table);

    const PastedTable &pasted() const { return m_pasted; }
    const TableAxis &x() const { return m_x; }
    const TableAxis &y() const { return m_y; }
    // The row and column where the cell of the xi-th speed and the yi-th load was pasted.
    std::pair<int, int> pastedCell(int xi, int yi) const;
    double value(int xi, int yi) const;

private:
    explicit FuelTableLayout(PastedTable table);

    PastedTable m_pasted;
    TableAxis m_x;
    TableAxis m_y;
    bool m_rpmOnColumns = true;
    bool m_xFalls = false;
    bool m_yFalls = false;
};

// A table of target mixtures (air/fuel ratios or lambdas) pasted on the fuel table's axes, as a
// correction's target; why not, where its axes are not the fuel table's.
Result<CorrectionTarget> targetTableOf(PastedTable pasted, const FuelTableLayout &fuel);

// Each cell's correction and new value, yi * x().size() + xi.
struct TableCorrection {
    int xCount = 0;
    std::vector<CellCorrection> cells;
    std::vector<double> values;
    std::vector<bool> changed;
    int trusted = 0;
    const CellCorrection &cell(int xi, int yi) const
    {
        return cells[std::size_t(yi * xCount + xi)];
    }
    double value(int xi, int yi) const { return values[std::size_t(yi * xCount + xi)]; }
    bool isChanged(int xi, int yi) const { return changed[std::size_t(yi * xCount + xi)]; }
};
TableCorrection correctTable(const FuelTableLayout &table, const CorrectionFold &fold,
                             const CorrectionLimits &limits, FuelTableKind kind,
                             double deadTime = 0);

// The new table in the layout and decimals pasted, ready to paste back.
QString newTableText(const FuelTableLayout &table, const TableCorrection &correction);
// Every cell on a line: its speed and load, the old value, the fuel to add, the records'
// weight and spread, whether trusted, and the new value.
QString correctionCsv(const FuelTableLayout &table, const TableCorrection &correction,
                      const QString &xName, const QString &yName);

} // namespace Veltrane
