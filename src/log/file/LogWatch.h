// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QObject>
#include <QString>

namespace Veltrane {

// Tells when a log may have been written, so that a player waiting at the end of a log it follows
// looks again then, and not on a timer of its own.
class LogWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Watches path instead of whatever was watched before.
    virtual void watch(const QString &path) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void changed();
};

} // namespace Veltrane
