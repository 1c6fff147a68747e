// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/MarksDialog.h"

#include "log/query/MarkBook.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace Veltrane {

// The table lists every mark in the book, one row each. It is rebuilt from the book by refill()
// whenever the marks change, and edits, deletes and undo go back through the book.
MarksDialog::MarksDialog(MarkBook &marks, QWidget *parent)
    : QDialog(parent), m_marks(marks), m_marksAlive(&marks)
{
    setObjectName(QStringLiteral("MarksDialog"));
    setWindowTitle(tr("Marks"));
    auto *layout = new QVBoxLayout(this);
    // The three columns are record, logged time and note. Only the note can be edited.
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("marks"));
    m_table->setHorizontalHeaderLabels({tr("Record"), tr("Logged time"), tr("Note")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double-click jumps, so a note is edited with F2 or the button, on any cell of its row.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
    m_place = new QLabel(this);
    m_place->setObjectName(QStringLiteral("place"));
    m_place->setWordWrap(true);
    m_place->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_place);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *goTo = buttons->addButton(tr("Go to"), QDialogButtonBox::ActionRole);
    goTo->setObjectName(QStringLiteral("goToMark"));
    QPushButton *edit = buttons->addButton(tr("Edit note"), QDialogButtonBox::ActionRole);
    edit->setObjectName(QStringLiteral("editNote"));
    QPushButton *remove = buttons->addButton(tr("Delete"), QDialogButtonBox::ActionRole);
    remove->setObjectName(QStringLiteral("deleteMark"));
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(goTo, &QPushButton::clicked, this, &MarksDialog::goToCurrent);
    connect(edit, &QPushButton::clicked, this, &MarksDialog::editNote);
    // These shortcuts use WidgetWithChildrenShortcut, so F2 and Undo work anywhere in the dialog
    // but not while the main window has the focus.
    const auto key = [this](const QKeySequence &sequence, void (MarksDialog::*slot)()) {
        auto *action = new QAction(this);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    key(QKeySequence(Qt::Key_F2), &MarksDialog::editNote);
    key(QKeySequence::Undo, &MarksDialog::undoDelete);
    connect(remove, &QPushButton::clicked, this, &MarksDialog::deleteSelected);
    // Delete is a WidgetShortcut on the table alone. While a note's editor has the focus, Delete
    // edits its text instead of removing marks.
    auto *deleteKey = new QAction(this);
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    m_table->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, &MarksDialog::deleteSelected);

    // A double-click on any cell jumps to the record of that cell's row.
    connect(m_table, &QTableWidget::itemDoubleClicked, this, [this](const QTableWidgetItem *item) {
        Q_EMIT jumpRequested(recordOfRow(item->row()));
    });
    connect(m_table, &QTableWidget::itemChanged, this, &MarksDialog::onItemChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &MarksDialog::onSelectionChanged);
    // Queued: a note edited in place changes the marks while its item is still being written.
    connect(&m_marks, &MarkBook::marksChanged, this, &MarksDialog::refill, Qt::QueuedConnection);
    // The table is filled once here. Later fills come through marksChanged.
    refill();
    resize(560, 360);
}

MarksDialog::~MarksDialog()
{
    // The window deletes its dialogs after its own members, the marks among them.
    if (m_marksAlive) {
        // This clears the selection the table handed to the book, so no mark stays selected after
        // the dialog is gone.
        m_marks.setSelected({});
    }
}

// The record number is read from Qt::UserRole because the shown text is localised, for example
// "1,234". A missing item, as for currentRow() -1, gives 0, and 0 is no record.
qint64 MarksDialog::recordOfRow(int row) const
{
    const QTableWidgetItem *item = m_table->item(row, RecordColumn);
    return item != nullptr ? item->data(Qt::UserRole).toLongLong() : 0;
}

void MarksDialog::refill()
{
    // While m_filling is true, the item and selection handlers ignore the changes the refill makes
    // itself. QScopedValueRollback resets the flag on return.
    const QScopedValueRollback filling(m_filling, true);
    // The selection and the current row are taken by record before the table is cleared, then set
    // again by record as the rows are rebuilt.
    const std::vector<qint64> selected = m_marks.selected();
    const qint64 current = recordOfRow(m_table->currentRow());
    m_table->clearContents();
    m_table->setRowCount(int(m_marks.marks().size()));
    int row = 0;
    for (const Mark &mark : m_marks.marks()) {
        auto *record = new QTableWidgetItem(QLocale().toString(mark.record));
        record->setData(Qt::UserRole, mark.record);
        record->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The record and time cells lose the editable flag, so F2 or the button can start an edit
        // only on the note.
        record->setFlags(record->flags() & ~Qt::ItemIsEditable);
        auto *time = new QTableWidgetItem(mark.dateLine);
        time->setFlags(time->flags() & ~Qt::ItemIsEditable);
        if (mark.changed) {
            time->setText(tr("%1 (changed)").arg(mark.dateLine));
            time->setToolTip(tr("The log changed since this mark was made: record %L1 no longer "
                                "has this logged time.")
                                 .arg(mark.record));
            QFont font = time->font();
            font.setItalic(true);
            time->setFont(font);
        }
        m_table->setItem(row, RecordColumn, record);
        m_table->setItem(row, TimeColumn, time);
        m_table->setItem(row, NoteColumn, new QTableWidgetItem(mark.note));
        const bool wasSelected =
            std::find(selected.begin(), selected.end(), mark.record) != selected.end();
        if (mark.record == current) {
            // NoUpdate moves the current cell without touching the selection, which is restored
            // separately below.
            m_table->setCurrentCell(row, NoteColumn, QItemSelectionModel::NoUpdate);
        }
        if (wasSelected) {
            m_table->selectRow(row);
        }
        ++row;
    }
    m_table->resizeColumnToContents(RecordColumn);
    m_table->resizeColumnToContents(TimeColumn);

    QStringList place;
    // The place line shows one message, checked in this order: a read problem, then marks kept
    // aside, then the plain path. With no path, the line stays empty.
    if (!m_marks.readProblem().isEmpty()) {
        place << m_marks.readProblem()
              << tr("It is left as it is; the marks are kept in \"%1\".").arg(m_marks.filePath());
    } else if (m_marks.keptAside()) {
        place << tr("The log's folder cannot be written; the marks are kept in \"%1\".")
                     .arg(m_marks.filePath());
    } else if (!m_marks.filePath().isEmpty()) {
        place << tr("The marks are kept in \"%1\".").arg(m_marks.filePath());
    }
    m_place->setText(place.join(QLatin1Char('\n')));
}

void MarksDialog::onItemChanged(QTableWidgetItem *item)
{
    // Only edits to the note column reach setNote(). Changes made by refill() are skipped.
    if (m_filling || item->column() != NoteColumn) {
        return;
    }
    const qint64 record = recordOfRow(item->row());
    const QString note = item->text();
    if (const Result<> kept = m_marks.setNote(record, note); !kept) {
        Q_EMIT keepingFailed(kept.error());
    }
}

void MarksDialog::onSelectionChanged()
{
    if (m_filling) {
        return;
    }
    std::vector<qint64> records;
    // selectedRows(RecordColumn) gives one index for each fully selected row.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows(RecordColumn)) {
        records.push_back(recordOfRow(index.row()));
    }
    m_marks.setSelected(records);
}

void MarksDialog::deleteSelected()
{
    // A std::set keeps the records unique and in order. With no selection, the current row alone
    // is deleted.
    std::set<qint64> records;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows(RecordColumn)) {
        records.insert(recordOfRow(index.row()));
    }
    if (records.empty() && m_table->currentRow() >= 0) {
        records.insert(recordOfRow(m_table->currentRow()));
    }
    std::vector<Mark> deleted;
    for (const qint64 record : records) {
        // Each mark is copied before it is removed, so undo can restore it as it was. Deletion
        // stops at the first removal that fails, and marks removed before that stay in the group.
        if (const Mark *mark = m_marks.find(record)) {
            deleted.push_back(*mark);
        }
        if (const Result<> kept = m_marks.remove(record); !kept) {
            Q_EMIT keepingFailed(kept.error());
            break;
        }
    }
    if (!deleted.empty()) {
        // Each delete pushes a single group, so one undo restores everything that delete removed.
        m_deleted.push_back(std::move(deleted));
    }
}

void MarksDialog::editNote()
{
    const int row = m_table->currentRow();
    if (row < 0) {
        return;
    }
    QTableWidgetItem *const note = m_table->item(row, NoteColumn);
    // The note cell becomes current without changing the selection. Editing therefore starts on
    // the note even when another column of the row was current.
    m_table->setCurrentItem(note, QItemSelectionModel::NoUpdate);
    m_table->editItem(note);
}

void MarksDialog::undoDelete()
{
    if (m_deleted.empty()) {
        QApplication::beep();
        return;
    }
    // The last group is popped before restoring. If a restore fails, the marks after it in that
    // group are not restored, and the group is not offered to undo again.
    const std::vector<Mark> marks = std::move(m_deleted.back());
    m_deleted.pop_back();
    for (const Mark &mark : marks) {
        if (const Result<> kept = m_marks.restore(mark); !kept) {
            Q_EMIT keepingFailed(kept.error());
            return;
        }
    }
}

void MarksDialog::goToCurrent()
{
    const int row = m_table->currentRow();
    // With no current row, Go to does nothing and does not beep.
    if (row >= 0) {
        Q_EMIT jumpRequested(recordOfRow(row));
    }
}

} // namespace Veltrane
