// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/OpenLogDialog.h"

#include "dialogs/DialogUses.h"

#include <QWidget>

namespace Veltrane {

OpenLogDialog::OpenLogDialog(FileDialogBackend &backend, QWidget &owner)
    : m_backend(backend), m_owner(owner)
{
}

// The request carries shownName and the owner window; a false return from the dialog means no file
// was chosen, otherwise the choice is read back from the same arguments.
std::optional<QString> OpenLogDialog::chooseLogFile(const QString &shownName)
{
    auto arguments = DialogUses::openLog(shownName, &m_owner);
    if (!mCommonDialog::ShowOpenDialog(m_backend, arguments)) {
        return std::nullopt;
    }
    return arguments.FileName;
}

} // namespace Veltrane
