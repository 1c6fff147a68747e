// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/WindowDestroyWatch.h"

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define VELTRANE_HAVE_XCB 1
#endif

namespace Veltrane {

WindowDestroyWatch::WindowDestroyWatch(QWidget &window)
    : m_window(&window), m_windowId(static_cast<quint32>(window.winId()))
{
}

bool WindowDestroyWatch::nativeEventFilter(const QByteArray &eventType, void *message,
                                           qintptr * /*result*/)
{
#ifdef VELTRANE_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || m_window.isNull()) {
        return false;
    }
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) {
        return false;
    }
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    if (destroyed->window == m_windowId) {
        // Closed after the event is handled, as File > Exit would close it.
        QMetaObject::invokeMethod(m_window.data(), &QWidget::close, Qt::QueuedConnection);
    }
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}

} // namespace Veltrane
