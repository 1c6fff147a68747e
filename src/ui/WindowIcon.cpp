// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/WindowIcon.h"

#include <QDirIterator>
#include <QIcon>

namespace Veltrane {

QIcon applicationIcon()
{
    // The installed theme icon's own files, built into the program, so the window and the
    // application menu show the same picture.
    QIcon icon;
    QDirIterator files(QStringLiteral(":/icons/hicolor"), {QStringLiteral(VELTRANE_APP_ID ".png")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        icon.addFile(files.next());
    }
    return icon;
}

} // namespace Veltrane
