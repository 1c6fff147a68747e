// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/FindFlow.h"

#include "dialogs/AskingWindow.h"
#include "log/player/LogPlayer.h"
#include "log/player/RecordFinder.h"
#include "log/player/ShownLog.h"
#include "log/query/FindCondition.h"
#include "ui/FindDialog.h"
#include "ui/drive/OwnChannels.h"

#include <QApplication>

namespace Veltrane {

void FindFlow::remember(const QString &condition)
{
    m_lastCondition = condition;
    Q_EMIT remembered(condition);
}

const LogChannels &FindFlow::channels()
{
    const QString path = m_player.shownLog().path();
    const LogChannels &logs = m_channels.of(path);
    // The user's own after the log's, made again only when either changed: a formula's values
    // are computed once for the searches made with it.
    std::vector<ChannelFormula> own = OwnChannels::load().formulas;
    if (m_withOwnOf != m_channels.generation() || own != m_ownFormulas) {
        m_withOwn = withFormulas(logs, path, own).channels;
        m_ownFormulas = std::move(own);
        m_withOwnOf = m_channels.generation();
    }
    return m_withOwn;
}

void FindFlow::show()
{
    // Over the window it was asked from (the player's or the Drive window), which has the
    // focus back when it closes.
    QWidget *const asking = askingWindow(&m_owner);
    auto *dialog = m_owner.findChild<FindDialog *>();
    if (dialog == nullptr) {
        dialog = new FindDialog(
            m_player, m_finder, m_lastCondition,
            [this]() -> const LogChannels & { return channels(); }, asking);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &FindDialog::searched, this, &FindFlow::remember);
    } else if (dialog->parentWidget() != asking) {
        dialog->setParent(asking, dialog->windowFlags());
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void FindFlow::findAgain(bool forward)
{
    const auto condition = FindCondition::parse(m_lastCondition, channels());
    if (m_lastCondition.isEmpty() || !condition) {
        show();
        return;
    }
    // No message box is added to the window's: a search without a hit beeps, and says so
    // where the user looks.
    const qint64 from = m_player.shownRecord();
    if (m_finder.findNext(*condition, forward) == SearchResult::End::NoneHolds) {
        QApplication::beep();
        m_said(FindDialog::noneHoldsText(forward, from));
    }
}

} // namespace Veltrane
