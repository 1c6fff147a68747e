// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/player/MessageSink.h"

#include <QStringList>

#include <functional>

// Keeps the messages a test provokes, in order, instead of showing them.
class RecordingMessages final : public Veltrane::MessageSink {
public:
    void showMessage(const QString &text) override
    {
        messages.append(text);
        if (onMessage) {
            onMessage(text);
        }
    }

    // The messages so far, forgotten once taken.
    QStringList take() { return std::exchange(messages, {}); }

    QStringList messages;
    // Runs while the message would be open, to look at the state at that moment.
    std::function<void(const QString &)> onMessage;
};
