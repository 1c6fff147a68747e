// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/ReadingFold.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace Veltrane {

ReadingFold::ReadingFold(const KeptRecords &kept, FoldPlan plan)
    : m_plan(std::move(plan)), m_cells(std::size_t(std::max(0, m_plan.xEdges.cellCount())) *
                                       std::size_t(std::max(0, m_plan.yEdges.cellCount()))),
      m_read(kept.recordsRead()), m_kept(qint64(kept.size()))
{
    const std::vector<float> &xs = kept.readings(m_plan.x);
    const std::vector<float> &ys = kept.readings(m_plan.y);
    const std::vector<float> &zs = kept.readings(m_plan.z);
    const std::size_t columns = std::size_t(m_plan.xEdges.cellCount());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // NaN, a reading without a number, falls in no cell.
        const int xCell = m_plan.xEdges.indexOf(xs[i]);
        const int yCell = xCell >= 0 ? m_plan.yEdges.indexOf(ys[i]) : -1;
        if (yCell < 0) {
            continue;
        }
        ++m_inCells;
        CellStatistics &cell = m_cells[std::size_t(yCell) * columns + std::size_t(xCell)];
        ++cell.records;
        if (const double z = zs[i]; !std::isnan(z)) {
            ++cell.values;
            cell.sum += z;
            cell.sumOfSquares += z * z;
            cell.low = std::min(cell.low, z);
            cell.high = std::max(cell.high, z);
        }
    }
}

Result<ReadingFold> foldRecords(const ScanStart &start, const FoldPlan &plan,
                                const Progress &progress)
{
    Result<KeptRecords> kept =
        keepRecords(start, RecordFilter(plan.condition, plan.transient), progress);
    if (!kept) {
        return kept.failure();
    }
    return ReadingFold(*kept, plan);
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

} // namespace Veltrane
