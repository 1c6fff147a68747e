// SPDX-License-Identifier: MIT
#include "ui/ProgressIndexWait.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

namespace Veltrane {

bool ProgressIndexWait::wait(const QString &fileName,
                             const std::function<std::optional<int>()> &poll)
{
    QProgressDialog dialog(
        QCoreApplication::translate("Veltrane::ProgressIndexWait", "Indexing %1").arg(fileName),
        QCoreApplication::translate("Veltrane::ProgressIndexWait", "Cancel"), 0, 100, m_owner);
    dialog.setObjectName(QStringLiteral("IndexingProgress"));
    dialog.setWindowTitle(QStringLiteral("Veltrane"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    // Neither closing nor resetting at 100 percent: only the poll's empty answer or Cancel ends
    // the wait.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    bool done = false;
    QTimer timer;
    // Every 20 ms the poll gives a percent for the bar, or nothing once indexing is over; then
    // done is set and accept ends exec.
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        const std::optional<int> percent = poll();
        if (!percent) {
            done = true;
            dialog.accept();
        } else {
            dialog.setValue(*percent);
        }
    });
    timer.start(20);
    dialog.exec();
    // True only if the poll reported the end and the user did not cancel; a Cancel ends exec with
    // done still false.
    return done && !dialog.wasCanceled();
}

} // namespace Veltrane
