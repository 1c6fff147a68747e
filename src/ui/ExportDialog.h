// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/formats/SpanExport.h"
#include "ui/RecordPictures.h"

#include <QDialog>

#include <optional>
#include <utility>

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace Veltrane {

// Export: which records (the whole log, the span of the two marks selected in the Marks dialog,
// or the record shown and a number after it) and in which form (CSV, a shortened log, or a picture
// a record). The target is chosen next, in a Save As dialog (a folder for pictures).
class ExportDialog final : public QDialog {
    Q_OBJECT
public:
    // shown: the record shown; markedSpan: the two selected marks' records, when there are two,
    // or the span selected in the Drive window (inChart).
    ExportDialog(qint64 shown, std::optional<std::pair<qint64, qint64>> markedSpan,
                 QWidget *parent = nullptr, bool inChart = false);
    Q_DISABLE_COPY_MOVE(ExportDialog)

    SpanExport::Span span() const;
    SpanExport::Form form() const;
    // The pictures' format when pictures are chosen, else none.
    std::optional<RecordPictures::Format> pictures() const;

private:
    qint64 m_shown;
    std::optional<std::pair<qint64, qint64>> m_markedSpan;
    QRadioButton *m_whole = nullptr;
    QRadioButton *m_marked = nullptr;
    QRadioButton *m_fromShown = nullptr;
    QSpinBox *m_after = nullptr;
    QRadioButton *m_csv = nullptr;
    QRadioButton *m_pictures = nullptr;
    QComboBox *m_pictureFormat = nullptr;
};

} // namespace Veltrane
