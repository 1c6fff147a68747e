// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/ProgressDialogWait.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

namespace Veltrane {

bool ProgressDialogWait::wait(const QString &what, int pollMs,
                              const std::function<std::optional<int>()> &poll)
{
    QProgressDialog dialog(what,
                           QCoreApplication::translate("Veltrane::ProgressDialogWait", "Cancel"), 0,
                           100, m_owner);
    dialog.setObjectName(QStringLiteral("WorkProgress"));
    dialog.setWindowTitle(QStringLiteral("Veltrane"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    bool done = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        const std::optional<int> percent = poll();
        if (!percent) {
            done = true;
            dialog.accept();
        } else {
            dialog.setValue(*percent);
        }
    });
    timer.start(pollMs);
    dialog.exec();
    return done && !dialog.wasCanceled();
}

} // namespace Veltrane
