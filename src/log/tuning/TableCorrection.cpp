// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/tuning/TableCorrection.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Veltrane {

namespace {

// Returns a sorted copy, so TableAxis always gets ascending breakpoints whatever order the axis
// was pasted in: a load axis pasted as 100, 80, 60 becomes 60, 80, 100.
std::vector<double> rising(std::vector<double> axis)
{
    std::sort(axis.begin(), axis.end());
    return axis;
}

// Only the first two breakpoints decide the direction, so an axis of zero or one breakpoint counts
// as rising.
bool falls(const std::vector<double> &axis)
{
    return axis.size() > 1 && axis[1] < axis[0];
}

// QString::number does not follow the locale, so the decimal mark here is always "."; six decimals
// by default, then trimmed.
QString number(double value, int decimals = 6)
{
    QString text = QString::number(value, 'f', decimals);
    // No trailing zeros past the point: "54.125", "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    return text;
}

} // namespace

// m_rpmOnColumns is set from m_pasted in the initializer list, which works only because m_pasted
// is declared before it.
FuelTableLayout::FuelTableLayout(PastedTable table)
    : m_pasted(std::move(table)), m_rpmOnColumns(m_pasted.rpmOnColumns())
{
    const std::vector<double> &speed = m_rpmOnColumns ? m_pasted.columnAxis() : m_pasted.rowAxis();
    const std::vector<double> &load = m_rpmOnColumns ? m_pasted.rowAxis() : m_pasted.columnAxis();
    m_x = TableAxis(rising(speed));
    m_y = TableAxis(rising(load));
    // Records whether each pasted axis runs downward, so pastedCell can mirror a rising index back
    // to where the cell was pasted.
    m_xFalls = falls(speed);
    m_yFalls = falls(load);
}

Result<FuelTableLayout> FuelTableLayout::of(PastedTable table)
{
    // The constructor is private, so this is the only way in, and it refuses a table missing
    // either axis.
    if (table.rowAxis().empty() || table.columnAxis().empty()) {
        return Failure{QCoreApplication::translate(
                           "Veltrane::TableCorrection",
                           "The table was pasted without its axes: copy it with its breakpoints, "
                           "or give them."),
                       FailureKind::Malformed};
    }
    return FuelTableLayout(std::move(table));
}

std::pair<int, int> FuelTableLayout::pastedCell(int xi, int yi) const
{
    // Mirrors the index on a falling axis: with 16 speeds pasted from highest down, xi 0 (the
    // lowest speed) is pasted position 15.
    const int along = m_xFalls ? m_x.size() - 1 - xi : xi;
    const int across = m_yFalls ? m_y.size() - 1 - yi : yi;
    // Rows hold the load when the speed is on the columns, so the pair is (load index, speed
    // index); otherwise it is swapped.
    return m_rpmOnColumns ? std::pair(across, along) : std::pair(along, across);
}

double FuelTableLayout::value(int xi, int yi) const
{
    const auto [row, column] = pastedCell(xi, yi);
    return m_pasted.value(row, column);
}

Result<CorrectionTarget> targetTableOf(PastedTable pasted, const FuelTableLayout &fuel)
{
    Result<FuelTableLayout> targets = FuelTableLayout::of(std::move(pasted));
    if (!targets) {
        return targets.failure();
    }
    // The sorted breakpoints are compared value for value with no tolerance, so a target pasted
    // transposed or in the opposite row order still matches the fuel table.
    if (targets->x().breakpoints() != fuel.x().breakpoints() ||
        targets->y().breakpoints() != fuel.y().breakpoints()) {
        return Failure{QCoreApplication::translate(
                           "Veltrane::TableCorrection",
                           "The target table's breakpoints are not the fuel table's: copy both "
                           "on the same axes."),
                       FailureKind::Malformed};
    }
    CorrectionTarget target;
    target.kind = CorrectionTarget::Kind::Table;
    // The target is read through its own layout into rows of load, each with one entry per speed,
    // both in rising order, whatever its pasted layout.
    for (int yi = 0; yi < fuel.y().size(); ++yi) {
        std::vector<double> row;
        for (int xi = 0; xi < fuel.x().size(); ++xi) {
            row.push_back(targets->value(xi, yi));
        }
        target.table.push_back(std::move(row));
    }
    return target;
}

TableCorrection correctTable(const FuelTableLayout &table, const CorrectionFold &fold,
                             const CorrectionLimits &limits, FuelTableKind kind, double deadTime)
{
    TableCorrection correction;
    // xCount is set before any cell is pushed; the accessors index by yi * xCount + xi, which
    // matches this loop order (load outer, speed inner).
    correction.xCount = table.x().size();
    for (int yi = 0; yi < table.y().size(); ++yi) {
        for (int xi = 0; xi < table.x().size(); ++xi) {
            const CellCorrection cell = correctionOf(fold.cell(xi, yi), limits);
            const double old = table.value(xi, yi);
            const double corrected = correctedValue(old, cell, limits, kind, deadTime);
            // Written in the table's decimals: a change smaller than those is none.
            const double step = std::pow(10.0, -table.pasted().decimals());
            const double written = std::round(corrected / step) * step;
            correction.cells.push_back(cell);
            correction.trusted += cell.trusted ? 1 : 0;
            // A cell changes only when trusted and its rounded value differs from the old one by
            // at least half a step. Otherwise the old value is kept exactly, not its rounded form.
            const bool changed = cell.trusted && std::abs(written - old) >= step / 2;
            correction.values.push_back(changed ? written : old);
            correction.changed.push_back(changed);
        }
    }
    return correction;
}

QString newTableText(const FuelTableLayout &table, const TableCorrection &correction)
{
    const PastedTable &pasted = table.pasted();
    // A grid the shape of the pasted values. Each corrected value goes back through pastedCell to
    // the row and column it came from, undoing the sorting and any transposition.
    std::vector<std::vector<double>> values(std::size_t(pasted.rows()),
                                            std::vector<double>(std::size_t(pasted.columns())));
    for (int yi = 0; yi < table.y().size(); ++yi) {
        for (int xi = 0; xi < table.x().size(); ++xi) {
            const auto [row, column] = table.pastedCell(xi, yi);
            values[std::size_t(row)][std::size_t(column)] = correction.value(xi, yi);
        }
    }
    return pasted.textWith(values);
}

QString correctionCsv(const FuelTableLayout &table, const TableCorrection &correction,
                      const QString &xName, const QString &yName)
{
    // Wraps a name in quotes only when it holds a comma or a quote, doubling inner quotes: a"b
    // becomes "a""b".
    const auto quoted = [](QString text) {
        return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                   ? QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                         QLatin1Char('"')
                   : text;
    };
    QStringList lines;
    lines << QStringList{quoted(xName),
                         quoted(yName),
                         QStringLiteral("Old"),
                         QStringLiteral("Add %"),
                         QStringLiteral("Weight"),
                         QStringLiteral("Spread %"),
                         QStringLiteral("Trusted"),
                         QStringLiteral("New")}
                 .join(QLatin1Char(','));
    // One line per cell, load outer and speed inner, with the axes given in rising order whatever
    // the pasted layout.
    for (int yi = 0; yi < table.y().size(); ++yi) {
        for (int xi = 0; xi < table.x().size(); ++xi) {
            const CellCorrection &cell = correction.cell(xi, yi);
            lines << QStringList{number(table.x().breakpoints()[std::size_t(xi)]),
                                 number(table.y().breakpoints()[std::size_t(yi)]),
                                 number(table.value(xi, yi)),
                                 cell.percent ? number(*cell.percent, 2) : QString(),
                                 number(cell.weight, 2),
                                 cell.spreadPercent ? number(*cell.spreadPercent, 2) : QString(),
                                 cell.trusted ? QStringLiteral("yes") : QStringLiteral("no"),
                                 number(correction.value(xi, yi))}
                         .join(QLatin1Char(','));
        }
    }
    // Lines are joined with "\n", and the text ends with a final newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace Veltrane
