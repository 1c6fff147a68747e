// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "dialogs/QtFileDialogBackend.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLoggingCategory>

namespace Veltrane {
namespace {

// The file dialogs asked and what the user answered, for a report of a dialog that went wrong.
Q_LOGGING_CATEGORY(lcDialogs, "veltrane.dialogs", QtWarningMsg)

} // namespace

std::optional<FileDialogAnswer> QtFileDialogBackend::run(const FileDialogRequest &request)
{
    QFileDialog dialog(request.owner);
    // Qt's own widget dialog, not the platform's, so that dialog.layout() exists and the read-only
    // box can be added to it below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.acceptMode);
    dialog.setFileMode(request.fileMode);
    // The option is the inverse of the request's flag: it turns the question off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setWindowTitle(request.title);
    if (!request.nameFilters.isEmpty()) {
        dialog.setNameFilters(request.nameFilters);
        // An index outside nameFilters is ignored, and the dialog keeps its own first filter.
        if (request.selectedNameFilter >= 0 &&
            request.selectedNameFilter < request.nameFilters.size()) {
            dialog.selectNameFilter(request.nameFilters.at(request.selectedNameFilter));
        }
    }
    if (!request.directory.isEmpty()) {
        dialog.setDirectory(request.directory);
    }
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    // An empty suffix adds nothing to a bare name.
    dialog.setDefaultSuffix(request.defaultSuffix);

    QCheckBox *readOnlyBox = nullptr;
    if (request.readOnly) {
        // Made only when the request asks for the box; the dialog owns it and deletes it with
        // itself.
        readOnlyBox = new QCheckBox(readOnlyBoxText(), &dialog);
        readOnlyBox->setObjectName(QStringLiteral("readOnlyBox"));
        readOnlyBox->setChecked(*request.readOnly);
        // Placed on a new row under everything else, across all columns; a layout that is not a
        // grid leaves the box unplaced.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }

    qCDebug(lcDialogs) << "file dialog" << request.title << "in" << dialog.directory().path();
    // A dialog accepted with no file selected counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        qCDebug(lcDialogs) << "file dialog" << request.title << "cancelled";
        return std::nullopt;
    }
    qCDebug(lcDialogs) << "file dialog" << request.title << "chose" << dialog.selectedFiles();
    // indexOf gives -1 when the chosen filter is not among the request's (none were given), and
    // readOnly is false when no box was shown.
    return FileDialogAnswer{dialog.selectedFiles(),
                            request.nameFilters.indexOf(dialog.selectedNameFilter()),
                            readOnlyBox != nullptr && readOnlyBox->isChecked()};
}

} // namespace Veltrane
