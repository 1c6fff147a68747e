// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/FindDialog.h"

#include "log/player/LogPlayer.h"
#include "log/player/RecordFinder.h"
#include "log/query/FindCondition.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Veltrane {

// Builds the condition line, a feedback label and the buttons, then re-parses the line on each
// edit so that a condition that cannot be read is reported as it is typed.
FindDialog::FindDialog(LogPlayer &player, RecordFinder &finder, const QString &lastCondition,
                       ChannelsOfLog channels, QWidget *parent)
    : QDialog(parent), m_player(player), m_finder(finder), m_channels(std::move(channels))
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(tr("Find"));
    auto *layout = new QVBoxLayout(this);
    m_line = new QLineEdit(lastCondition, this);
    m_line->setObjectName(QStringLiteral("condition"));
    m_line->setAccessibleName(tr("Condition"));
    m_line->setPlaceholderText(tr("RPM > 6000 and TPS < 2"));
    layout->addWidget(m_line);
    m_feedback = new QLabel(this);
    m_feedback->setObjectName(QStringLiteral("feedback"));
    m_feedback->setWordWrap(true);
    layout->addWidget(m_feedback);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *next = buttons->addButton(tr("Find next"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("findNext"));
    // As the default button, Find next runs when Return is pressed in the condition line.
    next->setDefault(true);
    QPushButton *previous = buttons->addButton(tr("Find previous"), QDialogButtonBox::ActionRole);
    previous->setObjectName(QStringLiteral("findPrevious"));
    buttons->addButton(QDialogButtonBox::Close);
    connect(next, &QPushButton::clicked, this, [this] { find(true); });
    connect(previous, &QPushButton::clicked, this, [this] { find(false); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_line, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The channels are asked for on each edit, so the condition is checked against the log
        // shown now.
        const auto condition = FindCondition::parse(text, m_channels());
        // A blank or whitespace-only line clears the feedback instead of showing a parse error.
        m_feedback->setText(condition || text.trimmed().isEmpty() ? QString() : condition.error());
    });
    resize(420, sizeHint().height());
}

// The %L1 placeholder formats the record number in the user's locale, for example 12345 as
// "12,345" in English.
QString FindDialog::noneHoldsText(bool forward, qint64 from)
{
    return forward ? tr("No record after record %L1 meets the condition.").arg(from)
                   : tr("No record before record %L1 meets the condition.").arg(from);
}

bool FindDialog::find(bool forward)
{
    // A condition that fails to parse shows its error and is neither searched with nor emitted.
    const auto condition = FindCondition::parse(m_line->text(), m_channels());
    if (!condition) {
        m_feedback->setText(condition.error());
        return false;
    }
    // Emitted before the search, so F3 repeats the condition even when this search finds nothing.
    Q_EMIT searched(m_line->text());
    // Read before the search, so the message names the record the search started from.
    const qint64 from = m_player.shownRecord();
    switch (m_finder.findNext(*condition, forward)) {
    case SearchResult::End::Found:
        break;
    case SearchResult::End::NoneHolds:
        m_feedback->setText(noneHoldsText(forward, from));
        return false;
    case SearchResult::End::Stopped:
        m_feedback->setText(tr("The search was stopped."));
        return false;
    }
    // After a hit the player shows the found record, so shownRecord gives its number.
    m_feedback->setText(tr("Record %L1").arg(m_player.shownRecord()));
    return true;
}

} // namespace Veltrane
