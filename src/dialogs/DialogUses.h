// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "dialogs/mCommonDialog.h"

// The two dialogs this program shows, with the arguments it always passes.
namespace Veltrane::DialogUses {

inline QString logFilter()
{
    return QStringLiteral("LOG Files (*.LOG)|*.log");
}

inline QString snapshotFilter()
{
    return QStringLiteral("BMP Files (*.bmp)|*.bmp");
}

// Choosing a log: the file must exist and the read-only box is shown. fileName is the name the
// dialog shows first; owner is the window the dialog is modal to.
mCommonDialog::OpenDialogArguments openLog(const QString &fileName, QWidget *owner);

// Naming a snapshot: an empty first name, the overwrite question, ".bmp" for a bare name.
mCommonDialog::SaveDialogArguments saveSnapshot(QWidget *owner);

} // namespace Veltrane::DialogUses
