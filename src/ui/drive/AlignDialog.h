// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QDialog>

#include <optional>

class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

namespace Veltrane {

// How the user lines the reference up with the drive shown: both from their start, at a mark of
// each (numbered as the Marks dialog lists them), at the cursor (a record of the reference
// against the record shown), or by an offset in seconds.
class AlignDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Way { Start, Marks, Cursor, Offset };
    struct Counts {
        int shownMarks = 0;
        int referenceMarks = 0;
        qint64 shownRecord = 0;
        qint64 referenceRecords = 0;
        // The reference's record aligned with the record shown now, offered at the cursor.
        qint64 referenceRecord = 1;
        double offsetSeconds = 0;
    };

    AlignDialog(const Counts &counts, QWidget *parent);

    Way way() const;
    int shownMark() const;
    int referenceMark() const;
    qint64 referenceRecord() const;
    double offsetSeconds() const;

private:
    QRadioButton *m_start = nullptr;
    QRadioButton *m_marks = nullptr;
    QRadioButton *m_cursor = nullptr;
    QRadioButton *m_offset = nullptr;
    QSpinBox *m_shownMark = nullptr;
    QSpinBox *m_referenceMark = nullptr;
    QSpinBox *m_referenceRecord = nullptr;
    QDoubleSpinBox *m_seconds = nullptr;
};

} // namespace Veltrane
