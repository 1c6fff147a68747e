// SPDX-License-Identifier: MIT
#include "ui/OpenLogDialog.h"

#include "dialogs/DialogUses.h"

#include <QWidget>

namespace Veltrane {

OpenLogDialog::OpenLogDialog(FileDialogBackend &backend, QWidget &owner)
    : m_backend(backend), m_owner(owner)
{
}

bool OpenLogDialog::chooseLogFile(QString &fileName)
{
    auto arguments = DialogUses::openLog(fileName, static_cast<qintptr>(m_owner.winId()));
    const bool chosen = mCommonDialog::ShowOpenDialog(m_backend, arguments);
    fileName = arguments.FileName;
    return chosen;
}

} // namespace Veltrane
