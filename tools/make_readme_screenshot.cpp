// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Shows the window with a sample log at a busy moment of the drive and saves its picture as PNG;
// with a second picture's name, the Drive window's too, and with two more its Table and its
// Scatter pages.
// Usage: make-readme-screenshot LOG OUTPUT.png [DRIVE.png [TABLE.png SCATTER.png]]
#include "dialogs/QtFileDialogBackend.h"
#include "log/player/MessageSink.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"
#include "ui/drive/DriveWindow.h"
#include "ui/drive/RecordFilterBar.h"

#include <QApplication>
#include <QImage>
#include <QTabWidget>

#include <cstdio>

namespace {

class PrintedMessages final : public Veltrane::MessageSink {
public:
    void showMessage(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 4 && arguments.size() != 6) {
        std::fprintf(stderr, "usage: make-readme-screenshot LOG OUTPUT.png [DRIVE.png [TABLE.png "
                             "SCATTER.png]]\n");
        return 2;
    }
    Veltrane::installFontSubstitutions();
    PrintedMessages messages;
    Veltrane::QtFileDialogBackend dialogs;
    Veltrane::Form11 window(messages, dialogs);
    window.player().openChosenLog(arguments.at(1));
    for (int step = 0; step < 900; ++step) {
        window.player().readNext();
    }
    window.show();
    QApplication::processEvents();
    if (!window.grab().toImage().save(arguments.at(2), "PNG")) {
        return 1;
    }
    if (arguments.size() >= 4) {
        window.rememberFind(QStringLiteral("A/F < 130"));
        window.showDriveWindow();
        Veltrane::DriveWindow &drive = *window.driveWindow();
        drive.resize(1200, 720);
        drive.finishDrawing();
        QApplication::processEvents();
        if (!drive.grab().toImage().save(arguments.at(3), "PNG")) {
            return 1;
        }
        for (int page = 1; page < arguments.size() - 3; ++page) {
            drive.pages().setCurrentIndex(page);
            drive.recordFilter().finishReading();
            QApplication::processEvents();
            if (!drive.grab().toImage().save(arguments.at(3 + page), "PNG")) {
                return 1;
            }
        }
    }
    return 0;
}
