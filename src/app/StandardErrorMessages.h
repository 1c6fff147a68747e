// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/player/MessageSink.h"

#include <functional>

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

// A progress line ("veltrane-log-player: 42%") on standard error while it is a terminal, wiped
// when the work ends; nothing where standard error is a file or a pipe.
class TerminalProgress final {
public:
    TerminalProgress();
    ~TerminalProgress();
    Q_DISABLE_COPY_MOVE(TerminalProgress)
    // The callback the work reports to; it never cancels.
    std::function<bool(int percent)> callback() const;

private:
    bool m_shown;
};

} // namespace Veltrane
