// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/MessageBoxSink.h"

#include "dialogs/AskingWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QWindow>

namespace Veltrane {
namespace {

// A message raised while the window is still on its way to the screen (a log on the command line
// that cannot be opened) waits for it, so that the box stands over the window, not wherever the
// window manager puts a box without one; a window that never shows is not waited for long.
// True once the window is on the screen.
bool waitForOwnerOnScreen(QWidget *owner)
{
    if (owner == nullptr || !owner->isVisible() || owner->windowHandle() == nullptr) {
        return false;
    }
    const QDeadlineTimer deadline(2000);
    while (!owner->windowHandle()->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return owner->windowHandle()->isExposed();
}

} // namespace

void MessageBoxSink::showMessage(const QString &text)
{
    if (!m_ownerSeen) {
        m_ownerSeen = waitForOwnerOnScreen(m_owner.data());
    }
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok,
                    askingWindow(m_owner.data()));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace Veltrane
