// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"
#include "log/file/ReadingValue.h"
#include "log/query/DriveSummary.h"
#include "log/query/FindCondition.h"
#include "log/query/RecordScan.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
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

// Leaves out the records just after a sudden change of one reading, as tuners do with the
// transients of the throttle: a record whose reading differs from the record before's by more
// than maxChange is left out, and so are the skipRecords records after it.
struct TransientRule {
    int reading = 2;
    double maxChange = 0.5;
    int skipRecords = 10;
};

class TransientFilter final {
public:
    explicit TransientFilter(TransientRule rule) : m_rule(rule) {}
    // Whether the next record is kept.
    bool keep(const ReadingValues &readings);
    const TransientRule &rule() const { return m_rule; }

private:
    TransientRule m_rule;
    std::optional<double> m_before;
    int m_skipping = 0;
};

// Which records a scatter or a table keeps: those the condition holds for and the transient rule
// keeps. The rule sees every record, so that a change is measured from the record before,
// whether or not the condition kept that one.
class RecordFilter final {
public:
    RecordFilter(std::optional<FindCondition> condition, std::optional<TransientRule> transient);
    bool keep(const ReadingValues &readings);
    std::optional<TransientRule> transientRule() const
    {
        return m_transient ? std::optional(m_transient->rule()) : std::nullopt;
    }

private:
    std::optional<FindCondition> m_condition;
    std::optional<TransientFilter> m_transient;
};

// The records of a span that a filter kept, each reading as a float (NaN where it holds no number):
// what a table or a scatter of any two readings needs, so that choosing other readings, cells or
// colours draws again at once, without reading the log.
class KeptRecords final {
public:
    void add(qint64 record, const ReadingValues &readings);
    // Counts a record the filter left out.
    void skip() { ++m_read; }
    // Takes in the records of the span that follows.
    void append(const KeptRecords &after);
    // Makes room for records, so that a long read does not copy what it kept as it grows.
    void reserve(qint64 records);

    // The most records kept, about 1.2 GB of memory: more is refused with a reason.
    static constexpr qint64 MostRecords = 20000000;

    std::size_t size() const { return m_records.size(); }
    const std::vector<qint64> &records() const { return m_records; }
    const std::vector<float> &readings(int reading) const
    {
        return m_readings[std::size_t(reading)];
    }
    // The records read, kept or not.
    qint64 recordsRead() const { return m_read; }
    // Where record lies among those kept; none when it was left out.
    std::optional<std::size_t> indexOf(qint64 record) const;
    std::size_t heapBytes() const;

private:
    std::vector<qint64> m_records;
    std::array<std::vector<float>, LogRecord::ReadingCount> m_readings;
    qint64 m_read = 0;
};

// Reads the records of start's span through a reader opened on the calling thread and keeps
// those filter keeps, cancelled through progress.
Result<KeptRecords> keepRecords(const ScanStart &start, RecordFilter filter,
                                const Progress &progress);
// The same for parts, spans of one log that follow one another, each read at once on a thread of
// its own (the first on the calling thread, which alone is told the progress): the records kept
// are those one read of them all would keep, the transient rule's included. expectedRecords, the
// records the log is known to hold, makes room for them before they are read.
// A part holds at most undecidedAtMost records whole; one that would hold more (its rule's
// reading long absent) has the span read again in one piece.
inline constexpr qint64 UndecidedAtMost = 250000;
Result<KeptRecords> keepRecordsInParts(const std::vector<ScanStart> &parts,
                                       const RecordFilter &filter, const Progress &progress,
                                       qint64 expectedRecords = 0,
                                       qint64 undecidedAtMost = UndecidedAtMost);

// What a cell holds of the records that fell in it: how many, and of the Z reading (of those
// whose Z is a number) how many, the sum and sum of squares, the lowest and the highest.
struct CellStatistics {
    qint64 records = 0;
    qint64 values = 0;
    double sum = 0;
    double sumOfSquares = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    std::optional<double> mean() const;
    // The standard deviation of Z in the cell.
    std::optional<double> spread() const;
};

// Which records a fold keeps and onto which table it folds them: X and Y with their cells, Z
// summed up in each cell, and optionally a condition and a transient rule, which keepRecords()
// applies.
struct FoldPlan {
    int x = 1;
    CellEdges xEdges;
    int y = 3;
    CellEdges yEdges;
    int z = 12;
    std::optional<FindCondition> condition;
    std::optional<TransientRule> transient;
};

// A drive folded onto a table of X by Y cells.
class ReadingFold final {
public:
    // Folds the records kept: each counts in the cell of its X and Y, when both are numbers that
    // fall in one.
    ReadingFold(const KeptRecords &kept, FoldPlan plan);

    const FoldPlan &plan() const { return m_plan; }
    const CellStatistics &cell(int xCell, int yCell) const
    {
        return m_cells[std::size_t(yCell) * std::size_t(m_plan.xEdges.cellCount()) +
                       std::size_t(xCell)];
    }
    // The records read, those the condition and the transient rule kept, and those of them that
    // fell in a cell.
    qint64 recordsRead() const { return m_read; }
    qint64 recordsKept() const { return m_kept; }
    qint64 recordsInCells() const { return m_inCells; }

private:
    FoldPlan m_plan;
    std::vector<CellStatistics> m_cells;
    qint64 m_read = 0;
    qint64 m_kept = 0;
    qint64 m_inCells = 0;
};

// Keeps the records of start's span that plan's condition and transient rule keep, and folds
// them.
Result<ReadingFold> foldRecords(const ScanStart &start, const FoldPlan &plan,
                                const Progress &progress);

// What a table shows in each cell.
enum class CellValue { Mean, Lowest, Highest, Spread, Records };
// What cell shows as value; none where it holds no Z.
std::optional<double> cellValue(const CellStatistics &cell, CellValue value);

// The table of fold as text, a line a cell of Y from the lowest, a field a cell of X, separated
// by separator: a first line naming what the cells hold and each X cell ("from 500 to 1000"),
// then each line starting with its Y cell. A cell without a value is empty.
QString foldTableText(const ReadingFold &fold, CellValue value, QChar separator);

// Where a scatter's axes run: X from xLow to xHigh, Y from yLow to yHigh.
struct ScatterBounds {
    double xLow = 0;
    double xHigh = 1;
    double yLow = 0;
    double yHigh = 1;
};

// The points of a scatter of two readings of the records kept (x[i], y[i] of record records[i];
// a point whose X or Y is NaN is left out), and what a picture of it needs of them: how many fall
// in each cell of a grid over it, the mean of a third reading there, and the point nearest a
// place. It reads the values where they lie, which outlive it.
class ScatterPoints final {
public:
    ScatterPoints(std::span<const float> x, std::span<const float> y,
                  std::span<const qint64> records);
    // The points with both values.
    std::size_t size() const { return m_count; }
    // The lowest and highest X and Y; none without a point.
    std::optional<ScatterBounds> bounds() const;

    // How many points fall in each cell of a grid of columns by rows over bounds, row by row
    // from the lowest Y; a point on a high edge falls in the last cell, one outside in none.
    std::vector<quint32> density(int columns, int rows, const ScatterBounds &bounds) const;
    // The same counts, and the mean of colour (a value a point, NaN for none) over the points of
    // each cell: NaN where no point of the cell has one. One pass, for a redraw at once.
    struct ColouredDensity {
        std::vector<quint32> counts;
        std::vector<float> means;
    };
    ColouredDensity colouredDensity(std::span<const float> colour, int columns, int rows,
                                    const ScatterBounds &bounds) const;
    // The place of the point nearest (x, y) among them, distances measured after scaling X by
    // xScale and Y by yScale (pixels a unit); the earliest of equally near ones; none without
    // points.
    std::optional<std::size_t> nearest(double x, double y, double xScale, double yScale) const;

private:
    // Calls visit(i, column, row) for each point in the grid.
    template <typename Visit>
    void forEachInGrid(int columns, int rows, const ScatterBounds &bounds, Visit visit) const;

    std::span<const float> m_x;
    std::span<const float> m_y;
    std::span<const qint64> m_records;
    std::size_t m_count = 0;
    ScatterBounds m_bounds;
};

} // namespace Veltrane
