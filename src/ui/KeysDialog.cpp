// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/KeysDialog.h"

#include "ui/DialogSizing.h"
#include "ui/WindowActions.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Veltrane {

// The table has one row per window action, followed by one row per other input. The row count is
// set ahead to their sum, and the two loops fill the rows in that order.
KeysDialog::KeysDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KeysDialog"));
    setWindowTitle(tr("Keys"));
    auto *layout = new QVBoxLayout(this);

    const auto &actions = windowActions();
    const auto &others = otherInputs();
    m_table = new QTableWidget(int(actions.size() + others.size()), 2, this);
    m_table->setObjectName(QStringLiteral("keysTable"));
    m_table->setHorizontalHeaderLabels({tr("Key"), tr("What it does")});
    m_table->verticalHeader()->hide();
    // The list is read-only: no cell can be edited or selected.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    int row = 0;
    for (const WindowAction &action : actions) {
        QStringList keys;
        // An action with several keys shows each one in readable form, joined with ", " in one
        // cell.
        for (const QKeyCombination key : action.keys) {
            keys.append(readableKeyName(key));
        }
        m_table->setItem(row, 0, new QTableWidgetItem(keys.join(QStringLiteral(", "))));
        m_table->setItem(row, 1, new QTableWidgetItem(action.text()));
        ++row;
    }
    for (const OtherInput &input : others) {
        // Other inputs hold untranslated texts. They are translated in the WindowActions context,
        // so they share their translations with the actions table.
        m_table->setItem(row, 0,
                         new QTableWidgetItem(
                             QCoreApplication::translate("Veltrane::WindowActions", input.input)));
        m_table->setItem(row, 1,
                         new QTableWidgetItem(
                             QCoreApplication::translate("Veltrane::WindowActions", input.what)));
        ++row;
    }
    // Columns are sized to their contents before the last one stretches. The key column then fits
    // its longest entry, and the description takes the remaining width.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);

    // This label stays empty until showPlaySettings() gives it text.
    m_playSettings = new QLabel(this);
    m_playSettings->setObjectName(QStringLiteral("playSettings"));
    layout->addWidget(m_playSettings);

    auto *version = new QLabel(tr("%1 %2").arg(QCoreApplication::applicationName(),
                                               QCoreApplication::applicationVersion()),
                               this);
    version->setObjectName(QStringLiteral("version"));
    layout->addWidget(version);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog is sized from the table, so every row can be seen without scrolling where the
    // screen allows.
    sizeToContent(*this, m_table);
}

void KeysDialog::showPlaySettings(const QString &settings)
{
    m_playSettings->setText(settings);
}

} // namespace Veltrane
