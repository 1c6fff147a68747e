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

#include <limits>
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

    const std::vector<double> &edges() const { return m_edges; }
    int cellCount() const { return int(m_edges.size()) - 1; }
    // The cell value falls in; none below the first edge or above the last.
    std::optional<int> cellOf(double value) const;
    // The edges as parse() reads them.
    QString text() const;

private:
    std::vector<double> m_edges;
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

private:
    std::optional<FindCondition> m_condition;
    std::optional<TransientFilter> m_transient;
};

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
// summed up in each cell, and optionally a condition and a transient rule.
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
    explicit ReadingFold(FoldPlan plan);

    // Takes the next record in: it counts where the condition holds and the transient rule keeps
    // it, and then in the cell of its X and Y, when both are numbers that fall in one.
    void add(qint64 record, const ReadingValues &readings);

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
    RecordFilter m_filter;
    std::vector<CellStatistics> m_cells;
    qint64 m_read = 0;
    qint64 m_kept = 0;
    qint64 m_inCells = 0;
};

// Folds the records of start's span through a reader opened on the calling thread, cancelled
// through progress.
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

// The records of a scatter of two readings (those the filter keeps where both are numbers), and
// what a picture of it needs of them: how many fall in each cell of a grid over it, and the
// record nearest a place.
class ScatterPoints final {
public:
    void add(qint64 record, double x, double y);
    std::size_t size() const { return m_records.size(); }
    // The lowest and highest X and Y; empty with no point.
    double xLow() const { return m_xLow; }
    double xHigh() const { return m_xHigh; }
    double yLow() const { return m_yLow; }
    double yHigh() const { return m_yHigh; }

    // How many points fall in each cell of a grid of columns by rows over X from xLow to xHigh
    // and Y from yLow to yHigh, row by row from the lowest Y; a point on a high edge falls in
    // the last cell, one outside in none.
    std::vector<quint32> density(int columns, int rows, double xLow, double xHigh, double yLow,
                                 double yHigh) const;
    // The record whose point lies nearest (x, y), distances measured after scaling X by xScale
    // and Y by yScale (pixels a unit); the earliest of equally near ones; none without points.
    std::optional<qint64> nearest(double x, double y, double xScale, double yScale) const;

private:
    std::vector<float> m_x;
    std::vector<float> m_y;
    std::vector<qint64> m_records;
    double m_xLow = std::numeric_limits<double>::infinity();
    double m_xHigh = -std::numeric_limits<double>::infinity();
    double m_yLow = std::numeric_limits<double>::infinity();
    double m_yHigh = -std::numeric_limits<double>::infinity();
};

// The scatter of readings x and y over start's span, of the records filter keeps.
Result<ScatterPoints> scatterRecords(const ScanStart &start, int x, int y, RecordFilter filter,
                                     const Progress &progress);

} // namespace Veltrane
