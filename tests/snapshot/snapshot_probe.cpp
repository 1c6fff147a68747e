// SPDX-License-Identifier: MIT
// Saves a snapshot of the window through the Snapshot button, in a process of its own so that a
// test can start it at any scale factor (Qt reads QT_SCALE_FACTOR once, at start-up).
//   snapshot-probe OUTPUT.bmp
#include "Fonts.h"
#include "WindowRig.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: snapshot-probe OUTPUT.bmp\n");
        return 2;
    }
    Veltrane::installFontSubstitutions();
    WindowRig rig;
    rig.show();
    rig.dialogs.confirm(QString::fromLocal8Bit(argv[1]));
    rig.click("Command8");
    for (const QString &message : rig.messages.take()) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    return 0;
}
