// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/player/LogFileChooser.h"

class QWidget;

namespace Veltrane {

class FileDialogBackend;

// Lets the user choose a log in the Open dialog, owned by the main window.
class OpenLogDialog final : public LogFileChooser {
public:
    OpenLogDialog(FileDialogBackend &backend, QWidget &owner);
    std::optional<QString> chooseLogFile(const QString &shownName) override;

private:
    FileDialogBackend &m_backend;
    QWidget &m_owner;
};

} // namespace Veltrane
