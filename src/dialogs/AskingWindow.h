// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QApplication>
#include <QWidget>

namespace Veltrane {

// The window a dialog of owner's opens over: the one of owner's windows the user asked from
// (the Drive window, whose commands run the player's flows), so that the dialog stands over it
// and gives the focus back to it when it closes; owner itself otherwise.
inline QWidget *askingWindow(QWidget *owner)
{
    if (owner == nullptr) {
        return nullptr;
    }
    QWidget *const active = QApplication::activeWindow();
    QWidget *const top = owner->window();
    // Walked by hand: isAncestorOf() stops at a window's edge, and the Drive window is a
    // window of its own.
    for (QWidget *above = active; above != nullptr && active != top;
         above = above->parentWidget()) {
        if (above == top) {
            return active;
        }
    }
    return owner;
}

} // namespace Veltrane
