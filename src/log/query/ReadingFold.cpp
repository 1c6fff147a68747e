// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/ReadingFold.h"

#include "log/query/ChartTicks.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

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
    return checked(std::move(edges.m_edges));
}

Result<CellEdges> CellEdges::checked(std::vector<double> values)
{
    if (values.size() < 2) {
        return Failure{tr("a table needs at least two edges, one cell"), FailureKind::Malformed};
    }
    if (values.size() - 1 > std::size_t(MostCells)) {
        return Failure{tr("at most %1 cells").arg(MostCells), FailureKind::Malformed};
    }
    CellEdges edges;
    for (const double value : values) {
        const float narrowed = ValueRange::narrowed(value);
        // Edges that a float cannot tell apart would leave a cell no value can fall in.
        if (!edges.m_narrowed.empty() && !(narrowed > edges.m_narrowed.back())) {
            return Failure{tr("edge %1 (%2) is too near the one before")
                               .arg(edges.m_narrowed.size() + 1)
                               .arg(QLocale::c().toString(value, 'g', 12)),
                           FailureKind::Malformed};
        }
        edges.m_narrowed.push_back(narrowed);
    }
    edges.m_edges = std::move(values);
    const double width = edges.m_edges[1] - edges.m_edges[0];
    const bool even = std::all_of(edges.m_edges.begin() + 1, edges.m_edges.end(),
                                  [&, before = edges.m_edges.front()](double edge) mutable {
                                      const double step = edge - before;
                                      before = edge;
                                      return std::abs(step - width) <= 1e-9 * width;
                                  });
    if (even) {
        edges.m_cellsPerUnit = 1 / width;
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
    std::vector<double> edges;
    for (int i = 0; i <= int(cells); ++i) {
        // Multiplied, not added up, so that 0.1 steps do not drift.
        edges.push_back(from + step * i);
    }
    return checked(std::move(edges));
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
    return spanning(range.low, range.high, cells);
}

Result<CellEdges> CellEdges::spanning(double low, double high, int cells)
{
    const ValueAxis axis = valueAxis(low, high, cells, 1);
    return steps(axis.low, axis.high, axis.step);
}

std::optional<int> CellEdges::cellOf(double value) const
{
    const int cell = indexOf(ValueRange::narrowed(value));
    return cell >= 0 ? std::optional(cell) : std::nullopt;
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

void KeptRecords::add(qint64 record, const ReadingValues &readings)
{
    ++m_read;
    m_records.push_back(record);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        m_readings[i].push_back(readings[i] ? ValueRange::narrowed(*readings[i])
                                            : std::numeric_limits<float>::quiet_NaN());
    }
}

void KeptRecords::reserve(qint64 records)
{
    const auto room = std::size_t(std::max<qint64>(0, records));
    m_records.reserve(room);
    for (std::vector<float> &values : m_readings) {
        values.reserve(room);
    }
}

std::optional<std::size_t> KeptRecords::indexOf(qint64 record) const
{
    const auto found = std::lower_bound(m_records.begin(), m_records.end(), record);
    if (found == m_records.end() || *found != record) {
        return std::nullopt;
    }
    return std::size_t(found - m_records.begin());
}

std::size_t KeptRecords::heapBytes() const
{
    std::size_t bytes = m_records.capacity() * sizeof(qint64);
    for (const std::vector<float> &values : m_readings) {
        bytes += values.capacity() * sizeof(float);
    }
    return bytes;
}

void KeptRecords::append(const KeptRecords &after)
{
    m_read += after.m_read;
    m_records.insert(m_records.end(), after.m_records.begin(), after.m_records.end());
    for (std::size_t i = 0; i < m_readings.size(); ++i) {
        m_readings[i].insert(m_readings[i].end(), after.m_readings[i].begin(),
                             after.m_readings[i].end());
    }
}

namespace {

Failure tooManyKept()
{
    return Failure{QCoreApplication::translate(
                       "Veltrane::ReadingFold",
                       "More than %1 records would be kept, more than memory holds well: select "
                       "a span in the strips, or give a condition that keeps fewer.")
                       .arg(QLocale().toString(KeptRecords::MostRecords)),
                   FailureKind::Malformed};
}

} // namespace

namespace {

// A part read apart from the one before it. Until its transient rule has seen the reading and
// then as many records as it skips, whether a record is kept may depend on the records before
// the part, which its thread has not read: those records are held whole, and decided once the
// part before has been read. From there on the rule stands as one read from the log's start
// would, whatever it began with.
struct KeptPart {
    std::vector<std::pair<qint64, ReadingValues>> undecided;
    KeptRecords kept;
    RecordFilter filter;
    bool settled = false;
    // More undecided records than a part may hold, or more kept than any read keeps.
    bool overflowed = false;
};

// Reads part's records; the first part of a span is settled from its start.
Result<> keepPart(const ScanStart &start, KeptPart &part, const Progress &progress,
                  qint64 undecidedAtMost)
{
    const std::optional<TransientRule> rule = part.filter.transientRule();
    part.settled = part.settled || !rule.has_value();
    std::optional<qint64> sinceReading;
    const RecordScan::VisitOf visit = [&](const RecordScan &, qint64 record,
                                          const ReadingValues &readings) {
        const bool kept = part.filter.keep(readings);
        if (part.settled) {
            if (kept) {
                part.kept.add(record, readings);
            } else {
                part.kept.skip();
            }
            part.overflowed = qint64(part.kept.size()) > KeptRecords::MostRecords;
            return !part.overflowed;
        }
        if (qint64(part.undecided.size()) >= undecidedAtMost) {
            part.overflowed = true;
            return false;
        }
        part.undecided.emplace_back(record, readings);
        if (sinceReading) {
            ++*sinceReading;
        } else if (readings[std::size_t(rule->reading)]) {
            sinceReading = 0;
        }
        part.settled = sinceReading && *sinceReading >= rule->skipRecords;
        return true;
    };
    return RecordScan::readAll(start, progress, visit);
}

} // namespace

Result<KeptRecords> keepRecords(const ScanStart &start, RecordFilter filter,
                                const Progress &progress)
{
    // One part, which starts where the span does and so is settled from its first record.
    KeptPart part{{}, {}, std::move(filter), true, false};
    if (const Result<> read = keepPart(start, part, progress, 0); !read) {
        return read.failure();
    }
    if (part.overflowed) {
        return tooManyKept();
    }
    return std::move(part.kept);
}

Result<KeptRecords> keepRecordsInParts(const std::vector<ScanStart> &parts,
                                       const RecordFilter &filter, const Progress &progress,
                                       qint64 expectedRecords, qint64 undecidedAtMost)
{
    std::vector<KeptPart> kept(parts.size(), KeptPart{{}, {}, filter, false});
    if (kept.empty()) {
        return KeptRecords{};
    }
    // The first part makes room for all, so that the others are appended without a copy of it.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const qint64 known = std::max<qint64>(0, expectedRecords - parts[i].firstRecord + 1);
        kept[i].kept.reserve(i == 0 ? known
                                    : std::min(parts[i].endRecord - parts[i].firstRecord, known));
    }
    kept.front().settled = true;
    std::vector<Result<>> results(parts.size());
    // The other threads stop when the first is cancelled.
    std::atomic<bool> stop{false};
    const Progress others = [&stop](int) { return !stop.load(std::memory_order_relaxed); };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        threads.emplace_back(
            [&, i] { results[i] = keepPart(parts[i], kept[i], others, undecidedAtMost); });
    }
    results[0] = keepPart(
        parts[0], kept[0],
        [&](int percent) {
            const bool goOn = !progress || progress(percent);
            if (!goOn) {
                stop.store(true, std::memory_order_relaxed);
            }
            return goOn;
        },
        undecidedAtMost);
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (const Result<> &result : results) {
        if (!result) {
            return result.failure();
        }
    }
    if (kept.front().overflowed) {
        return tooManyKept();
    }
    // A part whose rule's reading stayed away too long: the span read again in one piece, from
    // its first part's start to its last part's end.
    if (std::any_of(kept.begin(), kept.end(),
                    [](const KeptPart &part) { return part.overflowed; })) {
        ScanStart whole = parts.front();
        whole.endRecord = parts.back().endRecord;
        return keepRecords(whole, filter, progress);
    }
    // Each part's first records are decided by the rule as the part before left it; after them
    // the part's own rule stands as that one would.
    KeptRecords all = std::move(kept.front().kept);
    RecordFilter going = std::move(kept.front().filter);
    for (std::size_t i = 1; i < kept.size(); ++i) {
        for (const auto &[record, readings] : kept[i].undecided) {
            if (going.keep(readings)) {
                all.add(record, readings);
            } else {
                all.skip();
            }
        }
        all.append(kept[i].kept);
        if (kept[i].settled) {
            going = std::move(kept[i].filter);
        }
    }
    if (qint64(all.size()) > KeptRecords::MostRecords) {
        return tooManyKept();
    }
    return all;
}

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

ScatterPoints::ScatterPoints(std::span<const float> x, std::span<const float> y,
                             std::span<const qint64> records)
    : m_x(x), m_y(y), m_records(records)
{
    Q_ASSERT(x.size() == records.size() && y.size() == records.size());
    ValueRange xRange;
    ValueRange yRange;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (!std::isnan(m_x[i]) && !std::isnan(m_y[i])) {
            ++m_count;
            xRange.take(m_x[i]);
            yRange.take(m_y[i]);
        }
    }
    m_bounds = {xRange.low, xRange.high, yRange.low, yRange.high};
}

std::optional<ScatterBounds> ScatterPoints::bounds() const
{
    return m_count > 0 ? std::optional(m_bounds) : std::nullopt;
}

template <typename Visit>
void ScatterPoints::forEachInGrid(int columns, int rows, const ScatterBounds &bounds,
                                  Visit visit) const
{
    if (columns <= 0 || rows <= 0 || !(bounds.xHigh > bounds.xLow) ||
        !(bounds.yHigh > bounds.yLow)) {
        return;
    }
    const double xCell = columns / (bounds.xHigh - bounds.xLow);
    const double yCell = rows / (bounds.yHigh - bounds.yLow);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const double x = m_x[i];
        const double y = m_y[i];
        // NaN fails every comparison, and so stays out.
        if (!(x >= bounds.xLow && x <= bounds.xHigh && y >= bounds.yLow && y <= bounds.yHigh)) {
            continue;
        }
        const int column = std::min(columns - 1, int((x - bounds.xLow) * xCell));
        const int row = std::min(rows - 1, int((y - bounds.yLow) * yCell));
        visit(i, std::size_t(row * columns + column));
    }
}

std::vector<quint32> ScatterPoints::density(int columns, int rows,
                                            const ScatterBounds &bounds) const
{
    std::vector<quint32> counts(std::size_t(std::max(0, columns) * std::max(0, rows)));
    forEachInGrid(columns, rows, bounds, [&](std::size_t, std::size_t cell) { ++counts[cell]; });
    return counts;
}

ScatterPoints::ColouredDensity ScatterPoints::colouredDensity(std::span<const float> colour,
                                                              int columns, int rows,
                                                              const ScatterBounds &bounds) const
{
    Q_ASSERT(colour.size() == m_records.size());
    const std::size_t cells = std::size_t(std::max(0, columns) * std::max(0, rows));
    ColouredDensity grid{std::vector<quint32>(cells), {}};
    std::vector<double> sums(cells);
    std::vector<quint32> coloured(cells);
    forEachInGrid(columns, rows, bounds, [&](std::size_t i, std::size_t cell) {
        ++grid.counts[cell];
        if (!std::isnan(colour[i])) {
            sums[cell] += colour[i];
            ++coloured[cell];
        }
    });
    grid.means.assign(cells, std::numeric_limits<float>::quiet_NaN());
    for (std::size_t cell = 0; cell < cells; ++cell) {
        if (coloured[cell] > 0) {
            grid.means[cell] = float(sums[cell] / coloured[cell]);
        }
    }
    return grid;
}

std::optional<std::size_t> ScatterPoints::nearest(double x, double y, double xScale,
                                                  double yScale) const
{
    std::optional<std::size_t> found;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const double dx = (m_x[i] - x) * xScale;
        const double dy = (m_y[i] - y) * yScale;
        // A point without both values lies at NaN, which is never nearer.
        const double distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            found = i;
        }
    }
    return found;
}

} // namespace Veltrane
