// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>

namespace Veltrane {

// Where the player's messages to the user go: a "Veltrane" message box in the program, a
// recorder in tests. showMessage returns once the user has dismissed the message.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString &text) = 0;
};

} // namespace Veltrane
