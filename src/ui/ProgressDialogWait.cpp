// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/ProgressDialogWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace Veltrane {

bool ProgressDialogWait::wait(const QString &what, int pollMs, int quietMs,
                              const std::function<std::optional<int>()> &poll)
{
    QProgressDialog dialog(what,
                           QCoreApplication::translate("Veltrane::ProgressDialogWait", "Cancel"), 0,
                           100, m_owner);
    dialog.setObjectName(QStringLiteral("WorkProgress"));
    dialog.setWindowTitle(QStringLiteral("Veltrane"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // The caller's work cannot go on until this ends, so the events are answered here; the
    // dialog shows only once the wait has lasted quietMs.
    QEventLoop loop;
    bool done = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        const std::optional<int> percent = poll();
        if (!percent) {
            done = true;
            loop.quit();
        } else {
            dialog.setValue(*percent);
        }
    });
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    timer.start(pollMs);
    // While nothing shows, the user's input waits, as it would behind the window-modal dialog:
    // no command may run inside the one that waits.
    if (quietMs > 0) {
        QTimer::singleShot(quietMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!done) {
        dialog.show();
        loop.exec();
    }
    return done && !dialog.wasCanceled();
}

} // namespace Veltrane
