// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/DriveComparison.h"

#include <QtGlobal>

#include <optional>
#include <utility>

class QWidget;

namespace Veltrane {

class LogPlayer;
class MessageSink;

// Statistics, from the window's Ctrl+I: the Statistics dialog over a span, made again each time,
// since the span or the log may have changed since; a double-click on a first record goes there.
class StatisticsFlow final {
public:
    StatisticsFlow(QWidget &window, LogPlayer &player, MessageSink &messages)
        : m_window(window), m_player(player), m_messages(messages)
    {
    }
    Q_DISABLE_COPY_MOVE(StatisticsFlow)

    // Over span (records first to last), or the whole log without one; spanInChart says the
    // span is the one selected in the Drive window.
    // With a reference, the figures of its records lined up with the span stand beside.
    void show(std::optional<std::pair<qint64, qint64>> span, bool spanInChart,
              std::optional<ReferenceSpan> reference = std::nullopt);

private:
    QWidget &m_window;
    LogPlayer &m_player;
    MessageSink &m_messages;
};

} // namespace Veltrane
