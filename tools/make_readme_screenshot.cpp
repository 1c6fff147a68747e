// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Shows the window with a sample log at a busy moment of the drive and saves its picture as PNG.
// Usage: make-readme-screenshot LOG OUTPUT.png
#include "dialogs/QtFileDialogBackend.h"
#include "log/player/MessageSink.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"

#include <QApplication>
#include <QImage>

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
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: make-readme-screenshot LOG OUTPUT.png\n");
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
    return window.grab().toImage().save(arguments.at(2), "PNG") ? 0 : 1;
}
