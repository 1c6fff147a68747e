// SPDX-License-Identifier: MIT
#include "DisplayCheck.h"
#include "Fonts.h"
#include "Form11.h"
#include "MessageBoxSink.h"
#include "QtFileDialogBackend.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const QString advice = Veltrane::missingDisplayAdvice(); !advice.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(advice));
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(Veltrane::Form11::caption());
    QApplication::setApplicationVersion(QStringLiteral("1.00"));
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    Veltrane::installFontSubstitutions();

    Veltrane::MessageBoxSink messages;
    Veltrane::QtFileDialogBackend dialogs;
    Veltrane::Form11 window(messages, dialogs);
    messages.setOwner(&window);
    window.show();
    return QApplication::exec();
}
