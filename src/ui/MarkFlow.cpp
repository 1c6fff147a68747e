// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/MarkFlow.h"

#include "log/file/LogRecord.h"
#include "log/player/LogPlayer.h"
#include "log/player/MessageSink.h"
#include "ui/DialogSizing.h"
#include "ui/MarksDialog.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

#include <algorithm>

namespace Veltrane {

// Record numbers start at 1, so a shown record below 1 means there is nothing to mark, and the
// toggle beeps.
void MarkFlow::toggle()
{
    const qint64 shown = m_player.shownRecord();
    if (shown < 1) {
        QApplication::beep();
        return;
    }
    // The date line is taken from the log. If the log has none for this record, the caption now on
    // the date/time label is used.
    const QString dateLine = m_player.shownLog().recordDateLines({shown}).front().value_or(
        m_player.caption(LogRecord::DateTimeLabel));
    const Result<> kept = m_marks.toggle(shown, dateLine);
    // The message follows what the marks hold after the toggle, not what was asked. A failure to
    // keep them is reported after it.
    m_said(m_marks.find(shown) != nullptr ? tr("Marked record %L1").arg(shown)
                                          : tr("Mark removed"));
    if (!kept) {
        reportNotKept(kept.error());
    }
}

// The next or previous mark is looked up from the shown record. The shown record is checked only
// after the lookup, and both "nothing shown" and "no mark that way" end in a beep.
void MarkFlow::goTo(bool forward)
{
    const qint64 shown = m_player.shownRecord();
    const std::optional<qint64> mark =
        forward ? m_marks.nextAfter(shown) : m_marks.previousBefore(shown);
    if (!mark || shown < 1) {
        QApplication::beep();
        return;
    }
    m_player.jumpTo(*mark);
}

void MarkFlow::show()
{
    // Only the window's direct children are searched. WA_DeleteOnClose removes a closed dialog, so
    // the next show() builds a fresh one and never a second copy.
    auto *dialog = m_window.findChild<MarksDialog *>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new MarksDialog(m_marks, &m_window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &MarksDialog::jumpRequested, &m_window,
                         [this, dialog](qint64 record) {
                             m_player.jumpTo(record);
                             stepAside(*dialog, m_window);
                         });
        QObject::connect(dialog, &MarksDialog::keepingFailed, &m_window,
                         [this](const QString &reason) { reportNotKept(reason); });
        // The window's keys that a table does not use itself (Ctrl+I, Ctrl+E, F3 …) work
        // while the dialog has the focus; arrows, letters and Delete stay the table's.
        for (QAction *action : m_window.actions()) {
            const QList<QKeySequence> keys = action->shortcuts();
            // An action is shared only if it has shortcuts and each of them starts with Ctrl, or
            // with F1 to F35 but not F2, which edits a note in the dialog. An action on Ctrl+M
            // qualifies. One on both M and Ctrl+M does not, because M lacks Ctrl.
            const bool windowOnly =
                !keys.isEmpty() &&
                std::all_of(keys.begin(), keys.end(), [](const QKeySequence &key) {
                    const QKeyCombination first = key[0];
                    return first.keyboardModifiers().testFlag(Qt::ControlModifier) ||
                           (first.key() >= Qt::Key_F1 && first.key() <= Qt::Key_F35 &&
                            first.key() != Qt::Key_F2);
                });
            if (windowOnly) {
                dialog->addAction(action);
            }
        }
    }
    // The log may have been written since the marks were checked.
    m_marks.recheck(dateLinesOfLog());
    // Raising and activating bring an existing dialog to the front, not only a new one.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QString MarkFlow::markText(qint64 shown) const
{
    // The tooltip text depends on the mark: an unmarked record gets a hint to press M, and a mark
    // with an empty note just says "Marked."
    const Mark *const mark = m_marks.find(shown);
    if (mark == nullptr) {
        return tr("Not marked (M marks it).");
    }
    return mark->note.isEmpty() ? tr("Marked.") : tr("Marked: %1").arg(mark->note);
}

MarkBook::DateLinesOf MarkFlow::dateLinesOfLog()
{
    // The callback asks the player for its shown log each time it is called. It therefore follows
    // the log shown at that moment, not the one shown when it was made.
    return [this](const std::vector<qint64> &records) {
        return m_player.shownLog().recordDateLines(records);
    };
}

void MarkFlow::reportNotKept(const QString &reason)
{
    // The message names only the file name of the log whose marks failed, not its full path.
    m_messages.showMessage(tr("The marks of \"%1\" could not be kept.\n%2")
                               .arg(QFileInfo(m_marks.logPath()).fileName(), reason));
}

} // namespace Veltrane
