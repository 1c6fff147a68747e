// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/channels/ShownUnits.h"
#include "log/file/LogRecord.h"
#include "log/index/LogTimeline.h"
#include "log/query/ChannelSummaries.h"
#include "log/query/ChartTicks.h"
#include "log/query/DriveComparison.h"
#include "log/query/DriveSummary.h"
#include "log/query/SpanReadings.h"

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

class QPainter;

namespace Veltrane {

// Where the parts of a chart of strips lie in a picture of a size: the strips stacked over one
// time axis, each with a vertical axis at its left.
struct ChartLayout {
    static constexpr int AxisWidth = 62;
    static constexpr int RightMargin = 12;
    static constexpr int TitleHeight = 18;
    static constexpr int TimeAxisHeight = 38;
    static constexpr int StripGap = 6;

    ChartLayout(QSize size, int strips);
    // The plot area of each strip, under its title.
    std::vector<QRectF> strips;
    // The horizontal extent shared by every strip.
    double left = AxisWidth;
    double width = 1;
    double timeAxisTop = 0;
    int columns() const { return std::max(1, int(width)); }
};

// Which records a chart shows: records first to before end, as fractions so that zoom and pan
// move smoothly; the record r takes the stretch [r, r + 1).
struct ChartSpan {
    double first = 1;
    double end = 2;

    double records() const { return end - first; }
    // The x of record's middle in a plot of width pixels starting at left.
    double xOf(double record, double left, double width) const
    {
        return left + (record + 0.5 - first) * width / records();
    }
    // The record whose stretch holds x.
    qint64 recordAt(double x, double left, double width) const
    {
        return qint64(std::floor(first + (x - left) * records() / width));
    }
};

// A second drive, the reference, drawn under the drive's traces: its summary, the records of a
// close span read from its log, its times and its logger's channels, and how it lines up.
struct ReferenceSources {
    const DriveSummary *summary = nullptr;
    const SpanReadings *fine = nullptr;
    const LogTimeline *timeline = nullptr;
    ChannelSummaries *logger = nullptr;
    // The unit each reading of the reference is written in where an import gave another unit
    // than its gauge's; empty for the gauges' own.
    std::vector<QString> givenUnits = {};
    DriveAlignment alignment = {};
};

// The sources a chart of a log draws from: the summary, the readings of a short span read from
// the log where it zooms in closer than the summary goes, and the log's times.
struct ChartSources {
    const DriveSummary *summary = nullptr;
    const SpanReadings *fine = nullptr;
    // For a time axis; none, or one whose first line does not read, gives record numbers.
    const LogTimeline *timeline = nullptr;
    // The logger's channels, summarised as they are first drawn; none draws only readings.
    ChannelSummaries *logger = nullptr;
    // The drive compared with; none draws this drive alone.
    const ReferenceSources *reference = nullptr;
};

// What a strip shows, in values: one range a pixel column where records are dense, or each
// record's value where they are sparse (NaN where it holds no number).
struct StripData {
    int reading = 0;
    QString name;
    QString unit;
    QColor colour;
    ValueAxis axis;
    std::vector<ValueRange> columns;
    qint64 firstRecord = 0;
    std::vector<float> values;
    // The value at the cursor, as the strip's title says it ("RPM 2,140 rpm").
    QString cursorText;
    // What it did between the two cursors ("Δ +700, 2,380 to 3,150, mean 2,750"), at the
    // title's right.
    QString betweenText;
    // The reference's trace on the same axis, in the strip's colour made lighter: a range a
    // pixel column where its records are dense, else its records' values at the places in this
    // drive's records where they fall, aligned.
    std::vector<ValueRange> referenceColumns;
    std::vector<std::pair<double, float>> referencePoints;
    // The reference's value at the cursor, and what the title says of it ("ref 2,100, Δ +40").
    std::optional<double> referenceValue;
    QString referenceText;
    // Why the reference is not drawn on this strip ("not in the reference").
    QString referenceNote;
};

// Everything a picture of the chart holds, ready to be drawn.
struct ChartPicture {
    ChartSpan span;
    std::vector<StripData> strips;
    std::optional<qint64> cursor;
    // The second cursor, set by the user, and how far it lies from the first ("↔ 0:00:09.0,
    // 41 records"), said above the strips.
    std::optional<qint64> secondCursor;
    QString betweenText;
    // The records marked, and the records where the last search's condition holds, as spans.
    std::vector<qint64> marks;
    std::vector<std::pair<qint64, qint64>> found;
    // The span selected, records first to last.
    std::optional<std::pair<qint64, qint64>> selection;
    // Where the logger stopped, within the span: the traces break there, and a line marks it.
    std::vector<LoggingGap> gaps;
    // The ticks of the time axis, as records and their labels.
    std::vector<std::pair<double, QString>> timeTicks;
    QString timeAxisTitle;
    // Said across the chart: nothing to draw yet, or why.
    QString note;
    // The records shown are read from the summary only, closer than it goes: a finer read is due.
    bool wantsFinerRead = false;
    // A reference is drawn under the traces: the legend says which style is which.
    bool compared = false;
};

// How the time axis reads: times into the drive, or times of day where the log has them.
enum class TimeAxis { IntoDrive, OfDay };

struct ChartChoice {
    // The channels drawn, a strip each, in order: readings and the logger's channels by id.
    std::vector<int> readings;
    TimeAxis timeAxis = TimeAxis::IntoDrive;
    // The unit each reading is written in where an import wrote it as given in another unit
    // than its gauge's, a reading each; empty for the gauges' own.
    std::vector<QString> givenUnits = {};
    // The channels shown in another unit than they are logged in, by id.
    std::map<int, ShownUnit> conversions = {};
};

// Builds the picture of span of a log from its sources, for a picture of size; atCursor are the
// readings of the record at the cursor as its log writes them, when there is one.
ChartPicture chartPicture(const ChartSources &sources, const ChartChoice &choice, ChartSpan span,
                          QSize size, std::optional<qint64> cursor,
                          const ReadingTexts *atCursor = nullptr);
// Draws picture at size: a function of the two alone, so that a test draws it on an image.
void paintChart(QPainter &painter, QSize size, const ChartPicture &picture);

// A value's text as a strip's title says it, in the unit conversion shows it in ("-" stays).
QString convertedText(const QString &text, const ShownUnit &conversion);
// Shows strip's values in the unit conversion gives.
void convertStrip(StripData &strip, const ShownUnit &conversion);

// The unit a reading is written in, as the gauges read it.
QString readingUnit(int reading);
// A logger channel's value at record, as its strip's title says it: with the decimals the logger
// gives it, "-" where it holds none.
QString loggerValueText(ChannelSummaries &logger, int id, qint64 record);
// The colour of a reading's trace.
QColor readingColour(int reading);
// The colour of the reference's trace on a strip drawn in colour.
QColor referenceColour(const QColor &colour);
// The reference's record at the aligned time of record of this drive, where the reference has
// one; record for record where either has no times.
std::optional<qint64> referenceRecordOf(const ChartSources &sources, qint64 record);
// What a strip's title says of the reference at the cursor: its value and the difference from
// the value shown (as its text says it), each with the decimals the value shown has.
QString referenceCursorText(const QString &shown, std::optional<double> reference);
// value written with as many decimals as like (a value's text) has, with a sign where asked; as
// valueText() where like holds no number. A float read back as 2.08 is not 2.0799999.
QString textLike(double value, const QString &like, bool sign = false);
// The colour of the cursor, which no trace has.
QColor chartCursorColour();
QColor chartSecondCursorColour();
// The shades of the span selected, of the records found, and of found records inside the span.
QColor chartSelectionColour();
QColor chartFoundColour();
QColor chartFoundSelectedColour();
// The colour of the dashed line of a mark, which no trace has.
QColor chartMarkColour();
// The colour of the dotted line where the logger stopped.
QColor chartGapColour();
// The x between record after and the next, in a chart's plot from left, width wide.
inline double gapX(const ChartSpan &span, const LoggingGap &gap, double left, double width)
{
    return std::floor(span.xOf(double(gap.after) + 0.5, left, width)) + 0.5;
}
// A notch of the wheel zooms a chart by this much, and pans it by this share of what it shows.
inline constexpr double ZoomPerNotch = 0.8;
inline constexpr double PanPerNotch = 0.1;

// A value as a strip's title or a tooltip says it.
QString valueText(double value);

} // namespace Veltrane
