// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/AlignDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace Veltrane {

// Each way is a radio button with its own inputs, and all of them have this dialog as parent, so
// Qt makes them exclusive: checking one unchecks the others. Counts decides the ranges, which ways
// can be chosen and which is checked at the start.
AlignDialog::AlignDialog(const Counts &counts, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("alignDialog"));
    setWindowTitle(tr("Align the reference"));
    auto *grid = new QGridLayout;
    m_start = new QRadioButton(tr("Both from their &start"), this);
    m_start->setObjectName(QStringLiteral("alignStart"));
    grid->addWidget(m_start, 0, 0, 1, 3);

    m_marks = new QRadioButton(tr("At &marks: this drive's"), this);
    m_marks->setObjectName(QStringLiteral("alignMarks"));
    m_shownMark = new QSpinBox(this);
    m_shownMark->setObjectName(QStringLiteral("alignShownMark"));
    // The upper bound is at least 1, so the range stays valid when a drive has no marks. Zero
    // marks gives a range of 1 to 1, and the spin box is disabled below in that case.
    m_shownMark->setRange(1, std::max(1, counts.shownMarks));
    m_referenceMark = new QSpinBox(this);
    m_referenceMark->setObjectName(QStringLiteral("alignReferenceMark"));
    m_referenceMark->setRange(1, std::max(1, counts.referenceMarks));
    grid->addWidget(m_marks, 1, 0);
    grid->addWidget(m_shownMark, 1, 1);
    grid->addWidget(new QLabel(tr("against the reference's"), this), 1, 2);
    grid->addWidget(m_referenceMark, 1, 3);
    // Lining up at marks needs at least one mark in each drive. With 2 marks here and 0 in the
    // reference, the row is disabled and the tooltip says "this drive has 2, the reference 0".
    const bool marks = counts.shownMarks > 0 && counts.referenceMarks > 0;
    m_marks->setEnabled(marks);
    m_shownMark->setEnabled(marks);
    m_referenceMark->setEnabled(marks);
    if (!marks) {
        m_marks->setToolTip(tr("Both drives need a mark: this drive has %1, the reference %2.")
                                .arg(counts.shownMarks)
                                .arg(counts.referenceMarks));
    }

    // QLocale().toString writes the record in the user's locale, with group separators (12345
    // becomes "12,345" in English).
    m_cursor = new QRadioButton(tr("At the &cursor: record %1 of this drive against record")
                                    .arg(QLocale().toString(counts.shownRecord)),
                                this);
    m_cursor->setObjectName(QStringLiteral("alignCursor"));
    m_referenceRecord = new QSpinBox(this);
    m_referenceRecord->setObjectName(QStringLiteral("alignReferenceRecord"));
    // QSpinBox holds an int, so the qint64 count is clamped to 1..INT_MAX. A reference with no
    // records gives a range of 1 to 1. The range is set before the value, so the value is not cut
    // to the spin box's default top of 99.
    m_referenceRecord->setRange(
        1, int(std::clamp<qint64>(counts.referenceRecords, 1, std::numeric_limits<int>::max())));
    m_referenceRecord->setValue(
        int(std::clamp<qint64>(counts.referenceRecord, 1, std::numeric_limits<int>::max())));
    m_referenceRecord->setGroupSeparatorShown(true);
    grid->addWidget(m_cursor, 2, 0, 1, 3);
    grid->addWidget(m_referenceRecord, 2, 3);
    // Lining up at the cursor needs a record shown and a reference with at least one record.
    m_cursor->setEnabled(counts.shownRecord > 0 && counts.referenceRecords > 0);

    m_offset = new QRadioButton(tr("By an &offset: the reference later by"), this);
    m_offset->setObjectName(QStringLiteral("alignOffset"));
    m_seconds = new QDoubleSpinBox(this);
    m_seconds->setObjectName(QStringLiteral("alignSeconds"));
    // The limit is ten million seconds either way. Three decimals give whole milliseconds.
    m_seconds->setRange(-1e7, 1e7);
    m_seconds->setDecimals(3);
    m_seconds->setSuffix(tr(" s"));
    m_seconds->setValue(counts.offsetSeconds);
    grid->addWidget(m_offset, 3, 0, 1, 3);
    grid->addWidget(m_seconds, 3, 3);
    (counts.offsetSeconds == 0 ? m_start : m_offset)->setChecked(true);
    // Typing a number chooses what it belongs to.
    connect(m_shownMark, &QSpinBox::valueChanged, m_marks, [this] { m_marks->setChecked(true); });
    // These connections come after the starting setValue calls, so filling in the start values
    // does not override the choice that counts.offsetSeconds made: zero checks Start, any other
    // value checks Offset.
    connect(m_referenceMark, &QSpinBox::valueChanged, m_marks,
            [this] { m_marks->setChecked(true); });
    connect(m_referenceRecord, &QSpinBox::valueChanged, m_cursor,
            [this] { m_cursor->setChecked(true); });
    connect(m_seconds, &QDoubleSpinBox::valueChanged, m_offset,
            [this] { m_offset->setChecked(true); });

    // The buttons only close the dialog. The caller reads way() and the values afterwards.
    auto *note = new QLabel(tr("Ctrl+drag on a strip moves the reference too."), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

// Reads the checked button in the order marks, cursor, offset. When none of these three is
// checked, the answer is Start.
AlignDialog::Way AlignDialog::way() const
{
    if (m_marks->isChecked()) {
        return Way::Marks;
    }
    if (m_cursor->isChecked()) {
        return Way::Cursor;
    }
    return m_offset->isChecked() ? Way::Offset : Way::Start;
}

int AlignDialog::shownMark() const
{
    return m_shownMark->value();
}

int AlignDialog::referenceMark() const
{
    return m_referenceMark->value();
}

// The spin box's int widens to qint64. It never holds less than 1.
qint64 AlignDialog::referenceRecord() const
{
    return m_referenceRecord->value();
}

double AlignDialog::offsetSeconds() const
{
    return m_seconds->value();
}

} // namespace Veltrane
