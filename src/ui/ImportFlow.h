// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/formats/LogImport.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QWidget;

namespace Veltrane {

class BackgroundProgress;
class FileDialogBackend;
class LogPlayer;
class MessageSink;
class SaveAsChooser;

// Bringing in another logger's log: the file to bring in, the Import dialog's mapping, the log
// to write, the work behind the window's progress, and the log then opened with its markers as
// marks.
class ImportFlow final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::ImportFlow)
public:
    ImportFlow(QWidget &owner, LogPlayer &player, FileDialogBackend &dialogs, MessageSink &messages,
               const SaveAsChooser &saveAs, BackgroundProgress &progress)
        : m_owner(owner), m_player(player), m_dialogs(dialogs), m_messages(messages),
          m_saveAs(saveAs), m_progress(progress)
    {
    }
    Q_DISABLE_COPY_MOVE(ImportFlow)

    // Asks for the file to bring in (Ctrl+Shift+O), then brings it in.
    void choose();
    // Brings source in, through the Import dialog; whenOpened runs once the log written is open.
    // It returns at once: the source is looked at on a worker, and the dialog opens after.
    void importLog(const QString &source, std::function<void()> whenOpened = {});
    // Brings source in as importLog() does, but hands the log written to whenWritten instead of
    // opening it: a reference to compare with, which the player does not show.
    void importWithout(const QString &source, std::function<void(const QString &)> whenWritten);

private:
    // Looks at source, then brings it in through the dialog; whenWritten takes the log written.
    void lookAndBringIn(const QString &source, std::function<void(const QString &)> whenWritten);
    void askAndBringIn(const QString &source, LogImport::Plan &plan,
                       std::function<void(const QString &)> whenWritten);

    QWidget &m_owner;
    LogPlayer &m_player;
    FileDialogBackend &m_dialogs;
    MessageSink &m_messages;
    const SaveAsChooser &m_saveAs;
    BackgroundProgress &m_progress;
};

} // namespace Veltrane
