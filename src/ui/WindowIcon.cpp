// SPDX-License-Identifier: MIT
#include "WindowIcon.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace Veltrane {
namespace {

QPixmap iconImage(int size)
{
    // Only colours of the classic sixteen-colour palette, as the window's icon has always had.
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.scale(size / 16.0, size / 16.0);
    painter.fillRect(QRectF(0, 0, 16, 16), Qt::darkGray);
    painter.fillRect(QRectF(1, 1, 14, 14), Qt::black);
    // Three bars of different heights, blue like the window's gauges.
    painter.fillRect(QRectF(2.5, 7, 3, 7), Qt::blue);
    painter.fillRect(QRectF(6.5, 3, 3, 11), Qt::blue);
    painter.fillRect(QRectF(10.5, 9, 3, 5), Qt::cyan);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QIcon applicationIcon()
{
    QIcon icon;
    icon.addPixmap(iconImage(16));
    icon.addPixmap(iconImage(32));
    return icon;
}

} // namespace Veltrane
