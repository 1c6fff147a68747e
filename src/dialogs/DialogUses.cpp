// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "dialogs/DialogUses.h"

namespace Veltrane::DialogUses {

mCommonDialog::OpenDialogArguments openLog(const QString &fileName, QWidget *owner)
{
    mCommonDialog::OpenDialogArguments arguments;
    arguments.FileName = fileName;
    arguments.FileTitle = std::nullopt;
    arguments.FileMustExist = true;
    arguments.MultiSelect = false;
    // With ReadOnly and HideReadOnly both false, the read-only box is shown and starts unticked.
    arguments.ReadOnly = false;
    arguments.HideReadOnly = false;
    arguments.Filter = logFilter();
    arguments.FilterIndex = 1;
    arguments.InitialDir = std::nullopt;
    arguments.DialogTitle = std::nullopt;
    arguments.DefaultExt = QStringLiteral(".log");
    arguments.OwnerWindow = owner;
    arguments.Flags = 0;
    return arguments;
}

// The empty FileName opens the dialog with no name filled in, and OverwritePrompt asks before an
// existing file is replaced.
mCommonDialog::SaveDialogArguments saveSnapshot(QWidget *owner)
{
    mCommonDialog::SaveDialogArguments arguments;
    arguments.FileName = QString();
    arguments.FileTitle = std::nullopt;
    arguments.OverwritePrompt = true;
    arguments.Filter = snapshotFilter();
    arguments.FilterIndex = 1;
    arguments.InitialDir = std::nullopt;
    arguments.DialogTitle = std::nullopt;
    // A name typed without an extension gets ".bmp", matching the single filter.
    arguments.DefaultExt = QStringLiteral(".bmp");
    arguments.OwnerWindow = owner;
    arguments.Flags = 0;
    return arguments;
}

} // namespace Veltrane::DialogUses
