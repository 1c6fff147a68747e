// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/ColourLegend.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

namespace Veltrane {

namespace {

// The bar's size in pixels; paintColourLegend and ColourLegend::sizeHint both use it, so the
// widget is as wide as the drawing.
constexpr int BarWidth = 180;
constexpr int BarHeight = 10;

QString legendValue(double value)
{
    // The C locale with 6 significant digits writes the scale's ends the same for every user, e.g.
    // 0.1234567 as "0.123457"; counts instead use the user's locale.
    return QLocale::c().toString(value, 'g', 6);
}

} // namespace

void paintColourLegend(QPainter &painter, const QRectF &rect, const ColourLegendContent &content)
{
    // With neither a scale nor a count above zero there is nothing to show, and nothing is drawn.
    if (!content.scale && content.mostCount <= 0) {
        return;
    }
    painter.save();
    const QFontMetrics metrics(painter.font());
    // The title takes its text width plus 10 pixels of gap, and the bar starts right after it.
    const double titleWidth = metrics.horizontalAdvance(content.title) + 10;
    painter.setPen(Qt::black);
    painter.drawText(QRectF(rect.left(), rect.top(), titleWidth, BarHeight + 2),
                     Qt::AlignLeft | Qt::AlignVCenter, content.title);
    const QRectF bar(rect.left() + titleWidth, rect.top() + 1, BarWidth, BarHeight);
    // One vertical line per pixel column, its share running from 0 at x = 0 to 1 at x = 179, so
    // both ends of the colour range are drawn.
    for (int x = 0; x < BarWidth; ++x) {
        const double share = double(x) / (BarWidth - 1);
        painter.setPen(content.scale ? shareColour(share) : countColour(share));
        painter.drawLine(QLineF(bar.left() + x, bar.top(), bar.left() + x, bar.bottom()));
    }
    painter.setPen(QColor(150, 150, 150));
    painter.drawRect(bar);
    painter.setPen(QColor(60, 60, 60));
    const double textTop = bar.bottom() + 2;
    const auto label = [&](double x, const QString &text, Qt::Alignment align) {
        const double width = metrics.horizontalAdvance(text) + 2;
        // Left-aligned text starts at x, right-aligned text ends at x, and centred text straddles
        // x; the 2 extra pixels keep the text from being clipped.
        const double left = align == Qt::AlignLeft    ? x
                            : align == Qt::AlignRight ? x - width
                                                      : x - width / 2;
        painter.drawText(QRectF(left, textTop, width, metrics.height()), align, text);
    };
    if (content.scale) {
        label(bar.left(), legendValue(content.scale->low()), Qt::AlignLeft);
        label(bar.center().x(), legendValue(content.scale->centre), Qt::AlignHCenter);
        label(bar.right(), legendValue(content.scale->high()), Qt::AlignRight);
    } else {
        label(bar.left(), QStringLiteral("0"), Qt::AlignLeft);
        // Counts are labelled only at the ends, from 0 to the most, since they have no centre.
        label(bar.right(), QLocale().toString(content.mostCount), Qt::AlignRight);
    }
    painter.restore();
}

ColourLegend::ColourLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colourLegend"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ColourLegend::setContent(ColourLegendContent content)
{
    m_content = std::move(content);
    // The title's width changes sizeHint, so the layout is told before repainting.
    updateGeometry();
    update();
}

QSize ColourLegend::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The title, its 10-pixel gap and the bar as in paintColourLegend, plus 40 spare pixels, 20 of
    // which paintEvent keeps empty on the right.
    return {metrics.horizontalAdvance(m_content.title) + 10 + BarWidth + 40,
            BarHeight + 4 + metrics.height()};
}

void ColourLegend::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintColourLegend(painter, QRectF(rect()).adjusted(0, 0, -20, 0), m_content);
}

VerticalTitle::VerticalTitle(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void VerticalTitle::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

QSize VerticalTitle::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Width and height are swapped because the text is drawn turned on its side: the line height
    // sets the width, the text length the height.
    return {metrics.height() + 4, metrics.horizontalAdvance(m_text) + 8};
}

QSize VerticalTitle::minimumSizeHint() const
{
    // The rows may be shorter than the title: it is cut, not the table stretched for it.
    return {QFontMetrics(font()).height() + 4, 20};
}

void VerticalTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // Moving to the bottom-left corner and turning by -90 degrees makes the text run upwards; in
    // the turned coordinates the box is height() wide and width() tall.
    painter.translate(0, height());
    painter.rotate(-90);
    painter.drawText(QRectF(0, 0, height(), width()), Qt::AlignCenter, m_text);
}

} // namespace Veltrane
