// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Writes the sample logs of examples/ into the folder given on the command line.
#include "SampleLogs.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // An option such as --help is not a folder to fill.
    if (arguments.size() != 2 || arguments.at(1).startsWith(u'-')) {
        std::fprintf(stderr, "usage: make-sample-logs FOLDER\n");
        return 2;
    }
    QDir().mkpath(arguments.at(1));
    const QString error = Veltrane::SampleLogs::writeAll(arguments.at(1));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "make-sample-logs: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
