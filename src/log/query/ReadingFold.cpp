// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/ReadingFold.h"

#include "log/query/ChartTicks.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Veltrane {

Result<CellEdges> CellEdges::parse(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    CellEdges edges;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const std::optional<double> value = readingValue(words.at(i).toUtf8());
        if (!value || !std::isfinite(*value)) {
            return Failure{tr("'%1' is not a number (edge %2)").arg(words.at(i)).arg(i + 1),
                           FailureKind::Malformed};
        }
        if (!edges.m_edges.empty() && *value <= edges.m_edges.back()) {
            return Failure{
                tr("edge %1 (%2) is not above the one before").arg(i + 1).arg(words.at(i)),
                FailureKind::Malformed};
        }
        edges.m_edges.push_back(*value);
    }
    if (edges.m_edges.size() < 2) {
        return Failure{tr("a table needs at least two edges, one cell"), FailureKind::Malformed};
    }
    if (edges.cellCount() > MostCells) {
        return Failure{tr("at most %1 cells").arg(MostCells), FailureKind::Malformed};
    }
    return edges;
}

Result<CellEdges> CellEdges::steps(double from, double to, double step)
{
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step) || step <= 0 ||
        to <= from) {
        return Failure{tr("the edges go from a value up to a larger one, by a step above 0"),
                       FailureKind::Malformed};
    }
    const double cells = std::ceil((to - from) / step - 1e-9);
    if (cells > MostCells) {
        return Failure{tr("at most %1 cells").arg(MostCells), FailureKind::Malformed};
    }
    CellEdges edges;
    for (int i = 0; i <= int(cells); ++i) {
        // Multiplied, not added up, so that 0.1 steps do not drift.
        edges.m_edges.push_back(from + step * i);
    }
    return edges;
}

Result<CellEdges> CellEdges::read(const QString &text)
{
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
    if (!fromRead || !toRead || !stepRead) {
        return Failure{tr("'%1' is not FROM:TO:STEP").arg(text), FailureKind::Malformed};
    }
    return steps(first, last, step);
}

Result<CellEdges> CellEdges::around(const DriveSummary &summary, int reading, int cells)
{
    const ValueRange range = summary.range(reading, 1, summary.recordCount() + 1);
    if (range.empty()) {
        return Failure{tr("%1 holds no number to find edges from")
                           .arg(QLatin1String(LogRecord::ReadingNames[std::size_t(reading)])),
                       FailureKind::Malformed};
    }
    const ValueAxis axis = valueAxis(range.low, range.high, cells, 1);
    return steps(axis.low, axis.high, axis.step);
}

std::optional<int> CellEdges::cellOf(double value) const
{
    if (m_edges.size() < 2 || !(value >= m_edges.front()) || value > m_edges.back()) {
        return std::nullopt;
    }
    // The first edge above the value closes its cell; the last edge belongs to the last cell.
    const auto above = std::upper_bound(m_edges.begin(), m_edges.end(), value);
    const int cell = int(above - m_edges.begin()) - 1;
    return std::min(cell, cellCount() - 1);
}

QString CellEdges::text() const
{
    QStringList words;
    for (const double edge : m_edges) {
        words << QLocale::c().toString(edge, 'g', 12);
    }
    return words.join(QLatin1Char(' '));
}

bool TransientFilter::keep(const ReadingValues &readings)
{
    const std::optional<double> &now = readings[std::size_t(m_rule.reading)];
    const bool sudden = now && m_before && std::abs(*now - *m_before) > m_rule.maxChange;
    // A record without the reading keeps the last value to compare the next one with.
    if (now) {
        m_before = now;
    }
    if (sudden) {
        m_skipping = m_rule.skipRecords;
        return false;
    }
    if (m_skipping > 0) {
        --m_skipping;
        return false;
    }
    return true;
}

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
    return std::sqrt(std::max(0.0, sumOfSquares / double(values) - mean * mean));
}

RecordFilter::RecordFilter(std::optional<FindCondition> condition,
                           std::optional<TransientRule> transient)
    : m_condition(std::move(condition))
{
    if (transient) {
        m_transient.emplace(*transient);
    }
}

bool RecordFilter::keep(const ReadingValues &readings)
{
    const bool steady = !m_transient || m_transient->keep(readings);
    return steady && (!m_condition || m_condition->matches(readings));
}

ReadingFold::ReadingFold(FoldPlan plan)
    : m_plan(std::move(plan)), m_filter(m_plan.condition, m_plan.transient),
      m_cells(std::size_t(std::max(0, m_plan.xEdges.cellCount())) *
              std::size_t(std::max(0, m_plan.yEdges.cellCount())))
{
}

void ReadingFold::add(qint64, const ReadingValues &readings)
{
    ++m_read;
    if (!m_filter.keep(readings)) {
        return;
    }
    ++m_kept;
    const std::optional<double> &x = readings[std::size_t(m_plan.x)];
    const std::optional<double> &y = readings[std::size_t(m_plan.y)];
    const std::optional<int> xCell = x ? m_plan.xEdges.cellOf(*x) : std::nullopt;
    const std::optional<int> yCell = y ? m_plan.yEdges.cellOf(*y) : std::nullopt;
    if (!xCell || !yCell) {
        return;
    }
    ++m_inCells;
    CellStatistics &cell =
        m_cells[std::size_t(*yCell) * std::size_t(m_plan.xEdges.cellCount()) + std::size_t(*xCell)];
    ++cell.records;
    if (const std::optional<double> &z = readings[std::size_t(m_plan.z)]) {
        ++cell.values;
        cell.sum += *z;
        cell.sumOfSquares += *z * *z;
        cell.low = std::min(cell.low, *z);
        cell.high = std::max(cell.high, *z);
    }
}

Result<ReadingFold> foldRecords(const ScanStart &start, const FoldPlan &plan,
                                const Progress &progress)
{
    ReadingFold fold(plan);
    const RecordScan::VisitOf visit = [&](const RecordScan &, qint64 record,
                                          const ReadingValues &readings) {
        fold.add(record, readings);
        return true;
    };
    if (const Result<> read = RecordScan::readAll(start, progress, visit); !read) {
        return read.failure();
    }
    return fold;
}

namespace {

QString edgeText(double edge)
{
    return QLocale::c().toString(edge, 'g', 12);
}

QString cellText(const std::vector<double> &edges, int cell)
{
    return QCoreApplication::translate("Veltrane::ReadingFold", "from %1 to %2")
        .arg(edgeText(edges[std::size_t(cell)]), edgeText(edges[std::size_t(cell) + 1]));
}

QString valueName(CellValue value)
{
    switch (value) {
    case CellValue::Mean:
        return QCoreApplication::translate("Veltrane::ReadingFold", "mean");
    case CellValue::Lowest:
        return QCoreApplication::translate("Veltrane::ReadingFold", "lowest");
    case CellValue::Highest:
        return QCoreApplication::translate("Veltrane::ReadingFold", "highest");
    case CellValue::Spread:
        return QCoreApplication::translate("Veltrane::ReadingFold", "spread");
    case CellValue::Records:
        return QCoreApplication::translate("Veltrane::ReadingFold", "records");
    }
    return {};
}

} // namespace

std::optional<double> cellValue(const CellStatistics &cell, CellValue value)
{
    switch (value) {
    case CellValue::Mean:
        return cell.mean();
    case CellValue::Lowest:
        return cell.values > 0 ? std::optional(cell.low) : std::nullopt;
    case CellValue::Highest:
        return cell.values > 0 ? std::optional(cell.high) : std::nullopt;
    case CellValue::Spread:
        return cell.spread();
    case CellValue::Records:
        return double(cell.records);
    }
    return std::nullopt;
}

QString foldTableText(const ReadingFold &fold, CellValue value, QChar separator)
{
    const FoldPlan &plan = fold.plan();
    const auto name = [](int reading) {
        return QLatin1String(LogRecord::ReadingNames[std::size_t(reading)]);
    };
    // "A/F mean: MAF by RPM", then the X cells.
    QStringList first{
        value == CellValue::Records
            ? QCoreApplication::translate("Veltrane::ReadingFold", "records: %1 by %2")
                  .arg(name(plan.y), name(plan.x))
            : QCoreApplication::translate("Veltrane::ReadingFold", "%1 %2: %3 by %4")
                  .arg(name(plan.z), valueName(value), name(plan.y), name(plan.x))};
    for (int x = 0; x < plan.xEdges.cellCount(); ++x) {
        first << cellText(plan.xEdges.edges(), x);
    }
    QStringList lines{first.join(separator)};
    for (int y = 0; y < plan.yEdges.cellCount(); ++y) {
        QStringList fields{cellText(plan.yEdges.edges(), y)};
        for (int x = 0; x < plan.xEdges.cellCount(); ++x) {
            const std::optional<double> shown = cellValue(fold.cell(x, y), value);
            fields << (shown ? QLocale::c().toString(*shown, 'g', 6) : QString());
        }
        lines << fields.join(separator);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ScatterPoints::add(qint64 record, double x, double y)
{
    m_x.push_back(ValueRange::narrowed(x));
    m_y.push_back(ValueRange::narrowed(y));
    m_records.push_back(record);
    m_xLow = std::min(m_xLow, double(m_x.back()));
    m_xHigh = std::max(m_xHigh, double(m_x.back()));
    m_yLow = std::min(m_yLow, double(m_y.back()));
    m_yHigh = std::max(m_yHigh, double(m_y.back()));
}

std::vector<quint32> ScatterPoints::density(int columns, int rows, double xLow, double xHigh,
                                            double yLow, double yHigh) const
{
    std::vector<quint32> counts(std::size_t(std::max(0, columns) * std::max(0, rows)));
    if (counts.empty() || !(xHigh > xLow) || !(yHigh > yLow)) {
        return counts;
    }
    const double xCell = columns / (xHigh - xLow);
    const double yCell = rows / (yHigh - yLow);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const double x = m_x[i];
        const double y = m_y[i];
        if (x < xLow || x > xHigh || y < yLow || y > yHigh) {
            continue;
        }
        const int column = std::min(columns - 1, int((x - xLow) * xCell));
        const int row = std::min(rows - 1, int((y - yLow) * yCell));
        ++counts[std::size_t(row * columns + column)];
    }
    return counts;
}

std::optional<qint64> ScatterPoints::nearest(double x, double y, double xScale, double yScale) const
{
    std::optional<qint64> found;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const double dx = (m_x[i] - x) * xScale;
        const double dy = (m_y[i] - y) * yScale;
        const double distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            found = m_records[i];
        }
    }
    return found;
}

Result<ScatterPoints> scatterRecords(const ScanStart &start, int x, int y, RecordFilter filter,
                                     const Progress &progress)
{
    ScatterPoints points;
    const RecordScan::VisitOf visit = [&](const RecordScan &, qint64 record,
                                          const ReadingValues &readings) {
        const std::optional<double> &xValue = readings[std::size_t(x)];
        const std::optional<double> &yValue = readings[std::size_t(y)];
        if (filter.keep(readings) && xValue && yValue) {
            points.add(record, *xValue, *yValue);
        }
        return true;
    };
    if (const Result<> read = RecordScan::readAll(start, progress, visit); !read) {
        return read.failure();
    }
    return points;
}

} // namespace Veltrane
