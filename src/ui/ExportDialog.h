// SPDX-License-Identifier: MIT
#pragma once

#include "log/SpanExport.h"

#include <QDialog>

#include <optional>
#include <utility>

class QRadioButton;
class QSpinBox;

namespace Veltrane {

// Export: which records (the whole log, the span of the two marks selected in the Marks dialog,
// or the record shown and a number after it) and in which form (CSV, or a shortened log). The
// target is chosen next, in a Save As dialog.
class ExportDialog final : public QDialog {
    Q_OBJECT
public:
    // shown: the record shown; markedSpan: the two selected marks' records, when there are two.
    ExportDialog(qint64 shown, std::optional<std::pair<qint64, qint64>> markedSpan,
                 QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(ExportDialog)

    SpanExport::Span span() const;
    SpanExport::Form form() const;

private:
    qint64 m_shown;
    std::optional<std::pair<qint64, qint64>> m_markedSpan;
    QRadioButton *m_whole = nullptr;
    QRadioButton *m_marked = nullptr;
    QRadioButton *m_fromShown = nullptr;
    QSpinBox *m_after = nullptr;
    QRadioButton *m_csv = nullptr;
};

} // namespace Veltrane
