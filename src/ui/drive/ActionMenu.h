// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QList>
#include <QString>

class QAction;

namespace Veltrane {

// The commands of the player's window, grouped as its right-click menu shows them. The player's
// window makes them; it lives here, below that window, so that the Drive window it hands them to
// can show the same commands in its menus.
struct ActionMenu {
    QString title;
    QList<QAction *> actions;
};

} // namespace Veltrane
