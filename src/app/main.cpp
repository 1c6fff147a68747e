// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLine.h"
#include "app/CommandLineChart.h"
#include "app/CommandLineCorrect.h"
#include "app/CommandLineExport.h"
#include "app/CommandLineImport.h"
#include "app/CommandLineSnapshot.h"
#include "app/CommandLineStats.h"
#include "app/CommandLineTable.h"
#include "app/DisplayCheck.h"
#include "app/ProcessSetup.h"
#include "app/StartUpLog.h"
#include "app/WindowDestroyWatch.h"
#include "dialogs/QtFileDialogBackend.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"
#include "ui/MessageBoxSink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cstdio>

namespace {

// What the command line asked, for a report of a start that went wrong.
Q_LOGGING_CATEGORY(lcCommandLine, "veltrane.cli", QtWarningMsg)

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        // File names are bytes; decode them as the file system does, so that every name opens.
        arguments.append(QFile::decodeName(argv[i]));
    }
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    const Veltrane::CommandLineRequest parsed = Veltrane::parseCommandLine(
        argumentsOf(argc, argv), QDir::currentPath(), QStringLiteral(VELTRANE_VERSION));
    // Each action but the window's ends the program here.
    if (const auto *shown = std::get_if<Veltrane::ShowTextRequest>(&parsed)) {
        std::fputs(qPrintable(shown->text), stdout);
        return 0;
    }
    if (const auto *failed = std::get_if<Veltrane::FailedRequest>(&parsed)) {
        std::fprintf(stderr, "%s\n", qPrintable(failed->text));
        return failed->status;
    }
    // Without a window, so without a display: from a terminal, a script or ssh.
    if (const auto *request = std::get_if<Veltrane::ExportRequest>(&parsed)) {
        return Veltrane::runCommandLineExport(*request);
    }
    if (const auto *request = std::get_if<Veltrane::SnapshotRequest>(&parsed)) {
        return Veltrane::runCommandLineSnapshot(argc, argv, *request);
    }
    if (const auto *request = std::get_if<Veltrane::ImportRequest>(&parsed)) {
        return Veltrane::runCommandLineImport(*request);
    }
    if (const auto *request = std::get_if<Veltrane::ChartRequest>(&parsed)) {
        return Veltrane::runCommandLineChart(argc, argv, *request);
    }
    if (const auto *request = std::get_if<Veltrane::TableRequest>(&parsed)) {
        return Veltrane::runCommandLineTable(argc, argv, *request);
    }
    if (const auto *request = std::get_if<Veltrane::CorrectRequest>(&parsed)) {
        return Veltrane::runCommandLineCorrect(*request);
    }
    if (const auto *request = std::get_if<Veltrane::StatsRequest>(&parsed)) {
        return Veltrane::runCommandLineStats(*request);
    }
    const auto &request = std::get<Veltrane::RunRequest>(parsed);
    qCDebug(lcCommandLine) << "log" << request.logPath << "goto" << request.goTo << "find"
                           << request.find;
    if (const Veltrane::Result<> display = Veltrane::findDisplay(); !display) {
        std::fprintf(stderr, "%s\n", qPrintable(display.error()));
        return 2;
    }

    Veltrane::ignoreFileSizeLimitSignal();
    const Veltrane::UserSettingsGuard settingsGuard;
    QApplication application(argc, argv);
    QApplication::setApplicationName(Veltrane::Form11::caption());
    QApplication::setApplicationVersion(QStringLiteral(VELTRANE_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    // Ties the window to the installed desktop entry: its icon, and its app id on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELTRANE_APP_ID));
    Veltrane::installFontSubstitutions();

    Veltrane::MessageBoxSink messages;
    Veltrane::QtFileDialogBackend dialogs;
    Veltrane::Form11 window(messages, dialogs);
    messages.setOwner(&window);
    window.show();
    Veltrane::WindowDestroyWatch destroyWatch(window);
    QApplication::instance()->installNativeEventFilter(&destroyWatch);
    window.player().setPace(request.pace);
    window.player().setLoggedTiming(request.loggedTiming);
    window.player().setFollowing(request.follow);
    // After show(), so that a failure's message box stands over the window; the first record is
    // in place before the window's first paint.
    Veltrane::openStartUpLog(window, request);
    return QApplication::exec();
}
