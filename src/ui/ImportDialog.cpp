// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/ImportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Veltrane {

ImportDialog::ImportDialog(LogImport::Plan &plan, QWidget *parent) : QDialog(parent), m_plan(plan)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(tr("Import"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QLabel(tr("\"%1\" reads as %2. Choose the column each reading is taken "
                               "from; a reading without one is written \"-\".")
                                .arg(QFileInfo(plan.sourcePath).fileName(), plan.map.form()),
                            this);
    form->setObjectName(QStringLiteral("form"));
    form->setWordWrap(true);
    layout->addWidget(form);

    const std::vector<ImportColumn> &columns = plan.source->columns();
    auto *readings = new QFormLayout;
    for (int r = 0; r < LogRecord::ReadingCount; ++r) {
        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("column%1").arg(r));
        box->addItem(tr("(none)"), ImportMap::NoColumn);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const ImportColumn &column = columns[c];
            box->addItem(column.unit.isEmpty()
                             ? column.name
                             : QStringLiteral("%1 (%2)").arg(column.name, column.unit),
                         int(c));
        }
        box->setCurrentIndex(box->findData(plan.map.column(r)));
        connect(box, &QComboBox::currentIndexChanged, this, [this, r, box] {
            m_plan.map.setColumn(r, box->currentData().toInt(), m_plan.source->columns());
            showConversions();
        });
        m_columnBoxes.at(std::size_t(r)) = box;
        readings->addRow(QLatin1String(LogRecord::ReadingNames.at(std::size_t(r))), box);
    }
    layout->addLayout(readings);

    m_conversions = new QLabel(this);
    m_conversions->setObjectName(QStringLiteral("conversions"));
    m_conversions->setWordWrap(true);
    layout->addWidget(m_conversions);
    const QString startFrom = LogImport::startBaseText(plan.startBase());
    auto *start = new QLabel(
        tr("The first record is logged at %1 (%2).")
            .arg(plan.start().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), startFrom),
        this);
    start->setObjectName(QStringLiteral("start"));
    layout->addWidget(start);
    showConversions();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString ImportDialog::conversionsText() const
{
    return m_conversions->text();
}

void ImportDialog::showConversions()
{
    const QStringList notes = m_plan.map.conversionNotes();
    QString text = notes.isEmpty() ? tr("No unit is converted.")
                                   : tr("Converted: %1.").arg(notes.join(QStringLiteral("; ")));
    const QStringList asGiven = m_plan.map.asGivenNotes() + m_plan.source->notes();
    if (!asGiven.isEmpty()) {
        text += QLatin1Char(' ') + asGiven.join(QStringLiteral("; ")) + QLatin1Char('.');
    }
    m_conversions->setText(text);
}

} // namespace Veltrane
