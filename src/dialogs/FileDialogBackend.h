// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <optional>

namespace Veltrane {

// What a file dialog is asked to show, in Qt's terms.
struct FileDialogRequest {
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QWidget *owner = nullptr;
    QString title;
    QStringList nameFilters;
    qsizetype selectedNameFilter = -1; // into nameFilters; -1 for none
    QString directory;                 // empty for the dialog's own choice
    QString fileName;                  // the name shown first
    QString defaultSuffix;             // given to a bare name, without its period
    bool confirmOverwrite = false;
    // The "Open as read-only" box: whether it starts ticked, or nullopt when it is not shown.
    std::optional<bool> readOnly;
};

// What the user confirmed.
struct FileDialogAnswer {
    QStringList selectedFiles;
    qsizetype selectedNameFilter = -1; // into the request's nameFilters; -1 for none
    bool readOnly = false;             // the read-only box was ticked
};

// Shows a file dialog modally.
class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    // The user's choice, or nullopt when the dialog was cancelled.
    virtual std::optional<FileDialogAnswer> run(const FileDialogRequest &request) = 0;
};

} // namespace Veltrane
