// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace Veltrane {

class FileDialogBackend;
class MessageSink;
class ShownLog;

// The Save As dialog for every file the windows write (an export, an imported log, a map, a
// picture of the Drive window), over the window's dialog backend.
class SaveAsChooser final {
public:
    SaveAsChooser(QWidget &owner, FileDialogBackend &dialogs, MessageSink &messages,
                  const ShownLog &log)
        : m_owner(owner), m_dialogs(dialogs), m_messages(messages), m_log(log)
    {
    }
    Q_DISABLE_COPY_MOVE(SaveAsChooser)

    // Asks with suggested (a path) first; the file chosen, or none after a cancel or for the log
    // in use, which is refused with a message: writing over it would lose it.
    std::optional<QString> ask(const QString &title, const QString &nameFilter,
                               const QString &suggested, const QString &suffix) const;

private:
    QWidget &m_owner;
    FileDialogBackend &m_dialogs;
    MessageSink &m_messages;
    const ShownLog &m_log;
};

} // namespace Veltrane
