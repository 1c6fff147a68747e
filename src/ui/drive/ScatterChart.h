// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/ChartTicks.h"
#include "log/query/ScatterPoints.h"
#include "ui/drive/ColourScale.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace Veltrane {

// Where the parts of a scatter lie in a picture of size: the plot, with the value axes left and
// under it, and the colour scale right of it when there is one.
struct ScatterLayout {
    static constexpr int AxisWidth = 62;
    static constexpr int AxisHeight = 38;
    static constexpr int TopMargin = 24;
    static constexpr int RightMargin = 16;
    static constexpr int ScaleWidth = 70;
    // Points are counted in squares of this many pixels, so that a lone one shows.
    static constexpr int CellPixels = 2;

    ScatterLayout(QSize size, bool colourScale);
    // Whole squares wide and high.
    QRectF plot;
    int columns() const { return int(plot.width()) / CellPixels; }
    int rows() const { return int(plot.height()) / CellPixels; }
};

// One axis of a scatter: what it shows, and its values.
struct ScatterAxis {
    QString title;
    ValueAxis axis;
};

// Everything a picture of a scatter holds, ready to be drawn.
struct ScatterPicture {
    QSize size;
    ScatterAxis x;
    ScatterAxis y;
    // The colour reading's title and the values its scale spans.
    std::optional<ScatterAxis> colour;
    // The points counted in the plot's squares, drawn: darker where more fall, or in the colour
    // of the colour reading's mean there.
    QImage cloud;
    // Squares drawn again as dots large enough to be seen: all of them where the points are few
    // enough for dots to leave the plot readable, and always those with no other point near
    // them, since a lean spike of two records is what one looks for.
    struct Dot {
        QPointF at;
        QColor colour;
        double radius = 0;
    };
    std::vector<Dot> dots;
    // The reference's points, where a second drive is compared: counted in the same squares,
    // drawn under this drive's in a colour of their own, darker where more of its points fall.
    QImage referenceCloud;
    // Where this drive's points are dots, the reference's are too, drawn before them.
    std::vector<Dot> referenceDots;
    QColor referenceColour;
    bool compared = false;
    // The record the player shows, in values.
    std::optional<QPointF> shown;
    // Said across the plot instead of points: no log, no points.
    QString note;

    // Where value lies in the picture, and which value lies at a place.
    QPointF placeOf(QPointF value) const;
    QPointF valueAt(QPointF place) const;
    // Pixels a unit of X and of Y, for measuring how near a point lies.
    double xScale() const;
    double yScale() const;
};

// The picture of points at size; colour, when not empty, holds a value a point for the colour.
// Without view the axes take in every point; with it, they show exactly what it bounds (zoomed
// in or panned), ticks where they fall inside. With colourScale, the colours span it, not the
// values in sight.
ScatterPicture scatterPicture(const ScatterPoints &points, std::span<const float> colour,
                              QSize size, const QString &xTitle, const QString &yTitle,
                              const QString &colourTitle,
                              const std::optional<ScatterBounds> &view = std::nullopt,
                              const std::optional<ColourScale> &colourScale = std::nullopt,
                              const ScatterPoints *reference = nullptr);
// The colour of the reference's points, which neither the density nor the colour scale of a
// colour reading (coloured) uses.
QColor referencePointColour(bool coloured);
// The bounds a picture's axes show.
ScatterBounds shownBounds(const ScatterPicture &picture);
// Bounds zoomed by factor (below 1 nearer) about the value at of them, and moved by a share of
// their width and height.
ScatterBounds zoomedAbout(const ScatterBounds &bounds, QPointF at, double factor);
ScatterBounds pannedBy(const ScatterBounds &bounds, QPointF values);
void paintScatter(QPainter &painter, const ScatterPicture &picture);

} // namespace Veltrane
