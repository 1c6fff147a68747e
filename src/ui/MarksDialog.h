// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/MarkBook.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QLabel;
class QTableWidget;
class QTableWidgetItem;

namespace Veltrane {

// The marks of the log in use: record number, logged time and note, one row a mark. A note is
// written or edited in place (F2, or Edit note), marks are deleted (Delete), a double-click or
// Go to jumps to one, and the marks selected are the span that Statistics reads. Under the list
// it says where the marks are kept, and what of their file could not be read.
class MarksDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int RecordColumn = 0;
    static constexpr int TimeColumn = 1;
    static constexpr int NoteColumn = 2;

    explicit MarksDialog(MarkBook &marks, QWidget *parent = nullptr);
    // The selection goes with the dialog: no span is left selected that the user cannot see.
    ~MarksDialog() override;
    Q_DISABLE_COPY_MOVE(MarksDialog)

    QTableWidget &table() const { return *m_table; }
    void deleteSelected();
    // Ctrl+Z: brings back the marks the last Delete deleted, notes and all, while the dialog
    // is open.
    void undoDelete();
    // F2 and Edit note: edits the note of the current mark, whatever cell of it is current.
    void editNote();
    void goToCurrent();

Q_SIGNALS:
    void jumpRequested(qint64 record);
    // A change to the marks could not be written; reason says why.
    void keepingFailed(const QString &reason);

private:
    void refill();
    void onItemChanged(QTableWidgetItem *item);
    void onSelectionChanged();
    qint64 recordOfRow(int row) const;

    MarkBook &m_marks;
    QPointer<MarkBook> m_marksAlive;
    QTableWidget *m_table = nullptr;
    QLabel *m_place = nullptr;
    bool m_filling = false;
    // What each Delete deleted, the last at the back.
    std::vector<std::vector<Mark>> m_deleted;
};

} // namespace Veltrane
