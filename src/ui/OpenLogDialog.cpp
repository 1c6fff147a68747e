#include "OpenLogDialog.h"

#include "mCommonDialog.h"

#include <QWidget>

namespace Veltrane {

OpenLogDialog::OpenLogDialog(FileDialogBackend &backend, QWidget &owner)
    : m_backend(backend), m_owner(owner)
{
}

bool OpenLogDialog::chooseLogFile(QString &fileName)
{
    mCommonDialog::OpenDialogArguments arguments;
    arguments.FileName = fileName;
    arguments.FileTitle = std::nullopt;
    arguments.FileMustExist = true;
    arguments.MultiSelect = false;
    arguments.ReadOnly = false;
    arguments.HideReadOnly = false;
    arguments.Filter = filter();
    arguments.FilterIndex = 1;
    arguments.DefaultExt = QStringLiteral(".log");
    arguments.OwnerWindow = static_cast<qintptr>(m_owner.winId());
    arguments.Flags = 0;
    const bool chosen = mCommonDialog::ShowOpenDialog(m_backend, arguments);
    fileName = arguments.FileName;
    return chosen;
}

} // namespace Veltrane
