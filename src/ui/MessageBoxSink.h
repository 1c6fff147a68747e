// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/player/MessageSink.h"

#include <QPointer>
#include <QWidget>

namespace Veltrane {

// Messages as modal "Veltrane" message boxes: no icon, one OK button.
class MessageBoxSink final : public MessageSink {
public:
    static QString title() { return QStringLiteral("Veltrane"); }

    void setOwner(QWidget *owner) { m_owner = owner; }
    void showMessage(const QString &text) override;

private:
    QPointer<QWidget> m_owner;
    // The owner has been on the screen: from then on a message never waits for it.
    bool m_ownerSeen = false;
};

} // namespace Veltrane
