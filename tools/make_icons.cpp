// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Writes the program's icon into a hicolor icon theme folder:
//   make-icons APP_ID OUTPUT_FOLDER
// giving OUTPUT_FOLDER/hicolor/NxN/apps/APP_ID.png and
// OUTPUT_FOLDER/hicolor/scalable/apps/APP_ID.svg.
#include "AppIcon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>

#include <cstdio>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // mkpath's result is not checked; if the folder cannot be made, open() below fails instead.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Success needs the file to open, every byte to be written and the flush to succeed.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    // arguments() includes the program name, so APP_ID and OUTPUT_FOLDER make three entries.
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: make-icons APP_ID OUTPUT_FOLDER\n");
        // Exit code 2 means bad usage; 1 means a file could not be written.
        return 2;
    }
    const QString &id = arguments.at(1);
    const QString theme = arguments.at(2) + QStringLiteral("/hicolor");
    for (const int size : Veltrane::AppIcon::PixelSizes) {
        // %2 appears twice and takes the same value both times, so size 48 gives "48x48".
        const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(theme).arg(size).arg(id);
        QDir().mkpath(QFileInfo(path).path());
        // Stops at the first PNG that cannot be saved, leaving the sizes before it on disk.
        if (!Veltrane::AppIcon::render(size).save(path, "PNG")) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString svgPath = QStringLiteral("%1/scalable/apps/%2.svg").arg(theme, id);
    if (!writeFile(svgPath, Veltrane::AppIcon::svg())) {
        std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    return 0;
}
