// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BackgroundTask.h"
#include "log/query/ReadingFold.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace Veltrane {

class DriveSummary;

// The Drive window's Table: the drive folded onto X by Y cells, each showing the count of records
// or the mean (lowest, highest, spread) of Z, coloured by value, cells with fewer records than
// asked greyed. The fold runs on a worker; a click on a cell chooses the condition of its records,
// for F3 to walk them; Ctrl+C copies the table as tab-separated text.
class TableView final : public QWidget {
    Q_OBJECT
public:
    // Where a read of the records to fold starts, the span chosen in the window; none without a
    // log.
    using SpanStart = std::function<std::optional<ScanStart>()>;

    TableView(const DriveSummary &summary, SpanStart spanStart, QWidget *parent = nullptr);
    ~TableView() override;
    Q_DISABLE_COPY_MOVE(TableView)

    // Folds the drive as the controls say, on a worker.
    void fold();
    // Waits for the fold, for the tests.
    void finishFold();
    const std::optional<ReadingFold> &result() const { return m_result; }
    QTableWidget &table() const { return *m_table; }
    // The condition that holds for the records of a cell, as Find reads it.
    QString cellCondition(int xCell, int yCell) const;
    // The table as tab-separated text, as Ctrl+C copies it.
    QString text() const;

Q_SIGNALS:
    // A cell was clicked: its records are found with condition.
    void conditionChosen(const QString &condition);

private:
    void showResult();
    void showCells();

    const DriveSummary &m_summary;
    SpanStart m_spanStart;
    QComboBox *m_x = nullptr;
    QComboBox *m_y = nullptr;
    QComboBox *m_z = nullptr;
    QLineEdit *m_xEdges = nullptr;
    QLineEdit *m_yEdges = nullptr;
    QLineEdit *m_where = nullptr;
    QComboBox *m_value = nullptr;
    QSpinBox *m_fewest = nullptr;
    QLabel *m_status = nullptr;
    QTableWidget *m_table = nullptr;
    std::unique_ptr<BackgroundTask> m_folding;
    std::shared_ptr<std::optional<ReadingFold>> m_foldInto;
    std::optional<ReadingFold> m_result;
};

} // namespace Veltrane
