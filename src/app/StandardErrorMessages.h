// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/MessageSink.h"

namespace Veltrane {

// The player's messages, written to standard error as "veltrane-log-player: LOG: message" for a
// run without a window; told() says whether any came.
class StandardErrorMessages final : public MessageSink {
public:
    explicit StandardErrorMessages(QString logPath) : m_logPath(std::move(logPath)) {}
    void showMessage(const QString &text) override;
    bool told() const { return m_told; }

private:
    QString m_logPath;
    bool m_told = false;
};

// Whether standard error is a terminal, where a progress line may be drawn.
bool standardErrorIsTerminal();

} // namespace Veltrane
