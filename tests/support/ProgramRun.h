// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The program as a user runs it from a shell on a machine without a display, run to its end.
struct ProgramRun {
    bool finished = false;
    bool normalExit = false;
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// This environment without a display: no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM.
inline QProcessEnvironment environmentWithoutADisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(name));
    }
    return environment;
}

// Runs program with arguments in workingDirectory (this one when empty), without a display, and
// waits for its end; a minute is plenty even under a sanitizer.
inline ProgramRun runProgram(const QString &program, const QStringList &arguments,
                             const QString &workingDirectory = {})
{
    QProcess process;
    process.setProcessEnvironment(environmentWithoutADisplay());
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    process.start(program, arguments);
    ProgramRun run;
    run.finished = process.waitForFinished(60000);
    run.normalExit = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    return run;
}
