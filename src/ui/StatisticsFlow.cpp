// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/StatisticsFlow.h"

#include "log/player/LogPlayer.h"
#include "log/player/MessageSink.h"
#include "ui/DialogSizing.h"
#include "ui/StatisticsDialog.h"

namespace Veltrane {

// Each call first closes the statistics dialogs the window already holds as direct children, then
// builds a new one over the span. WA_DeleteOnClose frees each dialog once it is closed.
void StatisticsFlow::show(std::optional<std::pair<qint64, qint64>> span, bool spanInChart,
                          std::optional<ReferenceSpan> reference)
{
    for (auto *old :
         m_window.findChildren<StatisticsDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
        old->close();
    }
    auto *dialog =
        new StatisticsDialog(m_player, span, &m_window, spanInChart, std::move(reference));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The window is the connection's context, so the lambda is dropped along with the window. A
    // jump moves the player first, then passes the dialog and the window to stepAside.
    QObject::connect(dialog, &StatisticsDialog::jumpRequested, &m_window,
                     [this, dialog](qint64 record) {
                         m_player.jumpTo(record);
                         stepAside(*dialog, m_window);
                     });
    // Read failures are shown through the shared message sink.
    QObject::connect(dialog, &StatisticsDialog::readFailed, &m_window,
                     [this](const QString &message) { m_messages.showMessage(message); });
    dialog->show();
}

} // namespace Veltrane
