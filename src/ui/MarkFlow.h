// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/MarkBook.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QWidget;

namespace Veltrane {

class LogPlayer;
class MessageSink;

// Marks, from the window's M, N, Shift+N and Ctrl+M: a mark on the record shown, the next or
// previous one, the Marks dialog, and what the date/time line says of them.
class MarkFlow final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::MarkFlow)
public:
    // Where the window says what a key did ("Marked record 1,234").
    using Said = std::function<void(const QString &text)>;

    MarkFlow(QWidget &window, LogPlayer &player, MarkBook &marks, MessageSink &messages, Said said)
        : m_window(window), m_player(player), m_marks(marks), m_messages(messages),
          m_said(std::move(said))
    {
    }
    Q_DISABLE_COPY_MOVE(MarkFlow)

    void toggle();
    // The next or the previous mark; with none that way, a beep.
    void goTo(bool forward);
    // The Marks dialog, one at a time, with the marks checked against the log as it is now.
    void show();
    // What the date/time line's tooltip says of the record shown.
    QString markText(qint64 shown) const;
    // The date lines of records of the log in use, as the marks are checked against them.
    MarkBook::DateLinesOf dateLinesOfLog();
    void reportNotKept(const QString &reason);

private:
    QWidget &m_window;
    LogPlayer &m_player;
    MarkBook &m_marks;
    MessageSink &m_messages;
    Said m_said;
};

} // namespace Veltrane
