// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "AppIcon.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace Veltrane::AppIcon {
namespace {

struct Shape {
    QRectF rect;
    Qt::GlobalColor color;
};

// Only colours of the classic sixteen-colour palette, as the window's icon has always had: a grey
// frame, a black face and three bars of different heights, blue like the window's gauges.
constexpr std::array kDrawing = {
    Shape{{0, 0, 16, 16}, Qt::darkGray}, Shape{{1, 1, 14, 14}, Qt::black},
    Shape{{2.5, 7, 3, 7}, Qt::blue},     Shape{{6.5, 3, 3, 11}, Qt::blue},
    Shape{{10.5, 9, 3, 5}, Qt::cyan},
};
constexpr double kGrid = 16.0;

} // namespace

QImage render(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.scale(size / kGrid, size / kGrid);
    for (const Shape &shape : kDrawing) {
        painter.fillRect(shape.rect, shape.color);
    }
    painter.end();
    return image;
}

QByteArray svg()
{
    QByteArray text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                      "viewBox=\"0 0 16 16\">\n";
    for (const Shape &shape : kDrawing) {
        text +=
            QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                .arg(shape.rect.x())
                .arg(shape.rect.y())
                .arg(shape.rect.width())
                .arg(shape.rect.height())
                .arg(QColor(shape.color).name())
                .toUtf8();
    }
    text += "</svg>\n";
    return text;
}

} // namespace Veltrane::AppIcon
