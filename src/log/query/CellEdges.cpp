// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/CellEdges.h"

#include "log/query/ChartTicks.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace Veltrane {

// Builds cell edges from typed text or from a start, end and step, and every path ends in
// checked(), which bounds the edge count and keeps a float copy of each edge. read() picks the
// form: text that splits into exactly three colon parts is taken as FROM:TO:STEP, anything else as
// a list for parse(). around() and spanning() go through valueAxis() to rounded bounds and a step,
// then through steps(). checked() also notes when all cells are equally wide, so that indexOf()
// can work a cell out directly instead of searching for it.
Result<CellEdges> CellEdges::parse(const QString &text)
{
    // Compiled once; a run of blanks, commas or semicolons counts as one separator, so "500, 1000"
    // gives two words.
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    CellEdges edges;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const std::optional<double> value = readingValue(words.at(i).toUtf8());
        // Infinities and NaN are refused here, so every edge that reaches checked() is finite.
        if (!value || !std::isfinite(*value)) {
            return Failure{tr("'%1' is not a number (edge %2)").arg(words.at(i)).arg(i + 1),
                           FailureKind::Malformed};
        }
        // The rise is checked in double here; checked() checks it again on the float copies.
        if (!edges.m_edges.empty() && *value <= edges.m_edges.back()) {
            return Failure{
                tr("edge %1 (%2) is not above the one before").arg(i + 1).arg(words.at(i)),
                FailureKind::Malformed};
        }
        edges.m_edges.push_back(*value);
    }
    // Text with no words reaches checked() with no edges and is refused there as fewer than two.
    return checked(std::move(edges.m_edges));
}

Result<CellEdges> CellEdges::checked(std::vector<double> values)
{
    if (values.size() < 2) {
        return Failure{tr("a table needs at least two edges, one cell"), FailureKind::Malformed};
    }
    // Edges less one are the cells: 1001 edges pass, 1002 are refused.
    if (values.size() - 1 > std::size_t(MostCells)) {
        return Failure{tr("at most %1 cells").arg(MostCells), FailureKind::Malformed};
    }
    CellEdges edges;
    for (const double value : values) {
        const float narrowed = ValueRange::narrowed(value);
        // Edges that a float cannot tell apart would leave a cell no value can fall in.
        if (!edges.m_narrowed.empty() && !(narrowed > edges.m_narrowed.back())) {
            // The edge is given by its place from 1, which is how many narrowed edges passed
            // before it plus one.
            return Failure{tr("edge %1 (%2) is too near the one before")
                               .arg(edges.m_narrowed.size() + 1)
                               .arg(QLocale::c().toString(value, 'g', 12)),
                           FailureKind::Malformed};
        }
        edges.m_narrowed.push_back(narrowed);
    }
    // The doubles are kept only once every float has passed, so a refusal returns no half-built
    // edges.
    edges.m_edges = std::move(values);
    // The first cell's width is the one every other step is measured against.
    const double width = edges.m_edges[1] - edges.m_edges[0];
    const bool even = std::all_of(edges.m_edges.begin() + 1, edges.m_edges.end(),
                                  [&, before = edges.m_edges.front()](double edge) mutable {
                                      const double step = edge - before;
                                      before = edge;
                                      // A relative tolerance: with a width of 0.1, steps within
                                      // 1e-10 of it count as equal.
                                      return std::abs(step - width) <= 1e-9 * width;
                                  });
    if (even) {
        // Left at 0 otherwise, which indexOf() takes as the sign to search instead.
        edges.m_cellsPerUnit = 1 / width;
    }
    return edges;
}

Result<CellEdges> CellEdges::steps(double from, double to, double step)
{
    // Also refuses to equal to from, which would make no cell.
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step) || step <= 0 ||
        to <= from) {
        return Failure{tr("the edges go from a value up to a larger one, by a step above 0"),
                       FailureKind::Malformed};
    }
    // The small margin keeps a span that is a whole number of steps from gaining a cell through
    // rounding: 500 to 7000 by 500 gives 13 cells, while 0 to 1 by 0.3 gives ceil(3.33) = 4 cells,
    // the last edge 1.2.
    const double cells = std::ceil((to - from) / step - 1e-9);
    // Checked while still a double, before int(cells) below could overflow.
    if (cells > MostCells) {
        return Failure{tr("at most %1 cells").arg(MostCells), FailureKind::Malformed};
    }
    std::vector<double> edges;
    for (int i = 0; i <= int(cells); ++i) {
        // Multiplied, not added up, so that 0.1 steps do not drift.
        edges.push_back(from + step * i);
    }
    // Still passed through checked(), which refuses steps too small to tell apart as floats.
    return checked(std::move(edges));
}

Result<CellEdges> CellEdges::read(const QString &text)
{
    // "500:7000:500" splits into three parts; any other count of parts goes to parse() as a list.
    const QStringList parts = text.split(u':');
    if (parts.size() != 3) {
        return parse(text);
    }
    bool fromRead = false;
    bool toRead = false;
    bool stepRead = false;
    const double first = parts.at(0).trimmed().toDouble(&fromRead);
    const double last = parts.at(1).trimmed().toDouble(&toRead);
    const double step = parts.at(2).trimmed().toDouble(&stepRead);
    // Only that each part reads as a number is checked here; steps() then checks their order and
    // the step.
    if (!fromRead || !toRead || !stepRead) {
        return Failure{tr("'%1' is not FROM:TO:STEP").arg(text), FailureKind::Malformed};
    }
    return steps(first, last, step);
}

Result<CellEdges> CellEdges::around(const DriveSummary &summary, int reading, int cells)
{
    // Records 1 to recordCount() inclusive, that is the whole drive.
    const ValueRange range = summary.range(reading, 1, summary.recordCount() + 1);
    // Empty when no record holds a number for this reading.
    if (range.empty()) {
        return Failure{tr("%1 holds no number to find edges from")
                           .arg(QLatin1String(LogRecord::ReadingNames[std::size_t(reading)])),
                       FailureKind::Malformed};
    }
    return spanning(range.low, range.high, cells);
}

Result<CellEdges> CellEdges::spanning(double low, double high, int cells)
{
    const ValueAxis axis = valueAxis(low, high, cells, 1);
    return steps(axis.low, axis.high, axis.step);
}

std::optional<int> CellEdges::cellOf(double value) const
{
    // Narrowed to a float first, so the value meets the edges in the same form they are compared
    // in.
    const int cell = indexOf(ValueRange::narrowed(value));
    return cell >= 0 ? std::optional(cell) : std::nullopt;
}

QString CellEdges::text() const
{
    QStringList words;
    for (const double edge : m_edges) {
        // Twelve significant digits in the C locale, with a '.' point and no group separators, so
        // the text reads back through parse().
        words << QLocale::c().toString(edge, 'g', 12);
    }
    return words.join(QLatin1Char(' '));
}

} // namespace Veltrane
