// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "support/RecordingMessages.h"
#include "support/ScriptedDialogs.h"
#include "ui/Form11.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

// The window with its messages recorded and its dialogs scripted.
struct WindowRig {
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    Veltrane::Form11 window{messages, dialogs};

    template <typename T = QWidget> T *control(const char *name) const
    {
        auto *widget = window.findChild<T *>(QLatin1String(name));
        if (widget == nullptr) {
            qFatal("no control %s", name);
        }
        return widget;
    }

    void click(const char *name) { control<QPushButton>(name)->click(); }

    // Load File with path chosen in the Open dialog.
    void load(const QString &path)
    {
        dialogs.confirm(path);
        click("Command10");
    }

    void show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            qFatal("the window did not show");
        }
    }

    // Shown and made the active window, as a user's click on it makes it: keys go to it.
    [[nodiscard]] bool showActive()
    {
        show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};
