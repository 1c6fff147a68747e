// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/ReadingFold.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace Veltrane {

// Makes a grid of xCellCount times yCellCount empty cells; a negative count is taken as zero
// cells.
ReadingFold::ReadingFold(FoldPlan plan)
    : m_plan(std::move(plan)), m_cells(std::size_t(std::max(0, m_plan.xEdges.cellCount())) *
                                       std::size_t(std::max(0, m_plan.yEdges.cellCount())))
{
}

// Folds the readings already kept for X, Y and Z, then counts every record read, kept or not.
ReadingFold::ReadingFold(const KeptRecords &kept, FoldPlan plan)
    : ReadingFold(kept.readings(plan.x), kept.readings(plan.y), kept.readings(plan.z),
                  kept.recordsRead(), std::move(plan))
{
}

ReadingFold::ReadingFold(std::span<const float> xs, std::span<const float> ys,
                         std::span<const float> zs, qint64 recordsRead, FoldPlan plan)
    : ReadingFold(std::move(plan))
{
    // Only as many records as the shortest of the three spans are folded.
    const std::size_t records = std::min({xs.size(), ys.size(), zs.size()});
    for (std::size_t i = 0; i < records; ++i) {
        take(xs[i], ys[i], zs[i]);
    }
    // Those left out count as read too.
    m_read = recordsRead;
}

void ReadingFold::take(float x, float y, float z)
{
    // Every record taken counts as read and kept, even one falling in no cell.
    ++m_read;
    ++m_kept;
    // NaN, a reading without a number, falls in no cell.
    const int xCell = m_plan.xEdges.indexOf(x);
    // Y is not looked up once X fell in no cell; a negative index means none.
    const int yCell = xCell >= 0 ? m_plan.yEdges.indexOf(y) : -1;
    if (yCell < 0) {
        return;
    }
    ++m_inCells;
    CellStatistics &cell =
        m_cells[std::size_t(yCell) * std::size_t(m_plan.xEdges.cellCount()) + std::size_t(xCell)];
    // records counts every record in the cell; values, sum, sumOfSquares, low and high count only
    // a Z that is a number.
    ++cell.records;
    if (const double value = z; !std::isnan(value)) {
        ++cell.values;
        cell.sum += value;
        cell.sumOfSquares += value * value;
        cell.low = std::min(cell.low, value);
        cell.high = std::max(cell.high, value);
    }
}

namespace {

// Folds start's records from the columns beside the log alone, for a plan that looks at no
// reading: no line of the log is read. Records past those the file holds have no value there.
Result<ReadingFold> foldLoggerColumns(const ScanStart &start, const FoldPlan &plan,
                                      const Progress &progress, const LogChannels &channels,
                                      RecordFilter &filter)
{
    ReadingFold fold(plan);
    ChannelColumns &file = *channels.columns();
    // Records are numbered from 1; end is one past the last record folded, clipped to the records
    // the columns hold: a file of 500 records gives an end of 501 at most.
    const qint64 first = std::max<qint64>(start.firstRecord, 1);
    const qint64 end = std::min(start.endRecord, file.records() + 1);
    constexpr qint64 Block = qint64(ChannelsFormat::BlockRecords);
    std::array<std::vector<double>, 3> columns;
    const std::array<int, 3> axes = {plan.x, plan.y, plan.z};
    // The filter is handed no readings, as the plan uses none; it still sees the record number.
    const ReadingValues none{};
    for (qint64 at = first; at < end; at += Block) {
        const qint64 count = std::min(Block, end - at);
        for (std::size_t a = 0; a < axes.size(); ++a) {
            if (const Result<> read =
                    file.read(std::size_t(axes[a] - LogChannels::FirstLoggerChannel), at - 1, count,
                              columns[a]);
                !read) {
                return read.failure();
            }
        }
        const auto narrowed = [](double value) {
            return std::isnan(value) ? std::numeric_limits<float>::quiet_NaN()
                                     : ValueRange::narrowed(value);
        };
        for (qint64 i = 0; i < count; ++i) {
            if (filter.keep(none, at + i)) {
                const auto k = std::size_t(i);
                fold.take(narrowed(columns[0][k]), narrowed(columns[1][k]),
                          narrowed(columns[2][k]));
            } else {
                fold.skip();
            }
        }
        // Progress is the part done when the block starts: with first 1, end 1001 and a block at
        // 501, 50. A progress returning false cancels the fold.
        if (progress && !progress(int((at - first) * 100 / std::max<qint64>(1, end - first)))) {
            return Failure{QCoreApplication::translate("Veltrane::RecordScan", "Cancelled."),
                           FailureKind::Cancelled};
        }
    }
    return fold;
}

} // namespace

Result<ReadingFold> foldRecords(const ScanStart &start, const FoldPlan &plan,
                                const Progress &progress, const LogChannels &channels)
{
    RecordFilter filter(plan.condition, plan.transient, channels);
    ReadingFold fold(plan);
    // A cursor for each of X, Y and Z that the logger wrote.
    std::array<std::optional<ChannelColumns::Cursor>, 3> cursors;
    const std::array<int, 3> axes = {plan.x, plan.y, plan.z};
    for (std::size_t a = 0; a < axes.size(); ++a) {
        if (LogChannels::isLogger(axes[a])) {
            // A plan naming a logger channel the log lacks fails before anything is read.
            if (!channels.loggerChannel(axes[a])) {
                return Failure{QCoreApplication::translate("Veltrane::ReadingFold",
                                                           "the log has no channel %1")
                                   .arg(axes[a]),
                               FailureKind::Malformed};
            }
            cursors[a].emplace(*channels.columns(),
                               std::size_t(axes[a] - LogChannels::FirstLoggerChannel));
        }
    }
    // A plan over the logger's channels alone is folded from their columns, at the speed of
    // reading them, not of the log's text.
    if (LogChannels::isLogger(plan.x) && LogChannels::isLogger(plan.y) &&
        LogChannels::isLogger(plan.z) && (!plan.condition || plan.condition->readingsUsed() == 0) &&
        (!plan.transient || LogChannels::isLogger(plan.transient->reading))) {
        return foldLoggerColumns(start, plan, progress, channels, filter);
    }
    std::optional<Failure> unreadable;
    // A reading of the log's text comes from readings, NaN when it has no value; a logger channel
    // comes from its cursor. A failed column read is kept and gives NaN, and visit then returns
    // false.
    const auto valueOf = [&](std::size_t axis, qint64 record, const ReadingValues &readings) {
        if (!cursors[axis]) {
            const std::optional<double> &value = readings[std::size_t(axes[axis])];
            return value ? ValueRange::narrowed(*value) : std::numeric_limits<float>::quiet_NaN();
        }
        const Result<double> value = cursors[axis]->at(record - 1);
        if (!value) {
            unreadable = value.failure();
            return std::numeric_limits<float>::quiet_NaN();
        }
        return std::isnan(*value) ? std::numeric_limits<float>::quiet_NaN()
                                  : ValueRange::narrowed(*value);
    };
    const RecordScan::VisitOf visit = [&](const RecordScan &scan, qint64 record,
                                          const ReadingValues &readings) {
        if (scan.readingLines() < LogRecord::ReadingCount) {
            // A record still being written, the last of the log: its last line may be cut
            // inside a number ("10" of "1040.7"), so only whole records are folded.
            return false;
        }
        // A record the filter drops still counts as read, through skip.
        if (filter.keep(readings, record)) {
            fold.take(valueOf(0, record, readings), valueOf(1, record, readings),
                      valueOf(2, record, readings));
        } else {
            fold.skip();
        }
        return !unreadable;
    };
    // Only the readings folded and those the filter looks at are read as numbers.
    ScanStart reading = start;
    // wanted is a bit set, one bit a reading: an X, Y or Z from the log's text at reading 3 adds
    // bit 8. The date line is kept only when the caller asked for it.
    reading.wanted = filter.readingsUsed() | (start.wanted & WithDateLine);
    for (const int axis : axes) {
        if (!LogChannels::isLogger(axis)) {
            reading.wanted |= 1U << axis;
        }
    }
    if (const Result<> read = RecordScan::readAll(reading, progress, visit); !read) {
        return read.failure();
    }
    // A failed column read is reported only after the scan has ended.
    if (unreadable) {
        return *unreadable;
    }
    return fold;
}

namespace {

QString edgeText(double edge)
{
    // The C locale always writes '.' for decimals, whatever the user's locale, with up to 12
    // significant digits.
    return QLocale::c().toString(edge, 'g', 12);
}

QString cellText(const std::vector<double> &edges, int cell)
{
    // Cell i runs from edges[i] to edges[i + 1], so edges holds one more than the cells.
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
        return QCoreApplication::translate("Veltrane::ReadingFold", "spread (standard deviation)");
    case CellValue::Records:
        return QCoreApplication::translate("Veltrane::ReadingFold", "records");
    }
    return {};
}

} // namespace

namespace {

// Whether value is written whole with decimals decimals, as far as a reading's float holds it.
bool heldWith(double value, int decimals)
{
    // Scales by 10^decimals and asks whether the result is whole within a millionth of its size:
    // 1040.7 gives 10407 with one decimal (held) and 1040.7 with none (not held).
    const double scaled = value * std::pow(10.0, decimals);
    return std::abs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::abs(scaled));
}

} // namespace

CellValueText::CellValueText(const ReadingFold &fold, CellValue value) : m_value(value)
{
    // Record counts are written as whole numbers and need no decimals.
    if (value == CellValue::Records) {
        return;
    }
    constexpr int MostDecimals = 4;
    const FoldPlan &plan = fold.plan();
    const bool computed = value == CellValue::Mean || value == CellValue::Spread;
    if (plan.zDigits >= 0) {
        // A mean or spread gets one decimal more than the readings, as it falls between them; 2
        // given digits show a mean with 3.
        m_decimals = std::min(plan.zDigits, MostDecimals) + (computed ? 1 : 0);
        return;
    }
    int logged = 0;
    for (int y = 0; y < plan.yEdges.cellCount(); ++y) {
        for (int x = 0; x < plan.xEdges.cellCount(); ++x) {
            const CellStatistics &cell = fold.cell(x, y);
            if (cell.values == 0) {
                continue;
            }
            // Finds the fewest decimals, up to 4, that hold every cell's lowest and highest value;
            // logged only grows. Values 12.5 and 3.25 give 2, and a mean shows 3.
            for (const double seen : {cell.low, cell.high}) {
                while (logged < MostDecimals && !heldWith(seen, logged)) {
                    ++logged;
                }
            }
        }
    }
    m_decimals = logged + (computed ? 1 : 0);
}

QString CellValueText::operator()(const std::optional<double> &shown) const
{
    if (!shown) {
        return {};
    }
    if (m_value == CellValue::Records) {
        // A count is rounded to the nearest whole number.
        return QString::number(qint64(std::llround(*shown)));
    }
    return QLocale::c().toString(*shown, 'f', m_decimals);
}

QString foldTableText(const ReadingFold &fold, CellValue value, QChar separator)
{
    const FoldPlan &plan = fold.plan();
    const auto name = [](int reading, const QString &given) {
        // A reading without a given name takes its name from ReadingNames.
        return given.isEmpty()
                   ? QString(QLatin1String(LogRecord::ReadingNames[std::size_t(reading)]))
                   : given;
    };
    // "A/F mean: MAF by RPM", then the X cells.
    QStringList first{
        value == CellValue::Records
            ? QCoreApplication::translate("Veltrane::ReadingFold", "records: %1 by %2")
                  .arg(name(plan.y, plan.yName), name(plan.x, plan.xName))
            : QCoreApplication::translate("Veltrane::ReadingFold", "%1 %2: %3 by %4")
                  .arg(name(plan.z, plan.zName), valueName(value), name(plan.y, plan.yName),
                       name(plan.x, plan.xName))};
    const CellValueText text(fold, value);
    // The heading is the one string in first.
    return cellTableText(plan, first.constFirst(), separator,
                         [&](int x, int y) { return text(cellValue(fold.cell(x, y), value)); });
}

QString cellTableText(const FoldPlan &plan, const QString &heading, QChar separator,
                      const std::function<QString(int x, int y)> &textOf)
{
    QStringList first{heading};
    // The first line is the heading, then one X cell range a field.
    for (int x = 0; x < plan.xEdges.cellCount(); ++x) {
        first << cellText(plan.xEdges.edges(), x);
    }
    QStringList lines{first.join(separator)};
    // Rows go from the highest Y cell down, so larger Y values are at the top, as on a chart.
    for (int y = plan.yEdges.cellCount() - 1; y >= 0; --y) {
        QStringList fields{cellText(plan.yEdges.edges(), y)};
        for (int x = 0; x < plan.xEdges.cellCount(); ++x) {
            fields << textOf(x, y);
        }
        lines << fields.join(separator);
    }
    // Every line ends with '\n', the last one too.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace Veltrane
