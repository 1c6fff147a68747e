// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Saves a snapshot of the window through the Snapshot button, in a process of its own so that a
// test can start it at any scale factor (Qt reads QT_SCALE_FACTOR once, at start-up) or under a
// file-size limit, set up as the program sets itself up. A failed save's message goes to
// standard error and the status is 1.
//   snapshot-probe OUTPUT.bmp [FILE_SIZE_LIMIT_BYTES]
#include "app/ProcessSetup.h"
#include "support/WindowRig.h"
#include "ui/Fonts.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

int main(int argc, char *argv[])
{
    Veltrane::ignoreFileSizeLimitSignal();
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: snapshot-probe OUTPUT.bmp [FILE_SIZE_LIMIT_BYTES]\n");
        return 2;
    }
#ifdef Q_OS_UNIX
    if (argc == 3) {
        const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
        const rlimit fileSize{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }
#endif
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
