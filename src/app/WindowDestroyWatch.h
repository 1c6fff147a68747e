// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

namespace Veltrane {

// Ends the program as a close does when another X client destroys the main window outright
// (xdotool windowclose, for one) instead of asking it to close: Qt would otherwise run on with
// no window, and a message box could later appear from nowhere.
class WindowDestroyWatch final : public QAbstractNativeEventFilter {
public:
    explicit WindowDestroyWatch(QWidget &window);
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> m_window;
    quint32 m_windowId = 0;
};

} // namespace Veltrane
