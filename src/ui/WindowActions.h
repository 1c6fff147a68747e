// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QCoreApplication>
#include <QKeyCombination>
#include <QList>
#include <QString>

#include <vector>

namespace Veltrane {

class Form11;

// The menus that group the actions, in the order they are shown: the right-click menu of the
// player's window and the menu bar of the Drive window.
enum class WindowMenu { File, Move, Find, Play, Tools };
QString windowMenuTitle(WindowMenu menu);

// One command that the window's keys run, in no menu: what the Keys dialog lists, the keys that
// run it and what it runs. The window binds its keys from this table alone.
struct WindowAction {
    // The QAction's object name.
    const char *name;
    // What it does, as the Keys dialog says it (untranslated; see text()).
    const char *what;
    QList<QKeyCombination> keys;
    void (*run)(Form11 &window);
    WindowMenu menu;

    QString text() const { return QCoreApplication::translate("Veltrane::WindowActions", what); }
};

// Every key of the window, in the order the Keys dialog lists them.
const std::vector<WindowAction> &windowActions();

// Inputs that are not keys of an action (the wheel, the focused button's keys), for the Keys
// dialog: what the user does and what it does.
struct OtherInput {
    const char *input;
    const char *what;
};
const std::vector<OtherInput> &otherInputs();

} // namespace Veltrane
