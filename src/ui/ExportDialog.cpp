// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/ExportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace Veltrane {

// A modal export dialog whose constructor builds two radio groups, which records and which form,
// plus a spin box for a count and a combo box for a picture format. The caller keeps the dialog,
// runs it, and after acceptance reads span(), form() and pictures(), which turn the checked
// buttons and the values given to the constructor into export settings. The marked option can only
// be chosen when a span was passed in, and it is then the default; the whole log is checked
// otherwise, and CSV is always the default form.
ExportDialog::ExportDialog(qint64 shown, std::optional<std::pair<qint64, qint64>> markedSpan,
                           QWidget *parent, bool inChart)
    : QDialog(parent), m_shown(shown), m_markedSpan(markedSpan)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(tr("Export"));
    auto *layout = new QVBoxLayout(this);

    auto *records = new QGroupBox(tr("Records"), this);
    auto *recordsLayout = new QVBoxLayout(records);
    m_whole = new QRadioButton(tr("The whole log"), records);
    m_whole->setObjectName(QStringLiteral("whole"));
    // The label names the span's first and last record with the locale's digit grouping; without a
    // span the button is disabled and only says how to get one.
    m_marked =
        new QRadioButton(markedSpan ? (inChart ? tr("The span selected in the Drive window, "
                                                    "records %L1 to %L2")
                                               : tr("Between the two marks selected, records %L1 "
                                                    "to %L2"))
                                          .arg(markedSpan->first)
                                          .arg(markedSpan->second)
                                    : tr("Between two marks (select two in the Marks dialog)"),
                         records);
    m_marked->setObjectName(QStringLiteral("marked"));
    m_marked->setEnabled(markedSpan.has_value());
    auto *fromShownRow = new QHBoxLayout;
    m_fromShown = new QRadioButton(tr("Record %L1 and the records after it:").arg(shown), records);
    m_fromShown->setObjectName(QStringLiteral("fromShown"));
    m_after = new QSpinBox(records);
    m_after->setObjectName(QStringLiteral("after"));
    // The count starts at 99: with record 500 shown, the span runs from 500 to 599.
    m_after->setRange(0, std::numeric_limits<int>::max());
    m_after->setValue(99);
    fromShownRow->addWidget(m_fromShown);
    fromShownRow->addWidget(m_after);
    recordsLayout->addWidget(m_whole);
    recordsLayout->addWidget(m_marked);
    recordsLayout->addLayout(fromShownRow);
    (markedSpan ? m_marked : m_whole)->setChecked(true);
    layout->addWidget(records);

    auto *forms = new QGroupBox(tr("Form"), this);
    auto *formsLayout = new QVBoxLayout(forms);
    m_csv = new QRadioButton(tr("CSV, for a spreadsheet"), forms);
    m_csv->setObjectName(QStringLiteral("csv"));
    // The log button needs no member: form() treats every choice that is not CSV as the log form.
    auto *log = new QRadioButton(tr("A shortened log, which this player opens"), forms);
    log->setObjectName(QStringLiteral("log"));
    auto *picturesRow = new QHBoxLayout;
    m_pictures = new QRadioButton(tr("A picture of each record, into a folder:"), forms);
    m_pictures->setObjectName(QStringLiteral("pictures"));
    m_pictureFormat = new QComboBox(forms);
    m_pictureFormat->setObjectName(QStringLiteral("pictureFormat"));
    // pictures() maps by index, so index 0 must stay BMP and 1 PNG.
    m_pictureFormat->addItem(QStringLiteral("BMP"));
    m_pictureFormat->addItem(QStringLiteral("PNG"));
    picturesRow->addWidget(m_pictures);
    picturesRow->addWidget(m_pictureFormat);
    m_csv->setChecked(true);
    formsLayout->addWidget(m_csv);
    formsLayout->addWidget(log);
    formsLayout->addLayout(picturesRow);
    layout->addWidget(forms);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

SpanExport::Span ExportDialog::span() const
{
    // The span is checked too, though the button is disabled without one.
    if (m_marked->isChecked() && m_markedSpan) {
        return {m_markedSpan->first, m_markedSpan->second};
    }
    if (m_fromShown->isChecked()) {
        return {m_shown, m_shown + m_after->value()};
    }
    // The whole-log choice, and any other, gets a default Span.
    return {};
}

SpanExport::Form ExportDialog::form() const
{
    // When pictures are chosen this answers Log, so a caller asks pictures() first.
    return m_csv->isChecked() ? SpanExport::Form::Csv : SpanExport::Form::Log;
}

std::optional<RecordPictures::Format> ExportDialog::pictures() const
{
    if (!m_pictures->isChecked()) {
        return std::nullopt;
    }
    return m_pictureFormat->currentIndex() == 1 ? RecordPictures::Format::Png
                                                : RecordPictures::Format::Bmp;
}

} // namespace Veltrane
