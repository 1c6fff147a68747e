// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/StripChart.h"

#include "log/channels/ShownUnits.h"
#include "log/file/LogRecord.h"
#include "log/formats/ReadingTable.h"
#include "log/index/LogTimeline.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace Veltrane {

namespace {

constexpr qint64 DayMs = 86400000;
// Points are drawn on a trace once records lie this many pixels apart.
constexpr double PointSpacing = 6;

QString tr(const char *text)
{
    return QCoreApplication::translate("Veltrane::StripChart", text);
}

// The number a value's text says, where it says one ("-" says none).
std::optional<double> numberIn(const QString &text)
{
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    return isNumber ? std::optional(value) : std::nullopt;
}

// The time of day of the first record, where its line says one.
std::optional<qint64> firstTimeOfDay(const LogTimeline &timeline)
{
    if (!timeline.form() || !timeline.firstLogged() || *timeline.form() == TimeForm::Seconds) {
        return std::nullopt;
    }
    return (*timeline.firstLogged() % DayMs + DayMs) % DayMs;
}

void addTimeTicks(ChartPicture &picture, const ChartSources &sources, TimeAxis timeAxis,
                  double width)
{
    const ChartSpan &span = picture.span;
    const LogTimeline *const timeline = sources.timeline;
    const qint64 first = std::max<qint64>(1, qint64(std::floor(span.first)));
    const qint64 last = qint64(std::ceil(span.end)) - 1;
    if (timeline != nullptr && timeline->form() && timeline->holds(first) &&
        timeline->recordCount() >= 2) {
        const qint64 lastHeld = std::min(last, timeline->recordCount());
        const std::optional<qint64> ofDay =
            timeAxis == TimeAxis::OfDay ? firstTimeOfDay(*timeline) : std::nullopt;
        const qint64 offset = ofDay.value_or(0);
        // Ticks as far apart as the records they fall on: a logger that paused leaves its
        // ticks closer together.
        const double pixels = width * double(lastHeld - first + 1) / span.records();
        const TimeTicks ticks = timeTicks(timeline->driveMs(first), timeline->driveMs(lastHeld),
                                          int(pixels), 90, offset);
        // Times of day over more than one day say the date where a day begins, and at the
        // first tick: "12:00:00" twice would not tell the days apart.
        const auto dayOf = [offset](qint64 tick) {
            return (tick + offset) >= 0 ? (tick + offset) / DayMs : (tick + offset + 1) / DayMs - 1;
        };
        const bool days = ofDay && !ticks.ticks.empty() &&
                          dayOf(ticks.ticks.front()) != dayOf(timeline->driveMs(lastHeld));
        std::optional<qint64> dayShown;
        for (const qint64 tick : ticks.ticks) {
            QString text = timeTickText(tick + offset, ticks.stepMs, ofDay.has_value());
            if (days && dayOf(tick) != dayShown) {
                dayShown = dayOf(tick);
                const qint64 firstDay = *timeline->firstLogged() / DayMs;
                const QDate date = QDate(1970, 1, 1).addDays(firstDay + *dayShown);
                text = date.toString(QStringLiteral("yyyy/MM/dd ")) + text;
            }
            picture.timeTicks.emplace_back(double(timeline->recordAtDriveMs(tick)), text);
        }
        picture.timeAxisTitle = ofDay ? tr("time of day") : tr("time into the drive");
        return;
    }
    const ValueAxis records = valueAxis(span.first, span.end, int(width), 90);
    const double step = std::max(1.0, records.step);
    for (const double tick : ticksBetween(span.first, span.end, step)) {
        if (tick >= 1) {
            picture.timeTicks.emplace_back(tick, QLocale().toString(qint64(tick)));
        }
    }
    picture.timeAxisTitle = tr("record");
}

// The ranges of reading over every pixel column; with finer set when a column covers fewer
// records than a run of the summary and the span read from the log does not hold it.
std::vector<ValueRange> columnRanges(const ChartSources &sources, int reading,
                                     const ChartSpan &span, int columns, qint64 records,
                                     bool &finer, const std::vector<RunRanges> &summed)
{
    std::vector<ValueRange> ranges(static_cast<std::size_t>(columns));
    const double perColumn = span.records() / columns;
    const quint32 bit = 1u << reading;
    for (int c = 0; c < columns; ++c) {
        const qint64 a = std::max<qint64>(1, qint64(std::floor(span.first + c * perColumn)));
        const qint64 b = std::min<qint64>(
            records + 1, std::max(a + 1, qint64(std::ceil(span.first + (c + 1) * perColumn))));
        if (a >= b) {
            continue;
        }
        if (perColumn < double(DriveSummary::RunRecords) && sources.fine != nullptr &&
            sources.fine->holds(a, b, bit)) {
            ranges[std::size_t(c)] = sources.fine->range(reading, a, b);
        } else if (!summed.empty()) {
            ranges[std::size_t(c)] = summed[std::size_t(c)][std::size_t(reading)];
        } else {
            ranges[std::size_t(c)] = sources.summary->range(reading, a, b);
            finer = finer || perColumn < double(DriveSummary::RunRecords);
        }
    }
    return ranges;
}

// The ranges of the readings in mask over every pixel column, from summary alone, in one pass
// over its runs a column for all of them.
std::vector<RunRanges> summedColumns(const DriveSummary &summary, quint32 mask,
                                     const std::vector<std::pair<qint64, qint64>> &spans)
{
    std::vector<RunRanges> summed(spans.size());
    for (std::size_t c = 0; c < spans.size(); ++c) {
        if (spans[c].first < spans[c].second) {
            summed[c] = summary.ranges(mask, spans[c].first, spans[c].second);
        }
    }
    return summed;
}

// The records each pixel column of span covers, first to before end.
std::vector<std::pair<qint64, qint64>> columnSpans(const ChartSpan &span, int columns,
                                                   qint64 records)
{
    std::vector<std::pair<qint64, qint64>> spans(std::size_t(columns), {0, 0});
    const double perColumn = span.records() / columns;
    for (int c = 0; c < columns; ++c) {
        const qint64 a = std::max<qint64>(1, qint64(std::floor(span.first + c * perColumn)));
        const qint64 b = std::min<qint64>(
            records + 1, std::max(a + 1, qint64(std::ceil(span.first + (c + 1) * perColumn))));
        if (a < b) {
            spans[std::size_t(c)] = {a, b};
        }
    }
    return spans;
}

// The strip of logger channel id over span: each record's value where records are sparser than
// pixels, else a range a column, from the channels file where a column covers fewer records
// than a run of the summary, from the summary else.
void fillLoggerStrip(StripData &strip, ChannelSummaries &logger, const ChartSpan &span, int columns,
                     qint64 records)
{
    const int id = strip.reading;
    const LogChannels &channels = logger.channels();
    strip.name = channels.written(id);
    strip.unit = channels.loggerUnit(id);
    // A colour no reading has, the same for a channel on every log of that logger.
    static const std::array<QRgb, 8> colours = {0x005f73, 0x9b2226, 0x386641, 0x6a4c93,
                                                0xbb3e03, 0x0a9396, 0x7b2cbf, 0x5f0f40};
    strip.colour =
        QColor(colours[std::size_t(id - LogChannels::FirstLoggerChannel) % colours.size()]);
    const ChannelSummary *summary = logger.summaryOf(id);
    if (summary == nullptr || records == 0) {
        return;
    }
    const double perColumn = span.records() / columns;
    const qint64 a = std::max<qint64>(1, qint64(std::floor(span.first)));
    const qint64 b = std::min<qint64>(records + 1, qint64(std::ceil(span.end)));
    if (perColumn < 1) {
        // A record either side too, so that the line runs to the edges.
        strip.firstRecord = std::max<qint64>(1, a - 1);
        strip.values = logger.values(id, strip.firstRecord, std::min(records + 1, b + 1));
        return;
    }
    strip.columns.resize(std::size_t(columns));
    const bool fine = perColumn < double(DriveSummary::RunRecords);
    const std::vector<float> values = fine ? logger.values(id, a, b) : std::vector<float>();
    for (int c = 0; c < columns; ++c) {
        const qint64 from = std::max<qint64>(1, qint64(std::floor(span.first + c * perColumn)));
        const qint64 to = std::min<qint64>(
            records + 1, std::max(from + 1, qint64(std::ceil(span.first + (c + 1) * perColumn))));
        ValueRange &range = strip.columns[std::size_t(c)];
        if (!fine) {
            range = summary->range(from, to);
            continue;
        }
        for (qint64 record = std::max(from, a); record < std::min(to, b); ++record) {
            if (const float value = values[std::size_t(record - a)]; !std::isnan(value)) {
                range.take(double(value));
            }
        }
    }
}

// Where the reference's records fall among this drive's, aligned.
class ReferenceMap final {
public:
    explicit ReferenceMap(const ChartSources &sources)
        : m_shown(sources.timeline), m_reference(*sources.reference),
          m_records(
              sources.reference->summary != nullptr ? sources.reference->summary->recordCount() : 0)
    {
    }

    // Both drives have times: they line up by them, else record for record.
    bool timed() const
    {
        return m_shown != nullptr && m_shown->form() && m_shown->recordCount() > 0 &&
               m_reference.timeline != nullptr && m_reference.timeline->recordCount() > 0;
    }
    qint64 records() const { return m_records; }

    // The reference's records, first to before end, that stand against this drive's records a
    // to before b; an empty span where none do.
    std::pair<qint64, qint64> recordsOf(qint64 a, qint64 b) const
    {
        if (!timed()) {
            return {std::min(a, m_records + 1), std::min(b, m_records + 1)};
        }
        const LogTimeline &reference = *m_reference.timeline;
        const DriveAlignment &alignment = m_reference.alignment;
        if (!m_shown->holds(a)) {
            return {0, 0};
        }
        const qint64 firstMs = m_shown->driveMs(a);
        const qint64 lastMs = m_shown->driveMs(std::min(b - 1, m_shown->recordCount()));
        std::optional<qint64> first = alignment.referenceRecordAt(reference, firstMs);
        std::optional<qint64> last = alignment.referenceRecordAt(reference, lastMs);
        const bool startsBefore = alignment.referenceMs(firstMs) < reference.driveMs(1);
        if (!last) {
            if (alignment.referenceMs(lastMs) < reference.driveMs(1)) {
                return {0, 0};
            }
            last = reference.recordCount();
        }
        if (!first) {
            if (!startsBefore) {
                return {0, 0};
            }
            first = 1;
        }
        return {std::min(*first, m_records + 1), std::min(*last + 1, m_records + 1)};
    }

    // The place among this drive's records (fractional, as the chart's span counts) where the
    // reference's record falls.
    double placeOf(qint64 record) const
    {
        if (!timed()) {
            return double(record);
        }
        const qint64 at = m_reference.timeline->driveMs(record) - m_reference.alignment.offsetMs;
        const qint64 after = m_shown->recordAtDriveMs(at);
        const qint64 afterMs = m_shown->driveMs(after);
        if (after == m_shown->recordCount() && at > afterMs) {
            const qint64 step =
                after > 1 ? std::max<qint64>(1, afterMs - m_shown->driveMs(after - 1)) : 1;
            return double(after) + double(at - afterMs) / double(step);
        }
        if (after == 1 || afterMs <= at) {
            if (after == 1 && at < afterMs && m_shown->recordCount() > 1) {
                const qint64 step = std::max<qint64>(1, m_shown->driveMs(2) - afterMs);
                return 1.0 - double(afterMs - at) / double(step);
            }
            return double(after);
        }
        const qint64 beforeMs = m_shown->driveMs(after - 1);
        return double(after - 1) +
               double(at - beforeMs) / double(std::max<qint64>(1, afterMs - beforeMs));
    }

private:
    const LogTimeline *m_shown;
    const ReferenceSources &m_reference;
    qint64 m_records;
};

// The reference's records standing against each pixel column of a picture, found once for all
// its strips.
struct ReferenceColumns {
    // The readings the picture's strips draw.
    quint32 readings = 0;
    bool found = false;
    std::vector<std::pair<qint64, qint64>> spans;
    // Their ranges over each column's records, from the reference's summary in one pass.
    std::vector<RunRanges> summed;
};

// Draws the reference's channel of the same name as strip's (id, in the reference's channels,
// or a reading) under it: its range over the records standing against each pixel column, or its
// records' values where this drive's records are sparser than pixels.
void fillReferenceStrip(StripData &strip, const ChartSources &sources, const ChartSpan &span,
                        int columns, qint64 records, std::optional<qint64> cursor, bool &finer,
                        ReferenceColumns &standing)
{
    const ReferenceSources &reference = *sources.reference;
    const ReferenceMap map(sources);
    if (reference.summary == nullptr || map.records() == 0 || records == 0) {
        return;
    }
    const bool isReading = !LogChannels::isLogger(strip.reading);
    int id = strip.reading;
    QString unit;
    if (isReading) {
        const QString given = std::size_t(id) < reference.givenUnits.size()
                                  ? reference.givenUnits[std::size_t(id)]
                                  : QString();
        unit = given.isEmpty() ? readingUnit(id) : given;
    } else {
        const Result<int> found = reference.logger != nullptr
                                      ? reference.logger->channels().resolve(strip.name)
                                      : Result<int>(Failure{QString()});
        if (!found || !LogChannels::isLogger(*found)) {
            strip.referenceNote = tr("not in the reference");
            return;
        }
        id = *found;
        unit = reference.logger->channels().loggerUnit(id);
    }
    // The same channel in another unit is drawn in this drive's, where the two convert.
    std::optional<ShownUnit> toShown;
    if (unit.compare(strip.unit, Qt::CaseInsensitive) != 0) {
        toShown = Units::conversion(unit, strip.unit);
        if (!toShown) {
            strip.referenceNote = tr("in %1 in the reference: not drawn").arg(unit);
            return;
        }
    }
    const auto shownValue = [&toShown](float value) {
        return toShown && !std::isnan(value) ? ValueRange::narrowed(toShown->apply(double(value)))
                                             : value;
    };
    const quint32 bit = isReading ? 1u << id : 0u;
    const ChannelSummary *loggerSummary = isReading ? nullptr : reference.logger->summaryOf(id);
    if (!isReading && loggerSummary == nullptr) {
        strip.referenceNote = tr("not read from the reference");
        return;
    }
    const auto rangeOf = [&](qint64 a, qint64 b, std::size_t column) {
        ValueRange range;
        if (a >= b) {
            return range;
        }
        if (!isReading) {
            range = loggerSummary->range(a, b);
        } else if (b - a < DriveSummary::RunRecords && reference.fine != nullptr &&
                   reference.fine->holds(a, b, bit)) {
            range = reference.fine->range(id, a, b);
        } else {
            range = standing.summed[column][std::size_t(id)];
            finer = finer || b - a < DriveSummary::RunRecords;
        }
        if (toShown && !range.empty()) {
            range = {shownValue(range.low), shownValue(range.high)};
        }
        return range;
    };
    const auto valueOf = [&](qint64 record) -> std::optional<float> {
        if (!isReading) {
            const auto value = float(reference.logger->valueAt(id, record));
            return std::isnan(value) ? std::nullopt : std::optional(shownValue(value));
        }
        if (reference.fine == nullptr || !reference.fine->holds(record, record + 1, bit)) {
            finer = true;
            return std::nullopt;
        }
        const float value = reference.fine->at(id, record);
        return std::isnan(value) ? std::nullopt : std::optional(shownValue(value));
    };
    const double perColumn = span.records() / columns;
    if (perColumn < 1) {
        const qint64 a = std::max<qint64>(1, qint64(std::floor(span.first)) - 1);
        const qint64 b = std::min<qint64>(records + 1, qint64(std::ceil(span.end)) + 1);
        auto [from, to] = map.recordsOf(a, b);
        // A record either side too, so that the line runs to the edges.
        from = std::max<qint64>(1, from - 1);
        to = std::min(map.records() + 1, to + 1);
        for (qint64 record = from; record < to; ++record) {
            if (const std::optional<float> value = valueOf(record)) {
                strip.referencePoints.emplace_back(map.placeOf(record), *value);
            }
        }
    } else {
        if (!standing.found) {
            standing.found = true;
            standing.spans = columnSpans(span, columns, records);
            for (auto &records : standing.spans) {
                if (records.first < records.second) {
                    records = map.recordsOf(records.first, records.second);
                }
            }
            standing.summed = summedColumns(*reference.summary, standing.readings, standing.spans);
        }
        strip.referenceColumns.resize(std::size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const auto [from, to] = standing.spans[std::size_t(c)];
            strip.referenceColumns[std::size_t(c)] = rangeOf(from, to, std::size_t(c));
        }
    }
    if (cursor) {
        if (const std::optional<qint64> at = referenceRecordOf(sources, *cursor)) {
            if (const std::optional<float> value = valueOf(*at)) {
                strip.referenceValue = double(*value);
            }
        }
    }
}

// The range of what strip draws, for its axis.
ValueRange rangeShown(const StripData &strip)
{
    ValueRange shown;
    for (const ValueRange &range : strip.columns) {
        shown.take(range);
    }
    for (const float value : strip.values) {
        if (!std::isnan(value)) {
            shown.take(double(value));
        }
    }
    // The reference on the same axis: neither trace leaves the strip.
    for (const ValueRange &range : strip.referenceColumns) {
        shown.take(range);
    }
    for (const auto &[place, value] : strip.referencePoints) {
        shown.take(double(value));
    }
    return shown;
}

// A vertical line of a trace drawn a range a pixel column: at x, from y1 to y2.
struct ColumnLine {
    double x;
    double y1;
    double y2;
};

// The lines of a trace of ranges a pixel column: each from its lowest to its highest value,
// joined to the column before so that a steep change stays one line, at least a pixel so that a
// flat stretch stays a line; none for a column without a number, and none joined across a pause
// in logging where gaps are given.
template <typename YOf>
std::vector<ColumnLine> columnLines(const std::vector<ValueRange> &columns,
                                    const ChartLayout &layout, const ChartSpan &span,
                                    const std::vector<LoggingGap> &gaps, const YOf &yOf)
{
    std::vector<ColumnLine> lines;
    lines.reserve(columns.size());
    const ValueRange *before = nullptr;
    auto gap = gaps.begin();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ValueRange &range = columns[c];
        const double x = layout.left + double(c) + 0.5;
        while (gap != gaps.end() && gapX(span, *gap, layout.left, layout.width) < x) {
            before = nullptr;
            ++gap;
        }
        if (range.empty()) {
            before = nullptr;
            continue;
        }
        double low = range.low;
        double high = range.high;
        if (before != nullptr) {
            low = std::min(low, double(before->high));
            high = std::max(high, double(before->low));
        }
        lines.push_back({x, yOf(low), std::min(yOf(high), yOf(low) - 1)});
        before = &range;
    }
    return lines;
}

// Draws traces of column lines, each in its colour, the later over the earlier. On a raster
// device they are written into an image of the strip's and drawn at once: a line a pixel column
// through the painter costs as much as filling it, and a strip holds thousands; a vector device
// (an SVG file) gets the lines.
void drawColumnLines(QPainter &painter, const QRectF &rect,
                     const std::vector<std::pair<const std::vector<ColumnLine> *, QColor>> &traces)
{
    const QPaintEngine *engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster ||
        painter.transform().type() > QTransform::TxTranslate) {
        for (const auto &[lines, colour] : traces) {
            QVector<QLineF> drawn;
            drawn.reserve(qsizetype(lines->size()));
            for (const ColumnLine &line : *lines) {
                drawn.append(QLineF(line.x, line.y1, line.x, line.y2));
            }
            painter.setPen(QPen(colour, 1));
            painter.drawLines(drawn);
        }
        return;
    }
    const int left = int(std::floor(rect.left()));
    const int top = int(std::floor(rect.top())) - 1;
    QImage image(int(std::ceil(rect.width())) + 2, int(std::ceil(rect.height())) + 3,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    auto *const bits = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const int width = image.width();
    const int height = image.height();
    for (const auto &[lines, colour] : traces) {
        const QRgb pixel = qPremultiply(colour.rgba());
        for (const ColumnLine &line : *lines) {
            const int x = int(std::floor(line.x)) - left;
            if (x < 0 || x >= width) {
                continue;
            }
            const int from =
                std::clamp(int(std::floor(std::min(line.y1, line.y2))) - top, 0, height - 1);
            const int to =
                std::clamp(int(std::floor(std::max(line.y1, line.y2))) - top, 0, height - 1);
            for (int y = from; y <= to; ++y) {
                bits[y * stride + x] = pixel;
            }
        }
    }
    painter.drawImage(QPoint(left, top), image);
}

// The reference's trace of strip in its lighter colour: each pixel column from its lowest to
// its highest value, joined to the column before, or a line through its records' values.
template <typename YOf>
void paintReference(QPainter &painter, const StripData &strip, const ChartLayout &layout,
                    const ChartSpan &span, const YOf &yOf)
{
    if (strip.referenceColumns.empty() && strip.referencePoints.empty()) {
        return;
    }
    if (strip.referencePoints.empty()) {
        return; // its columns are drawn with the drive's
    }
    painter.setPen(QPen(referenceColour(strip.colour), 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    bool open = false;
    for (const auto &[place, value] : strip.referencePoints) {
        const QPointF point(span.xOf(place, layout.left, layout.width), yOf(double(value)));
        if (open) {
            path.lineTo(point);
        } else {
            path.moveTo(point);
            path.lineTo(point + QPointF(0.01, 0));
            open = true;
        }
    }
    painter.drawPath(path);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

QString convertedText(const QString &text, const ShownUnit &conversion)
{
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    if (!isNumber) {
        return text;
    }
    const double shown = conversion.apply(value);
    return conversion.digits >= 0 ? QString::number(shown, 'f', conversion.digits)
                                  : QString::number(shown, 'g', 6);
}

void convertStrip(StripData &strip, const ShownUnit &conversion)
{
    strip.unit = conversion.unit;
    const auto convert = [&conversion](float value) {
        return std::isnan(value) ? value : ValueRange::narrowed(conversion.apply(double(value)));
    };
    for (float &value : strip.values) {
        value = convert(value);
    }
    for (std::vector<ValueRange> *ranges : {&strip.columns, &strip.referenceColumns}) {
        for (ValueRange &range : *ranges) {
            if (!range.empty()) {
                // Every conversion offered keeps the order of values: the lowest stays lowest.
                range = {convert(range.low), convert(range.high)};
            }
        }
    }
    for (auto &point : strip.referencePoints) {
        point.second = convert(point.second);
    }
    if (strip.referenceValue) {
        strip.referenceValue = conversion.apply(*strip.referenceValue);
    }
    if (!strip.cursorText.isEmpty()) {
        strip.cursorText = convertedText(strip.cursorText, conversion);
    }
}

QString loggerValueText(ChannelSummaries &logger, int id, qint64 record)
{
    const auto value = float(logger.valueAt(id, record));
    if (std::isnan(value)) {
        return QStringLiteral("-");
    }
    // The strips hold floats: seven digits are all a float has.
    const LoggerChannel *channel = logger.channels().loggerChannel(id);
    const int digits = channel != nullptr && channel->digits >= 0 ? channel->digits : -1;
    return digits >= 0 ? QString::number(double(value), 'f', digits)
                       : QString::number(double(value), 'g', 7);
}

ChartLayout::ChartLayout(QSize size, int strips)
{
    width = std::max(1, size.width() - AxisWidth - RightMargin);
    timeAxisTop = std::max(0, size.height() - TimeAxisHeight);
    const int count = std::max(1, strips);
    const double each = std::max(1.0, (timeAxisTop - 4) / count);
    for (int i = 0; i < strips; ++i) {
        const double top = 4 + i * each + TitleHeight;
        this->strips.emplace_back(left, top, width, std::max(1.0, each - TitleHeight - StripGap));
    }
}

QString readingUnit(int reading)
{
    // As the sample logs write them and the gauges' scales read them.
    return ReadingTable::unitOf(reading);
}

QColor readingColour(int reading)
{
    static const std::array<QRgb, LogRecord::ReadingCount> colours = {
        0x1f77b4, 0xd62728, 0x2ca02c, 0x9467bd, 0x8c564b, 0xe377c2, 0x7f7f7f,
        0xbcbd22, 0x17becf, 0xff7f0e, 0x393b79, 0x637939, 0x843c39};
    return QColor(colours[std::size_t(reading)]);
}

QColor referenceColour(const QColor &colour)
{
    // Lighter, toward white: the same hue, so that a strip's two traces read as one channel.
    return colour.lighter(170);
}

std::optional<qint64> referenceRecordOf(const ChartSources &sources, qint64 record)
{
    if (sources.reference == nullptr || sources.reference->summary == nullptr) {
        return std::nullopt;
    }
    const ReferenceMap map(sources);
    if (!map.timed()) {
        return record >= 1 && record <= map.records() ? std::optional(record) : std::nullopt;
    }
    if (!sources.timeline->holds(record)) {
        return std::nullopt;
    }
    const std::optional<qint64> at = sources.reference->alignment.referenceRecordAt(
        *sources.reference->timeline, sources.timeline->driveMs(record));
    return at && *at <= map.records() ? at : std::nullopt;
}

QString textLike(double value, const QString &like, bool sign)
{
    bool isNumber = false;
    like.toDouble(&isNumber);
    QString text;
    if (isNumber) {
        const qsizetype point = like.indexOf(u'.');
        const int decimals = point < 0 ? 0 : int(like.size() - point - 1);
        text = QString::number(value, 'f', decimals);
        // "-0.0" says a difference that is none.
        if (text.startsWith(u'-') && text.toDouble() == 0) {
            text.remove(0, 1);
        }
    } else {
        text = valueText(value);
    }
    return sign && text.toDouble() > 0 ? u'+' + text : text;
}

QString referenceCursorText(const QString &shown, std::optional<double> reference)
{
    if (!reference) {
        return tr("ref -");
    }
    QString text = tr("ref %1").arg(textLike(*reference, shown));
    if (const std::optional<double> here = numberIn(shown)) {
        text += tr(", \u0394 %1").arg(textLike(*here - *reference, shown, true));
    }
    return text;
}

QColor chartSecondCursorColour()
{
    return QColor(0, 110, 190);
}

QColor chartCursorColour()
{
    return QColor(20, 20, 20);
}

QColor chartSelectionColour()
{
    return QColor(200, 220, 255);
}

QColor chartMarkColour()
{
    // A magenta no reading's trace is drawn in.
    return QColor(200, 0, 170);
}

QColor chartFoundColour()
{
    return QColor(255, 236, 150);
}

QColor chartFoundSelectedColour()
{
    return QColor(200, 225, 170);
}

QColor chartGapColour()
{
    return QColor(110, 110, 110);
}

QString valueText(double value)
{
    return QLocale::c().toString(value, 'g', 6);
}

ChartPicture chartPicture(const ChartSources &sources, const ChartChoice &choice, ChartSpan span,
                          QSize size, std::optional<qint64> cursor, const ReadingTexts *atCursor)
{
    ChartPicture picture;
    picture.span = span;
    picture.cursor = cursor;
    picture.compared = sources.reference != nullptr;
    const ChartLayout layout(size, int(choice.readings.size()));
    const qint64 records = sources.summary != nullptr ? sources.summary->recordCount() : 0;
    if (records == 0) {
        picture.note = tr("No records to draw yet.");
    }
    const int columns = layout.columns();
    const double perColumn = span.records() / columns;
    ReferenceColumns standing;
    for (const int reading : choice.readings) {
        standing.readings |= LogChannels::isLogger(reading) ? 0u : 1u << reading;
    }
    // Where every column is read from the summary, all the strips' readings are taken from it
    // in one pass a column.
    std::vector<RunRanges> summed;
    if (records > 0 && perColumn >= double(DriveSummary::RunRecords) && standing.readings != 0) {
        summed =
            summedColumns(*sources.summary, standing.readings, columnSpans(span, columns, records));
    }
    for (std::size_t i = 0; i < choice.readings.size(); ++i) {
        const int reading = choice.readings[i];
        StripData strip;
        strip.reading = reading;
        if (LogChannels::isLogger(reading)) {
            if (sources.logger != nullptr) {
                fillLoggerStrip(strip, *sources.logger, span, columns, records);
            }
            if (cursor && sources.logger != nullptr) {
                strip.cursorText = loggerValueText(*sources.logger, reading, *cursor);
            }
            if (sources.reference != nullptr) {
                fillReferenceStrip(strip, sources, span, columns, records, cursor,
                                   picture.wantsFinerRead, standing);
            }
            if (const auto conversion = choice.conversions.find(reading);
                conversion != choice.conversions.end()) {
                convertStrip(strip, conversion->second);
            }
            if (sources.reference != nullptr && cursor) {
                strip.referenceText = referenceCursorText(strip.cursorText, strip.referenceValue);
            }
            const ValueRange shown = rangeShown(strip);
            strip.axis = valueAxis(shown.low, shown.high, int(layout.strips[i].height()));
            picture.strips.push_back(std::move(strip));
            continue;
        }
        strip.name = QString::fromLatin1(LogRecord::ReadingNames[std::size_t(reading)]);
        const QString given = std::size_t(reading) < choice.givenUnits.size()
                                  ? choice.givenUnits[std::size_t(reading)]
                                  : QString();
        strip.unit = given.isEmpty() ? readingUnit(reading) : given;
        strip.colour = readingColour(reading);
        ValueRange shown;
        qint64 a = std::max<qint64>(1, qint64(std::floor(span.first)));
        qint64 b = std::min<qint64>(records + 1, qint64(std::ceil(span.end)));
        if (records > 0 && perColumn < 1 && sources.fine != nullptr &&
            sources.fine->holds(a, b, 1u << reading)) {
            // A record either side too, where read, so that the line runs to the edges.
            a = std::max(a - 1, sources.fine->first);
            b = std::min(b + 1, sources.fine->end);
            strip.firstRecord = a;
            for (qint64 record = a; record < b; ++record) {
                const float value = sources.fine->at(reading, record);
                strip.values.push_back(value);
                if (!std::isnan(value)) {
                    shown.take(double(value));
                }
            }
        } else if (records > 0) {
            strip.columns = columnRanges(sources, reading, span, columns, records,
                                         picture.wantsFinerRead, summed);
            for (const ValueRange &range : strip.columns) {
                shown.take(range);
            }
        }
        if (atCursor != nullptr && !(*atCursor)[std::size_t(reading)].isEmpty()) {
            strip.cursorText = (*atCursor)[std::size_t(reading)];
        } else if (cursor) {
            strip.cursorText = QStringLiteral("-");
        }
        if (sources.reference != nullptr) {
            fillReferenceStrip(strip, sources, span, columns, records, cursor,
                               picture.wantsFinerRead, standing);
            shown = rangeShown(strip);
        }
        if (const auto conversion = choice.conversions.find(reading);
            conversion != choice.conversions.end()) {
            convertStrip(strip, conversion->second);
            shown = rangeShown(strip);
        }
        if (sources.reference != nullptr && cursor) {
            strip.referenceText = referenceCursorText(strip.cursorText, strip.referenceValue);
        }
        strip.axis = valueAxis(shown.low, shown.high, int(layout.strips[i].height()));
        picture.strips.push_back(std::move(strip));
    }
    addTimeTicks(picture, sources, choice.timeAxis, layout.width);
    if (sources.timeline != nullptr && sources.timeline->form()) {
        const auto first = qint64(std::floor(span.first));
        const auto end = qint64(std::ceil(span.end));
        const std::vector<LoggingGap> &gaps = sources.timeline->gaps();
        auto gap = std::lower_bound(
            gaps.begin(), gaps.end(), first,
            [](const LoggingGap &gap, qint64 record) { return gap.after < record; });
        // More gaps than pixels would draw a grey wall: a line for each pixel at most.
        for (; gap != gaps.end() && gap->after < end &&
               picture.gaps.size() < std::size_t(layout.columns());
             ++gap) {
            picture.gaps.push_back(*gap);
        }
    }
    return picture;
}

void paintChart(QPainter &painter, QSize size, const ChartPicture &picture)
{
    const ChartLayout layout(size, int(picture.strips.size()));
    const ChartSpan &span = picture.span;
    const auto xOf = [&](double record) { return span.xOf(record, layout.left, layout.width); };
    const double recordWidth = layout.width / span.records();
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont small = painter.font();
    small.setPixelSize(11);
    painter.setFont(small);
    const QFontMetrics metrics(small);

    for (std::size_t i = 0; i < picture.strips.size(); ++i) {
        const StripData &strip = picture.strips[i];
        const QRectF rect = layout.strips[i];
        const ValueAxis &axis = strip.axis;
        const auto yOf = [&](double value) {
            return rect.bottom() - (value - axis.low) / (axis.high - axis.low) * rect.height();
        };
        painter.setClipping(false);
        // The title: name, unit and the value at the cursor.
        QFont bold = small;
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(strip.colour);
        // A channel without a unit (a count, one of the user's own) is titled by its name.
        const QString title = strip.unit.isEmpty()
                                  ? strip.name
                                  : QStringLiteral("%1 (%2)").arg(strip.name, strip.unit);
        painter.drawText(QPointF(rect.left(), rect.top() - 5), title);
        double titleRight = rect.left() + QFontMetrics(bold).horizontalAdvance(title);
        if (!strip.cursorText.isEmpty()) {
            painter.setPen(Qt::black);
            painter.drawText(QPointF(titleRight + 12, rect.top() - 5), strip.cursorText);
            titleRight += 12 + QFontMetrics(bold).horizontalAdvance(strip.cursorText);
        }
        painter.setFont(small);
        // The reference beside: its value and the difference, or why it is not drawn.
        const QString referenceTitle =
            strip.referenceNote.isEmpty() ? strip.referenceText : strip.referenceNote;
        if (!referenceTitle.isEmpty()) {
            painter.setPen(referenceColour(strip.colour).darker(150));
            painter.drawText(QPointF(titleRight + 10, rect.top() - 5), referenceTitle);
        }
        // What the channel did between the cursors, at the right; the first strip's line says
        // the span too.
        QString between = strip.betweenText;
        if (i == 0 && !picture.betweenText.isEmpty()) {
            between = between.isEmpty() ? picture.betweenText
                                        : picture.betweenText + QStringLiteral("   ") + between;
        }
        if (!between.isEmpty()) {
            painter.setPen(chartSecondCursorColour());
            painter.drawText(QRectF(rect.left(), rect.top() - 5 - metrics.ascent(), rect.width(),
                                    metrics.height()),
                             Qt::AlignRight | Qt::AlignTop, between);
        }
        // The selection and the found records, under everything else; where they meet, a shade
        // of both, so that neither hides the other. Opaque shades: a see-through fill this
        // large is blended by Qt on threads of its own.
        QRectF selected;
        if (picture.selection) {
            const QRectF band(
                QPointF(xOf(double(picture.selection->first)) - recordWidth / 2, rect.top()),
                QPointF(xOf(double(picture.selection->second)) + recordWidth / 2, rect.bottom()));
            selected = band.intersected(rect).adjusted(0, 0, 1, 0);
            painter.fillRect(selected, chartSelectionColour());
        }
        for (const auto &[first, last] : picture.found) {
            const QRectF band(QPointF(xOf(double(first)) - recordWidth / 2, rect.top()),
                              QPointF(xOf(double(last)) + recordWidth / 2, rect.bottom()));
            const QRectF found = band.intersected(rect).adjusted(0, 0, 1, 0);
            painter.fillRect(found, chartFoundColour());
            if (!selected.isEmpty() && found.intersects(selected)) {
                painter.fillRect(found.intersected(selected), chartFoundSelectedColour());
            }
        }
        // The vertical axis and its grid.
        painter.setPen(QColor(228, 228, 228));
        for (const double tick : axis.ticks) {
            painter.drawLine(QLineF(rect.left(), yOf(tick), rect.right(), yOf(tick)));
        }
        painter.setPen(QColor(90, 90, 90));
        for (const double tick : axis.ticks) {
            const QString text = tickText(tick, axis.step);
            painter.drawText(QRectF(0, yOf(tick) - 7, layout.left - 6, 14),
                             Qt::AlignRight | Qt::AlignVCenter, text);
        }
        painter.setPen(QColor(170, 170, 170));
        painter.drawRect(rect);
        // The trace, over the reference's.
        painter.setClipRect(rect.adjusted(0, -1, 1, 1));
        paintReference(painter, strip, layout, span, yOf);
        painter.setPen(QPen(strip.colour, 1));
        if (!strip.columns.empty() || !strip.referenceColumns.empty()) {
            // The reference's columns under the drive's, in one pass: neither costs a second
            // fill of the strip. The reference's own pauses are not known here: its line runs on.
            const std::vector<ColumnLine> reference =
                columnLines(strip.referenceColumns, layout, span, {}, yOf);
            const std::vector<ColumnLine> drive =
                columnLines(strip.columns, layout, span, picture.gaps, yOf);
            drawColumnLines(painter, rect,
                            {{&reference, referenceColour(strip.colour)}, {&drive, strip.colour}});
        } else if (!strip.values.empty()) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath path;
            bool open = false;
            auto gap = picture.gaps.begin();
            for (std::size_t k = 0; k < strip.values.size(); ++k) {
                const float value = strip.values[k];
                const qint64 record = strip.firstRecord + qint64(k);
                // The line does not run across a pause in logging.
                while (gap != picture.gaps.end() && gap->after < record) {
                    open = false;
                    ++gap;
                }
                if (std::isnan(value)) {
                    open = false;
                    continue;
                }
                const QPointF point(xOf(double(strip.firstRecord + qint64(k))), yOf(value));
                if (open) {
                    path.lineTo(point);
                } else {
                    path.moveTo(point);
                    // A record alone between gaps still shows.
                    path.lineTo(point + QPointF(0.01, 0));
                    open = true;
                }
            }
            painter.drawPath(path);
            if (recordWidth >= PointSpacing) {
                painter.setBrush(strip.colour);
                for (std::size_t k = 0; k < strip.values.size(); ++k) {
                    if (!std::isnan(strip.values[k])) {
                        painter.drawEllipse(QPointF(xOf(double(strip.firstRecord + qint64(k))),
                                                    yOf(strip.values[k])),
                                            2.5, 2.5);
                    }
                }
                painter.setBrush(Qt::NoBrush);
            }
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        // Pauses in logging, marks and the cursor across the strip.
        painter.setPen(QPen(chartGapColour(), 1, Qt::DotLine));
        for (const LoggingGap &gap : picture.gaps) {
            const double x = gapX(span, gap, layout.left, layout.width);
            painter.drawLine(QLineF(x, rect.top(), x, rect.bottom()));
        }
        painter.setPen(QPen(chartMarkColour(), 1, Qt::DashLine));
        for (const qint64 mark : picture.marks) {
            const double x = std::floor(xOf(double(mark))) + 0.5;
            painter.drawLine(QLineF(x, rect.top(), x, rect.bottom()));
        }
        if (picture.cursor) {
            painter.setPen(QPen(chartCursorColour(), 1));
            // Kept off the strip's frame, where the first and the last record would hide it.
            const double x =
                std::clamp(std::floor(xOf(double(*picture.cursor))) + 0.5,
                           std::floor(rect.left()) + 1.5, std::ceil(rect.right()) - 1.5);
            painter.drawLine(QLineF(x, rect.top(), x, rect.bottom()));
        }
        if (picture.secondCursor) {
            painter.setPen(QPen(chartSecondCursorColour(), 1, Qt::DashLine));
            const double x =
                std::clamp(std::floor(xOf(double(*picture.secondCursor))) + 0.5,
                           std::floor(rect.left()) + 1.5, std::ceil(rect.right()) - 1.5);
            painter.drawLine(QLineF(x, rect.top(), x, rect.bottom()));
        }
        painter.setClipping(false);
    }

    // The time axis.
    painter.setPen(QColor(90, 90, 90));
    const double axisY = layout.timeAxisTop;
    // Where the logger paused, round times fall on records close together: a label that would
    // run into the one before is left out.
    double lastRight = -1e9;
    for (const auto &[record, label] : picture.timeTicks) {
        const double x = std::floor(xOf(record)) + 0.5;
        if (x < layout.left || x > layout.left + layout.width) {
            continue;
        }
        const double textWidth = metrics.horizontalAdvance(label);
        const double textLeft = std::clamp(x - textWidth / 2, 0.0, size.width() - textWidth);
        if (textLeft < lastRight + 8) {
            continue;
        }
        lastRight = textLeft + textWidth;
        painter.drawLine(QLineF(x, axisY, x, axisY + 4));
        painter.drawText(QPointF(textLeft, axisY + 4 + metrics.ascent()), label);
    }
    // The axis's title centred under its labels.
    const QRectF titleRow(layout.left, axisY + 4 + metrics.height(), layout.width,
                          metrics.height());
    painter.drawText(titleRow, Qt::AlignHCenter | Qt::AlignTop, picture.timeAxisTitle);
    // What the shades and the dashed lines over the strips are, on the title's row at the right:
    // only those drawn.
    // The text, and 0 found, 1 selected, 2 a mark, 3 a pause, 4 this drive's trace, 5 the
    // reference's.
    std::vector<std::pair<QString, int>> legend;
    if (picture.compared) {
        legend.emplace_back(tr("this drive"), 4);
        legend.emplace_back(tr("reference"), 5);
    }
    if (!picture.found.empty()) {
        legend.emplace_back(tr("found"), 0);
    }
    if (picture.selection) {
        legend.emplace_back(tr("selected"), 1);
    }
    if (!picture.marks.empty()) {
        legend.emplace_back(tr("mark"), 2);
    }
    if (!picture.gaps.empty()) {
        legend.emplace_back(tr("logging stopped"), 3);
    }
    double right = titleRow.right();
    const double swatch = metrics.height() * 0.8;
    for (auto item = legend.rbegin(); item != legend.rend(); ++item) {
        const double textWidth = metrics.horizontalAdvance(item->first);
        const double textLeft = right - textWidth;
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(QPointF(textLeft, titleRow.top() + metrics.ascent()), item->first);
        const QRectF box(textLeft - swatch - 4, titleRow.top() + (metrics.height() - swatch) / 2,
                         swatch, swatch);
        if (item->second >= 4) {
            // A trace's two styles, in the first strip's colour: solid, and lighter.
            const QColor colour =
                picture.strips.empty() ? QColor(90, 90, 90) : picture.strips.front().colour;
            painter.setPen(QPen(item->second == 4 ? colour : referenceColour(colour), 2));
            painter.drawLine(QLineF(box.left(), box.center().y(), box.right(), box.center().y()));
        } else if (item->second >= 2) {
            painter.setPen(item->second == 2 ? QPen(chartMarkColour(), 1, Qt::DashLine)
                                             : QPen(chartGapColour(), 1, Qt::DotLine));
            painter.drawLine(QLineF(box.center().x(), box.top(), box.center().x(), box.bottom()));
        } else {
            painter.fillRect(box, item->second == 0 ? chartFoundColour() : chartSelectionColour());
        }
        right = box.left() - 12;
    }
    if (!picture.note.isEmpty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, picture.note);
    }
    painter.restore();
}

} // namespace Veltrane
