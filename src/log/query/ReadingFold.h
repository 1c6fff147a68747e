// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"
#include "log/channels/LogChannels.h"
#include "log/query/CellEdges.h"
#include "log/query/CellStatistics.h"
#include "log/query/FindCondition.h"
#include "log/query/KeptRecords.h"
#include "log/query/RecordFilter.h"
#include "log/query/RecordScan.h"

#include <QChar>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace Veltrane {

// Which records a fold keeps and onto which table it folds them: X and Y with their cells, Z
// summed up in each cell, and optionally a condition and a transient rule, which keepRecords()
// applies. X, Y and Z are channels of the log (LogChannels ids): a reading, or a channel the
// logger wrote.
struct FoldPlan {
    int x = 1;
    CellEdges xEdges;
    int y = 3;
    CellEdges yEdges;
    int z = 12;
    std::optional<FindCondition> condition;
    std::optional<TransientRule> transient;
    // The names of X, Y and Z as the table writes them; empty for a reading's own.
    QString xName;
    QString yName;
    QString zName;
    // The decimals Z is logged with, where its channel says; -1 to find them from the values.
    int zDigits = -1;
};

// A drive folded onto a table of X by Y cells.
class ReadingFold final {
public:
    // Folds the records kept: each counts in the cell of its X and Y, when both are numbers that
    // fall in one.
    ReadingFold(const KeptRecords &kept, FoldPlan plan);
    // The same for the columns of X, Y and Z of the records kept, a value a record kept, and
    // the records read in all.
    ReadingFold(std::span<const float> xs, std::span<const float> ys, std::span<const float> zs,
                qint64 recordsRead, FoldPlan plan);
    // An empty table, for records taken one by one as they are read.
    explicit ReadingFold(FoldPlan plan);
    // A record read: left out by the condition or the rule, or kept with its readings as the
    // floats the records kept are held in (NaN for none).
    void skip() { ++m_read; }
    void take(float x, float y, float z);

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

// Folds the records of start's span that plan's condition and transient rule keep, each as it
// is read: the table takes memory for its cells only, however long the log. A logger channel
// among X, Y and Z is read from channels beside the log, a block at a time.
Result<ReadingFold> foldRecords(const ScanStart &start, const FoldPlan &plan,
                                const Progress &progress,
                                const LogChannels &channels = LogChannels());

// How the cells of fold write their values of a kind, alike on the screen, in a copy and in a
// file: counts as whole numbers; the lowest and the highest with the decimals the Z reading is
// logged with (as its lowest and highest values in the cells show them), a mean and a spread
// with one more.
class CellValueText final {
public:
    CellValueText(const ReadingFold &fold, CellValue value);
    // The text of a cell's value; empty for none.
    QString operator()(const std::optional<double> &shown) const;
    int decimals() const { return m_decimals; }

private:
    CellValue m_value;
    int m_decimals = 0;
};

// The table of fold as text, a line a cell of Y from the highest (as the Table shows it), a
// field a cell of X, separated by separator: a first line naming what the cells hold and each X
// cell ("from 500 to 1000"), then each line starting with its Y cell. A cell without a value is
// empty.
QString foldTableText(const ReadingFold &fold, CellValue value, QChar separator);
// The same layout for any text of the cells: heading first, then the X cells, then a line a Y
// cell from the highest, each field textOf(x, y).
QString cellTableText(const FoldPlan &plan, const QString &heading, QChar separator,
                      const std::function<QString(int x, int y)> &textOf);

} // namespace Veltrane
