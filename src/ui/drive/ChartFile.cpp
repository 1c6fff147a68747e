// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/ChartFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>

namespace Veltrane {

// Compares the suffix lower-cased, so "Run.PNG" gives Png, while "run.jpg" or a name with no
// suffix gives none.
std::optional<ChartFormat> chartFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        return ChartFormat::Png;
    }
    if (suffix == QLatin1String("svg")) {
        return ChartFormat::Svg;
    }
    return std::nullopt;
}

Result<ChartFormat> savedFormatOf(const QString &path)
{
    const std::optional<ChartFormat> format = chartFormatOf(path);
    if (!format) {
        // Only the file name is quoted, not the whole path, and the kind is NotWritten like any
        // other failure to save.
        return Failure{
            QCoreApplication::translate("Veltrane::ChartFile",
                                        "A picture is saved as .png or .svg, not as \"%1\".")
                .arg(QFileInfo(path).fileName()),
            FailureKind::NotWritten};
    }
    return *format;
}

Result<QByteArray> paintedBytes(const std::function<void(QPainter &)> &paint, QSize size,
                                ChartFormat format)
{
    // The buffer writes into bytes, so the whole picture is built in memory and no file is touched
    // here.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == ChartFormat::Png) {
        QImage image(size, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            paint(painter);
        }
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) {
            return Failure{writer.errorString()};
        }
    } else {
        // The SVG text is written into the buffer as the painter draws, and it is finished when
        // the painter is destroyed at the end of this branch, before bytes is returned.
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        // A view box equal to the size makes one painted unit one SVG unit, matching the PNG's
        // pixels.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(QStringLiteral("Veltrane Log Player chart"));
        QPainter painter(&generator);
        paint(painter);
    }
    return bytes;
}

Result<> saveChart(const ChartPicture &picture, QSize size, const QString &path,
                   TargetNaming naming)
{
    // A chart is saved as one more painting, so it goes through the same name check, drawing and
    // whole write as savePainting.
    return savePainting([&](QPainter &painter) { paintChart(painter, size, picture); }, size, path,
                        naming);
}

Result<> savePainting(const std::function<void(QPainter &)> &paint, QSize size, const QString &path,
                      TargetNaming naming)
{
    // The name is checked before anything is drawn, and the drawing is done before the target is
    // opened, so a bad suffix or a failed painting leaves no file opened.
    const Result<ChartFormat> format = savedFormatOf(path);
    if (!format) {
        return format.failure();
    }
    // Drawn into memory first, so that the file sees one write whose failure says why.
    const Result<QByteArray> bytes = paintedBytes(paint, size, *format);
    if (!bytes) {
        return bytes.failure();
    }
    auto target = TargetFile::open(path, naming);
    if (!target) {
        return target.failure();
    }
    return (*target)->writeWhole(*bytes);
}

} // namespace Veltrane
