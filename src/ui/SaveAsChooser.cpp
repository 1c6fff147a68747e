// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/SaveAsChooser.h"

#include "dialogs/AskingWindow.h"
#include "dialogs/FileDialogBackend.h"
#include "log/player/MessageSink.h"
#include "log/player/ShownLog.h"

#include <QFileInfo>

namespace Veltrane {

std::optional<QString> SaveAsChooser::ask(const QString &title, const QString &nameFilter,
                                          const QString &suggested, const QString &suffix) const
{
    FileDialogRequest request;
    request.acceptMode = QFileDialog::AcceptSave;
    request.owner = askingWindow(&m_owner);
    request.title = title;
    request.nameFilters = {nameFilter};
    request.selectedNameFilter = 0;
    // The suggested path is split into the folder the dialog opens in and the name it proposes.
    request.directory = QFileInfo(suggested).absolutePath();
    request.fileName = QFileInfo(suggested).fileName();
    request.defaultSuffix = suffix;
    // The dialog itself asks before a file is replaced, so no second question is needed here.
    request.confirmOverwrite = true;
    const std::optional<FileDialogAnswer> answer = m_dialogs.run(request);
    // No answer, or an answer with no file, counts as a cancel.
    if (!answer || answer->selectedFiles.isEmpty()) {
        return std::nullopt;
    }
    // A path the shown log refuses is turned down with its reason shown, and gives no file, just
    // as a cancel does.
    if (const Result<> allowed = m_log.checkSaveTarget(answer->selectedFiles.constFirst());
        !allowed) {
        m_messages.showMessage(allowed.error());
        return std::nullopt;
    }
    return answer->selectedFiles.constFirst();
}

} // namespace Veltrane
