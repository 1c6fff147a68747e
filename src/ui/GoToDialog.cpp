// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/GoToDialog.h"

#include "log/index/LogTimeline.h"
#include "log/player/LogPlayer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Veltrane {

// Builds the place line, the feedback label under it and OK/Cancel, then wires two refresh paths:
// typing re-reads the line, and the background count finishing refreshes both the totals and the
// line's reading.
GoToDialog::GoToDialog(LogPlayer &player, QWidget *parent) : QDialog(parent), m_player(player)
{
    setObjectName(QStringLiteral("GoToDialog"));
    setWindowTitle(tr("Go to"));
    auto *layout = new QVBoxLayout(this);

    m_where = new QLabel(this);
    m_where->setObjectName(QStringLiteral("where"));
    layout->addWidget(m_where);

    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("place"));
    m_line->setPlaceholderText(tr("5000, 50%, end, +1:30:00 or 08:15"));
    m_line->setAccessibleName(tr("Place"));
    layout->addWidget(m_line);
    m_feedback = new QLabel(this);
    m_feedback->setObjectName(QStringLiteral("feedback"));
    m_feedback->setWordWrap(true);
    layout->addWidget(m_feedback);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // Routed to this class's own accept, so OK still reads the line and may wait for the count
    // before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // An emptied line clears the feedback instead of showing a parse error for nothing typed.
    connect(m_line, &QLineEdit::textChanged, this, [this] {
        if (!m_line->text().trimmed().isEmpty()) {
            readLine();
        } else {
            m_feedback->clear();
        }
        growToShowAll();
    });
    // The totals read "counting…" until the background count is done, then say what it found.
    connect(&m_player, &LogPlayer::logCounted, this, [this] {
        showWhere();
        if (!m_line->text().trimmed().isEmpty()) {
            readLine();
        }
        growToShowAll();
    });
    showWhere();
    // The width is fixed at 420, and the height is whatever the layout asks for at that width.
    resize(420, sizeHint().height());
}

void GoToDialog::growToShowAll()
{
    // A window does not follow the height its wrapped lines ask for at its width by itself.
    const int needed = layout()->totalHeightForWidth(width());
    // The dialog only grows: a shorter message leaves the extra height in place.
    if (needed > height()) {
        resize(width(), needed);
    }
}

void GoToDialog::showWhere()
{
    QString error;
    const LogTimeline *const records = m_player.shownLog().timelineSoFar(&error);
    // With no timeline yet, OK is disabled and the label shows the error, or a plain "no log" text
    // when the error is empty.
    m_ok->setEnabled(records != nullptr);
    if (records == nullptr) {
        m_where->setText(error.isEmpty() ? tr("No log is open.") : error);
        return;
    }
    const qint64 shown = m_player.shownRecord();
    const QString of = tr("Record %L1 of %2").arg(shown).arg(records->recordCountText(shown));
    // Drive time and length are added only when the shown record lies in the timeline counted so
    // far; otherwise the text stops at the "Record … of …" part.
    m_where->setText(records->holds(shown) ? tr("%1 \u00b7 %2 of %3")
                                                 .arg(of, formatDuration(records->driveMs(shown)),
                                                      records->lengthText())
                                           : of);
}

bool GoToDialog::readLine()
{
    const Result<GoToPlace> place = m_player.shownLog().findPlace(m_line->text());
    if (!place) {
        m_feedback->setText(place.error());
        return false;
    }
    // Kept for accept, which jumps to m_target and decides from m_counting whether it must wait
    // first.
    m_target = place->record;
    m_counting = place->counting;
    if (m_counting) {
        m_feedback->setText(tr("counting\u2026"));
    } else {
        m_feedback->setText(place->note.isEmpty() ? tr("Record %L1").arg(place->record)
                                                  : place->note);
    }
    return true;
}

void GoToDialog::accept()
{
    if (!readLine()) {
        growToShowAll();
        return; // said under the line; the dialog stays open
    }
    // When the place lies beyond the count, accept waits for counting, reads the line again and
    // requires it to be counted now; a cancelled wait, a failed re-read or a place still counting
    // all keep the dialog open.
    if (m_counting && (!m_player.shownLog().waitForCounting() || !readLine() || m_counting)) {
        return; // the wait was cancelled: the dialog stays open
    }
    // The dialog closes before the jump, and jumping to the record already shown is skipped.
    QDialog::accept();
    if (m_target != m_player.shownRecord()) {
        m_player.jumpTo(m_target);
    }
}

} // namespace Veltrane
