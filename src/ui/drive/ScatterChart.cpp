// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/ScatterChart.h"

#include "log/query/DriveSummary.h"
#include "ui/drive/ColourScale.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Veltrane {

namespace {

// Free functions have no tr() of their own, so their texts are looked up under the context
// "Veltrane::ScatterChart".
QString tr(const char *text)
{
    return QCoreApplication::translate("Veltrane::ScatterChart", text);
}

// A lone point is still plain to see; the darkest are where most fall.
QColor densityColour(quint32 count, double logMost)
{
    // Shares are taken on a log scale, so a few crowded squares do not wash out the rest. For
    // example, with most = 99, logMost = ln 100 ≈ 4.6: a count of 1 gives a share of about 0.15
    // and alpha 0.575, and 99 gives alpha 1. A logMost of 0 gives share 1, which is full alpha.
    const double share = logMost > 0 ? std::log1p(double(count)) / logMost : 1;
    return QColor::fromRgbF(0.05f, 0.2f, 0.55f, float(0.5 + 0.5 * share));
}

// How far, in squares, a square's neighbours are looked for; the radius of a lone point's dot
// and the largest of any; the most dots drawn, beyond which the cloud alone shows the points.
constexpr int LonerReach = 2;
// The smallest radius of a dot for a square with no occupied neighbour, even where crowdRadius
// gives 0.
constexpr double LonerRadius = 3;
constexpr double LargestRadius = 3.5;
// Past this many occupied squares crowdRadius gives 0. A dot list that grows past it is emptied.
constexpr std::size_t MostDots = 20000;

// The radius of every square's dot where occupied squares of the plot's area hold points: dots
// covering about a fifth of the plot at most; none where that would be under a square's size.
double crowdRadius(std::size_t occupied, double area)
{
    // No points, or too many to draw as dots, means no crowd dots at all.
    if (occupied == 0 || occupied > MostDots) {
        return 0;
    }
    // The radius at which occupied dots of area pi r² together cover 0.2 of the plot. For a 400 by
    // 300 plot (area 120000): 500 squares give about 3.9, capped to 3.5; 2000 give about 1.95;
    // 5000 give about 1.24.
    const double radius =
        std::min(LargestRadius, std::sqrt(0.2 * area / (std::numbers::pi * double(occupied))));
    // A radius under 1.5 pixels (three quarters of a 2-pixel square) adds nothing over the cloud,
    // so it becomes 0. In the example above, 5000 squares draw no crowd dots.
    return radius >= ScatterLayout::CellPixels * 0.75 ? radius : 0;
}

// An axis over exactly low to high, with the ticks a fresh axis would space there.
ValueAxis exactAxis(double low, double high, int pixels, int minSpacing)
{
    // valueAxis rounds the ends out to ticks. Here the ends are put back to exactly low and high,
    // its step is kept, and the ticks are taken again between them. An empty or inverted range
    // keeps valueAxis's result.
    ValueAxis axis = valueAxis(low, high, pixels, minSpacing);
    if (high > low) {
        axis.low = low;
        axis.high = high;
        axis.ticks = ticksBetween(low, high, axis.step);
    }
    return axis;
}

// Looks at the block of up to 5 by 5 squares (LonerReach on each side) around the square, clipped
// at the grid's edges. Counts are row-major, row times columns plus column.
bool aloneAt(const std::vector<quint32> &counts, int columns, int rows, int column, int row)
{
    // The square itself is skipped, so only a neighbour's count can make it not alone.
    for (int y = std::max(0, row - LonerReach); y <= std::min(rows - 1, row + LonerReach); ++y) {
        for (int x = std::max(0, column - LonerReach);
             x <= std::min(columns - 1, column + LonerReach); ++x) {
            if ((x != column || y != row) && counts[std::size_t(y * columns + x)] != 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// squares() rounds a length down to whole CellPixels squares, with at least one even when the
// margins leave nothing or less. For 500 by 300 with a colour scale: width 500-62-16-70 = 352 and
// height 300-24-38 = 238. A width of 353 would become 352.
ScatterLayout::ScatterLayout(QSize size, bool colourScale)
{
    // Whole squares, so that the cloud and the axes meet to the pixel.
    const auto squares = [](int pixels) { return std::max(1, pixels / CellPixels) * CellPixels; };
    plot = QRect(AxisWidth, TopMargin,
                 squares(size.width() - AxisWidth - RightMargin - (colourScale ? ScaleWidth : 0)),
                 squares(size.height() - TopMargin - AxisHeight));
}

// The layout is built again from the picture's size, so the plot rectangle matches the one the
// cloud was made for. Y is flipped, since values grow upward and pixels downward.
QPointF ScatterPicture::placeOf(QPointF value) const
{
    const ScatterLayout layout(size, colour.has_value());
    const QRectF plot = layout.plot;
    return {plot.left() + (value.x() - x.axis.low) / (x.axis.high - x.axis.low) * plot.width(),
            plot.bottom() - (value.y() - y.axis.low) / (y.axis.high - y.axis.low) * plot.height()};
}

// The inverse of placeOf: a place maps to the value that placeOf would put there.
QPointF ScatterPicture::valueAt(QPointF place) const
{
    const ScatterLayout layout(size, colour.has_value());
    const QRectF plot = layout.plot;
    return {x.axis.low + (place.x() - plot.left()) / plot.width() * (x.axis.high - x.axis.low),
            y.axis.low + (plot.bottom() - place.y()) / plot.height() * (y.axis.high - y.axis.low)};
}

// Pixels for one unit of X, for the plot the picture was laid out at.
double ScatterPicture::xScale() const
{
    return ScatterLayout(size, colour.has_value()).plot.width() / (x.axis.high - x.axis.low);
}

double ScatterPicture::yScale() const
{
    return ScatterLayout(size, colour.has_value()).plot.height() / (y.axis.high - y.axis.low);
}

ScatterPicture scatterPicture(const ScatterPoints &points, std::span<const float> colour,
                              QSize size, const QString &xTitle, const QString &yTitle,
                              const QString &colourTitle, const std::optional<ScatterBounds> &view,
                              const std::optional<ColourScale> &colourScale,
                              const ScatterPoints *reference)
{
    ScatterPicture picture;
    picture.size = size;
    picture.x.title = xTitle;
    picture.y.title = yTitle;
    // An empty colour span means no colour reading, and then there is no scale column in the
    // layout.
    const bool coloured = !colour.empty();
    const ScatterLayout layout(size, coloured);
    // Empty when no point has both X and Y, which is the note below.
    std::optional<ScatterBounds> bounds = points.bounds();
    // Both drives' points lie inside the axes.
    if (const std::optional<ScatterBounds> there =
            reference != nullptr ? reference->bounds() : std::nullopt) {
        // The union of both drives' bounds, or the reference's alone when this drive has no
        // points.
        bounds = bounds ? ScatterBounds{std::min(bounds->xLow, there->xLow),
                                        std::max(bounds->xHigh, there->xHigh),
                                        std::min(bounds->yLow, there->yLow),
                                        std::max(bounds->yHigh, there->yHigh)}
                        : there;
    }
    // Set even when the reference has no points, so the legend of the two colours still shows.
    picture.compared = reference != nullptr;
    // With no bounds the picture is only placeholder axes from 0 to 1 and the note. The cloud
    // stays a null image and there are no dots.
    if (!bounds) {
        picture.note = tr("No record has both readings.");
        // X labels are wider than Y labels, so X ticks are kept at least 70 pixels apart. Y uses
        // the default spacing.
        picture.x.axis = valueAxis(0, 1, int(layout.plot.width()), 70);
        picture.y.axis = valueAxis(0, 1, int(layout.plot.height()));
        return picture;
    }
    if (view) {
        // A view from zooming or panning is shown exactly, not rounded out. Y ticks are kept at
        // least 28 pixels apart.
        picture.x.axis = exactAxis(view->xLow, view->xHigh, int(layout.plot.width()), 70);
        picture.y.axis = exactAxis(view->yLow, view->yHigh, int(layout.plot.height()), 28);
    } else {
        // Round ticks at the ends, so that the points at either end lie inside.
        picture.x.axis = valueAxis(bounds->xLow, bounds->xHigh, int(layout.plot.width()), 70);
        picture.y.axis = valueAxis(bounds->yLow, bounds->yHigh, int(layout.plot.height()));
    }
    // Squares are counted over the axes' ends, not the points' bounds, so square edges meet the
    // plot's edges and ticks.
    const ScatterBounds grid{picture.x.axis.low, picture.x.axis.high, picture.y.axis.low,
                             picture.y.axis.high};
    const int columns = layout.columns();
    const int rows = layout.rows();
    std::vector<quint32> counts;
    std::vector<float> means;
    // Read only when coloured. It stays 0 to 1 only where no square has a mean, and every square
    // is grey then anyway.
    ColourScale scale = ColourScale::spanning(0, 1);
    if (!coloured) {
        counts = points.density(columns, rows, grid);
    } else {
        // Gives, for each square, the count and the mean colour value. The mean is NaN where none
        // of the square's points has the colour reading.
        ScatterPoints::ColouredDensity density =
            points.colouredDensity(colour, columns, rows, grid);
        counts = std::move(density.counts);
        means = std::move(density.means);
        // The range is taken only over squares with a mean, so grey squares do not stretch the
        // scale.
        ValueRange range;
        for (const float mean : means) {
            if (!std::isnan(mean)) {
                range.take(mean);
            }
        }
        if (colourScale) {
            // The scale kept for the reading: the same value in the same colour in every view.
            scale = *colourScale;
            picture.colour = ScatterAxis{
                colourTitle, exactAxis(scale.low(), scale.high(), int(layout.plot.height()), 28)};
        } else if (!range.empty()) {
            const ValueAxis axis = valueAxis(range.low, range.high, int(layout.plot.height()));
            scale = ColourScale::spanning(axis.low, axis.high);
            picture.colour = ScatterAxis{colourTitle, axis};
        } else {
            // No square has a mean: a placeholder 0 to 1 bar beside an all-grey cloud.
            picture.colour = ScatterAxis{colourTitle, valueAxis(0, 1, int(layout.plot.height()))};
        }
    }
    if (reference != nullptr) {
        // Its own density: each drive darkest where most of its own points fall.
        const std::vector<quint32> theirs = reference->density(columns, rows, grid);
        // An empty grid (no squares) gives 0, and then each occupied share below is 1.
        const quint32 theirMost =
            theirs.empty() ? 0 : *std::max_element(theirs.begin(), theirs.end());
        const double logTheirs = std::log1p(double(theirMost));
        const QColor colour = referencePointColour(coloured);
        picture.referenceColour = colour;
        picture.referenceCloud = QImage(columns, rows, QImage::Format_ARGB32_Premultiplied);
        picture.referenceCloud.fill(Qt::transparent);
        for (int row = 0; row < rows; ++row) {
            // Rows are written from the image's last line up, so grid row 0 (lowest Y) lands at
            // the bottom.
            auto *line = reinterpret_cast<QRgb *>(picture.referenceCloud.scanLine(rows - 1 - row));
            for (int column = 0; column < columns; ++column) {
                const quint32 count = theirs[std::size_t(row * columns + column)];
                if (count == 0) {
                    continue;
                }
                // The reference's faintest alpha is 0.45, against 0.5 for this drive's density, on
                // the same log scale.
                const double share = logTheirs > 0 ? std::log1p(double(count)) / logTheirs : 1;
                QColor shade = colour;
                shade.setAlphaF(float(0.45 + 0.55 * share));
                // The image is premultiplied, so the colour is premultiplied before it is stored.
                // An unpremultiplied value would show too bright where alpha is low.
                line[column] = qPremultiply(shade.rgba());
            }
        }
    }
    // This drive's busiest square sets its own scale, separate from the reference's.
    const quint32 most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    const double logMost = std::log1p(double(most));
    picture.cloud = QImage(columns, rows, QImage::Format_ARGB32_Premultiplied);
    picture.cloud.fill(Qt::transparent);
    for (int row = 0; row < rows; ++row) {
        // Row 0 of the grid is the lowest Y, drawn at the bottom.
        auto *line = reinterpret_cast<QRgb *>(picture.cloud.scanLine(rows - 1 - row));
        for (int column = 0; column < columns; ++column) {
            const std::size_t cell = std::size_t(row * columns + column);
            if (counts[cell] == 0) {
                continue;
            }
            // In the coloured case the density shade is replaced, so the square shows only its
            // mean's hue.
            QColor shade = densityColour(counts[cell], logMost);
            if (coloured) {
                // Grey where no point of the square has the colour reading.
                const QColor hue = std::isnan(means[cell]) ? QColor(150, 150, 150)
                                                           : hueColour(scale.shareOf(means[cell]));
                // Opaque, so the hue reads as the mean's value without fading by count.
                shade = QColor(hue.red(), hue.green(), hue.blue(), 255);
            }
            line[column] = qPremultiply(shade.rgba());
        }
    }
    // The dots, once the counts say how crowded the plot is.
    const auto occupied = std::size_t(
        std::count_if(counts.begin(), counts.end(), [](quint32 count) { return count != 0; }));
    // The plot's area in pixels, for the share of the plot that dots may cover.
    const double crowd = crowdRadius(occupied, layout.plot.width() * layout.plot.height());
    for (int row = 0; row < rows; ++row) {
        const auto *line =
            reinterpret_cast<const QRgb *>(picture.cloud.constScanLine(rows - 1 - row));
        // The check lets the list reach MostDots + 1 and then stops each later row at once. That
        // one extra dot is what makes the clear below happen.
        for (int column = 0; column < columns && picture.dots.size() <= MostDots; ++column) {
            if (counts[std::size_t(row * columns + column)] == 0) {
                continue;
            }
            const double radius =
                aloneAt(counts, columns, rows, column, row) ? std::max(crowd, LonerRadius) : crowd;
            if (radius > 0) {
                // Unpremultiplied and then made opaque, so a dot over a faint square still stands
                // out.
                QColor colour = QColor::fromRgba(qUnpremultiply(line[column]));
                colour.setAlpha(255);
                picture.dots.push_back(
                    {QPointF(layout.plot.left() + (column + 0.5) * ScatterLayout::CellPixels,
                             layout.plot.bottom() - (row + 0.5) * ScatterLayout::CellPixels),
                     colour, radius});
            }
        }
    }
    // Lone points past the most dots are not few: the cloud shows them.
    if (picture.dots.size() > MostDots) {
        picture.dots.clear();
    }
    // The reference's as large as this drive's, so that neither hides among the other's.
    if (reference != nullptr && crowd > 0 && !picture.dots.empty()) {
        // Reference dots come only with crowd dots of this drive, each at crowd's radius. Lone
        // reference squares get no larger dot of their own.
        for (int row = 0; row < rows && picture.referenceDots.size() <= MostDots; ++row) {
            const auto *line = reinterpret_cast<const QRgb *>(
                picture.referenceCloud.constScanLine(rows - 1 - row));
            for (int column = 0; column < columns; ++column) {
                // The cloud was filled transparent, so any alpha marks an occupied reference
                // square.
                if (qAlpha(line[column]) != 0) {
                    picture.referenceDots.push_back(
                        {QPointF(layout.plot.left() + (column + 0.5) * ScatterLayout::CellPixels,
                                 layout.plot.bottom() - (row + 0.5) * ScatterLayout::CellPixels),
                         picture.referenceColour, crowd});
                }
            }
        }
        // Past the limit the reference's cloud alone shows its points, as for this drive.
        if (picture.referenceDots.size() > MostDots) {
            picture.referenceDots.clear();
        }
    }
    return picture;
}

QColor referencePointColour(bool coloured)
{
    // An orange none of the density's blues is near; a dark grey beside a colour scale, whose
    // hues run through orange.
    return coloured ? QColor(70, 70, 70) : QColor(235, 120, 20);
}

// The axes' ends, which are the bounds a zoom or pan starts from.
ScatterBounds shownBounds(const ScatterPicture &picture)
{
    return {picture.x.axis.low, picture.x.axis.high, picture.y.axis.low, picture.y.axis.high};
}

// Scales each side's distance from at by factor, so the value at keeps its place. For example, X
// from 0 to 10 zoomed about 4 by 0.5 gives 2 to 7.
ScatterBounds zoomedAbout(const ScatterBounds &bounds, QPointF at, double factor)
{
    return {at.x() - (at.x() - bounds.xLow) * factor, at.x() + (bounds.xHigh - at.x()) * factor,
            at.y() - (at.y() - bounds.yLow) * factor, at.y() + (bounds.yHigh - at.y()) * factor};
}

// values are in the axes' units, not pixels. The caller turns pixels into units with xScale and
// yScale.
ScatterBounds pannedBy(const ScatterBounds &bounds, QPointF values)
{
    return {bounds.xLow + values.x(), bounds.xHigh + values.x(), bounds.yLow + values.y(),
            bounds.yHigh + values.y()};
}

void paintScatter(QPainter &painter, const ScatterPicture &picture)
{
    // The same layout the picture was built with, since both come from its size and whether it has
    // a colour scale.
    const ScatterLayout layout(picture.size, picture.colour.has_value());
    const QRectF plot = layout.plot;
    // The clip, hints, font and pens changed below are put back by restore at the end.
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), picture.size), Qt::white);
    QFont small = painter.font();
    small.setPixelSize(11);
    painter.setFont(small);
    // The grid and the value axes.
    const auto xOf = [&](double value) { return picture.placeOf({value, picture.y.axis.low}).x(); };
    const auto yOf = [&](double value) { return picture.placeOf({picture.x.axis.low, value}).y(); };
    // The grid goes first, so the points and labels are drawn over it.
    painter.setPen(QColor(228, 228, 228));
    for (const double tick : picture.x.axis.ticks) {
        painter.drawLine(QLineF(xOf(tick), plot.top(), xOf(tick), plot.bottom()));
    }
    for (const double tick : picture.y.axis.ticks) {
        painter.drawLine(QLineF(plot.left(), yOf(tick), plot.right(), yOf(tick)));
    }
    painter.setPen(QColor(90, 90, 90));
    for (const double tick : picture.x.axis.ticks) {
        // Each X label is 80 pixels wide, centred under its tick.
        painter.drawText(QRectF(xOf(tick) - 40, plot.bottom() + 3, 80, 14), Qt::AlignCenter,
                         tickText(tick, picture.x.axis.step));
    }
    for (const double tick : picture.y.axis.ticks) {
        // Y labels are right-aligned to end 6 pixels left of the plot.
        painter.drawText(QRectF(0, yOf(tick) - 7, plot.left() - 6, 14),
                         Qt::AlignRight | Qt::AlignVCenter, tickText(tick, picture.y.axis.step));
    }
    QFont bold = small;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    // The X title sits below the tick labels, starting 18 pixels under the plot.
    painter.drawText(QRectF(plot.left(), plot.bottom() + 18, plot.width(), 16), Qt::AlignCenter,
                     picture.x.title);
    // The Y title goes above the plot, left-aligned in the top margin, and the legend follows it.
    painter.drawText(QRectF(plot.left(), 2, plot.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                     picture.y.title);
    painter.setFont(small);
    // The points: one square of the cloud a few pixels of the plot; lone ones as dots. The
    // reference's under this drive's.
    if (!picture.referenceCloud.isNull()) {
        // The image holds one pixel per square and is stretched over the plot, so each square
        // covers CellPixels by CellPixels.
        painter.drawImage(plot, picture.referenceCloud);
    }
    painter.drawImage(plot, picture.cloud);
    if (picture.compared) {
        // Which colour is which drive, after the Y axis's title.
        const QFontMetrics metrics(small);
        double left = plot.left() + QFontMetrics(bold).horizontalAdvance(picture.y.title) + 24;
        // The legend's swatch for this drive is the scale's middle hue when coloured. Otherwise it
        // is densityColour(1, 0), whose share of 1 gives the full-alpha blue.
        const QColor here = picture.colour ? hueColour(0.5) : densityColour(1, 0);
        for (const auto &[text, colour] : {std::pair(tr("this drive"), here),
                                           std::pair(tr("reference"), picture.referenceColour)}) {
            painter.fillRect(QRectF(left, 7, 9, 9), colour);
            const double width = metrics.horizontalAdvance(text);
            painter.setPen(QColor(90, 90, 90));
            painter.drawText(QRectF(left + 14, 2, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                             text);
            // Advances past the swatch, the text and a 16-pixel gap to the next entry.
            left += 14 + width + 16;
        }
    }
    if (!picture.referenceDots.empty()) {
        // Clipped, so dots on the plot's edge do not spill over the axes and labels.
        painter.setClipRect(plot);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(picture.referenceColour);
        for (const ScatterPicture::Dot &dot : picture.referenceDots) {
            painter.drawEllipse(dot.at, dot.radius, dot.radius);
        }
        // Hints and brush are reset, so the frame and text below are drawn as before.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setClipping(false);
    }
    if (!picture.dots.empty()) {
        painter.setClipRect(plot);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        for (const ScatterPicture::Dot &dot : picture.dots) {
            // Each dot has its own colour, so the brush is set per dot, unlike the reference's
            // single colour.
            painter.setBrush(dot.colour);
            painter.drawEllipse(dot.at, dot.radius, dot.radius);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setClipping(false);
    }
    painter.setPen(QColor(170, 170, 170));
    // The frame is drawn after the points, so it stays visible over edge squares.
    painter.drawRect(plot);
    // The colour reading's scale.
    if (picture.colour) {
        const ValueAxis &axis = picture.colour->axis;
        // The colour bar is 14 pixels wide, 14 pixels right of the plot, and as tall as the plot.
        const QRectF bar(plot.right() + 14, plot.top(), 14, plot.height());
        for (int y = 0; y < int(bar.height()); ++y) {
            // Hue 1 at the top, falling to 0 at the bottom, so high values sit beside high ticks.
            painter.setPen(hueColour(1.0 - y / bar.height()));
            painter.drawLine(QLineF(bar.left(), bar.top() + y, bar.right(), bar.top() + y));
        }
        painter.setPen(QColor(90, 90, 90));
        for (const double tick : axis.ticks) {
            // Ticks are placed on the bar as Y values are on the plot, low at the bottom.
            const double y =
                bar.bottom() - (tick - axis.low) / (axis.high - axis.low) * bar.height();
            painter.drawText(QRectF(bar.right() + 3, y - 7, 60, 14),
                             Qt::AlignLeft | Qt::AlignVCenter, tickText(tick, axis.step));
        }
        painter.setFont(bold);
        painter.setPen(Qt::black);
        // Its title ends at the picture's right edge, however long.
        painter.drawText(QRectF(0, 2, picture.size.width() - 4, 18),
                         Qt::AlignRight | Qt::AlignVCenter, picture.colour->title);
        painter.setFont(small);
    }
    // The record the player shows: a ring, seen over any colour.
    if (picture.shown) {
        // The shown record may lie outside the current view after a zoom or pan.
        const QPointF at = picture.placeOf(*picture.shown);
        // A one-pixel margin still rings a record lying on the plot's edge.
        if (plot.adjusted(-1, -1, 1, 1).contains(at)) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setBrush(Qt::NoBrush);
            // A wide white ring under a narrow magenta one, so the ring shows over both dark and
            // light colours.
            painter.setPen(QPen(Qt::white, 4));
            painter.drawEllipse(at, 6, 6);
            painter.setPen(QPen(QColor(220, 0, 120), 2));
            painter.drawEllipse(at, 6, 6);
        }
    }
    // The note is written over the plot's middle, wrapped to its width.
    if (!picture.note.isEmpty()) {
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, picture.note);
    }
    // Undoes the save above, so the caller's painter is left as it was.
    painter.restore();
}

} // namespace Veltrane
