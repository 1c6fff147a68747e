// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/StripsWidget.h"

#include "ui/drive/ReadingControls.h"

#include "log/index/LogTimeline.h"

#include <QCursor>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Veltrane {

namespace {

// How near the mouse must be to a mark for its note, in pixels.
constexpr double MarkReach = 3;

} // namespace

// Qt skips erasing the background before each paint here, so what paintChart draws is all that
// covers the widget.
StripsWidget::StripsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("strips"));
    setAccessibleName(tr("Readings over time"));
    setMinimumSize(320, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void StripsWidget::setSources(const ChartSources &sources)
{
    m_sources = sources;
    invalidate();
}

void StripsWidget::setChoice(const ChartChoice &choice)
{
    m_choice = choice;
    invalidate();
}

void StripsWidget::setRecordCount(qint64 records)
{
    // Whether the old span showed every record is judged against the old count, before it changes.
    // For example, with 100 records shown as [1, 101), growing to 150 re-fits to [1, 151). A span
    // that runs past a count that shrank is re-fitted too.
    const bool wasWhole = m_span.first <= 1 && m_span.end >= double(m_records) + 1;
    m_records = records;
    if (wasWhole || m_span.end > double(records) + 1) {
        showWholeDrive();
    } else {
        invalidate();
    }
}

void StripsWidget::setSpan(ChartSpan span)
{
    // The span is at least FewestRecords wide and no wider than the drive, and it starts within
    // [1, 1 + total − width]. For example, 100 records and {95, 115} give width 20 and first
    // clamped to 81, so [81, 101). A drive of 3 records still spans [1, 9).
    const double total = std::max(double(m_records), FewestRecords);
    const double width = std::clamp(span.records(), FewestRecords, total);
    span.first = std::clamp(span.first, 1.0, std::max(1.0, 1 + total - width));
    span.end = span.first + width;
    // An unchanged span neither repaints nor emits spanChanged, so a listener that sets the span
    // back ends the round there.
    if (span.first == m_span.first && span.end == m_span.end) {
        return;
    }
    m_span = span;
    invalidate();
    Q_EMIT spanChanged();
}

void StripsWidget::showWholeDrive()
{
    setSpan({1, 1 + std::max(double(m_records), FewestRecords)});
}

// Announced only when the record differs, so repeated calls with the same record leave the
// description alone.
void StripsWidget::setCursor(std::optional<qint64> record, const ReadingTexts &readings)
{
    if (record != m_cursor) {
        // Where the cursor stands, for a screen reader.
        setAccessibleDescription(record ? tr("Cursor at record %1").arg(*record) : QString());
    }
    m_cursor = record;
    m_cursorReadings = readings;
    const bool whole = m_span.first <= 1 && m_span.end >= double(m_records) + 1;
    const bool past = record && double(*record) >= m_span.end;
    // A followed log's new record may be shown before the summary holds it: the whole drive
    // stays whole then, and grows once the summary does.
    if (record && m_records > 0 && (double(*record) < m_span.first || past) && !(whole && past)) {
        // Playback left the span: it moves on by most of its width, the cursor near its start
        // going forward and near its end going back.
        const double width = m_span.records();
        // Going forward from [100, 200) to record 250 gives first = 240: the cursor sits 10% in.
        // Going back to record 50 gives first = −40, which setSpan clamps to 1. setSpan
        // invalidates, so the rebuild takes m_cursor and m_cursorReadings stored above.
        const double first = double(*record) >= m_span.end ? double(*record) - width * 0.1
                                                           : double(*record) - width * 0.9;
        setSpan({first, first + width});
        return;
    }
    // A picture already due to be rebuilt will take the new cursor from m_cursor then.
    if (m_dirty) {
        update();
        return;
    }
    // Only the cursor moved: the traces stay as they are.
    m_picture.cursor = record;
    // Only the cursor texts are recomputed in place. A logger channel asks the logger for its
    // value, or gets "-" with no record or no logger.
    for (StripData &strip : m_picture.strips) {
        if (LogChannels::isLogger(strip.reading)) {
            strip.cursorText = record && m_sources.logger != nullptr
                                   ? loggerValueText(*m_sources.logger, strip.reading, *record)
                                   : QStringLiteral("-");
            if (const auto conversion = m_choice.conversions.find(strip.reading);
                conversion != m_choice.conversions.end()) {
                strip.cursorText = convertedText(strip.cursorText, conversion->second);
            }
            continue;
        }
        // Readings are indexed by the strip's reading id, so every non-logger id must index
        // ReadingTexts. An empty text shows as "-", and the conversion is applied to the text as
        // the log writes it.
        const QString &value = readings[std::size_t(strip.reading)];
        strip.cursorText = value.isEmpty() ? QStringLiteral("-") : value;
        if (const auto conversion = m_choice.conversions.find(strip.reading);
            conversion != m_choice.conversions.end()) {
            strip.cursorText = convertedText(strip.cursorText, conversion->second);
        }
    }
    update();
}

void StripsWidget::setMarks(std::vector<qint64> marks, std::vector<QString> notes)
{
    m_marks = std::move(marks);
    m_notes = std::move(notes);
    overlayChanged();
}

void StripsWidget::setFound(std::vector<std::pair<qint64, qint64>> found)
{
    m_found = std::move(found);
    overlayChanged();
}

void StripsWidget::setSelection(std::optional<std::pair<qint64, qint64>> selection)
{
    m_selection = selection;
    overlayChanged();
}

void StripsWidget::clearSelection()
{
    if (!m_selection) {
        return;
    }
    setSelection(std::nullopt);
    Q_EMIT selectionChanged();
}

// Marks, found spans and the selection sit over the traces and are copied straight into the
// current picture. While the picture is dirty, picture() copies them when it rebuilds.
void StripsWidget::overlayChanged()
{
    // Drawn over the traces: the strips are not built again for them.
    if (!m_dirty) {
        m_picture.marks = m_marks;
        m_picture.found = m_found;
        m_picture.selection = m_selection;
        showSecondCursor();
    }
    update();
}

void StripsWidget::setNote(const QString &note)
{
    m_note = note;
    invalidate();
}

void StripsWidget::sourcesChanged()
{
    invalidate();
}

void StripsWidget::invalidate()
{
    m_dirty = true;
    update();
}

void StripsWidget::showSecondCursor()
{
    // The between texts show only while a second cursor is set. A strip whose channel has no entry
    // in the map gets an empty text.
    m_picture.secondCursor = m_secondCursor;
    m_picture.betweenText = m_secondCursor ? m_betweenSpan : QString();
    for (StripData &strip : m_picture.strips) {
        const auto text = m_betweenChannels.find(strip.reading);
        strip.betweenText =
            m_secondCursor && text != m_betweenChannels.end() ? text->second : QString();
    }
}

void StripsWidget::setSecondCursor(std::optional<qint64> record)
{
    // Kept within [1, m_records]. With no records yet, the record is stored as given.
    if (record && m_records > 0) {
        record = std::clamp<qint64>(*record, 1, m_records);
    }
    if (record == m_secondCursor) {
        return;
    }
    m_secondCursor = record;
    // Dropping the second cursor also drops the texts measured against it, so a later second
    // cursor does not show stale ones.
    if (!record) {
        m_betweenSpan.clear();
        m_betweenChannels.clear();
    }
    overlayChanged();
    Q_EMIT secondCursorChanged();
}

bool StripsWidget::setSecondCursorAtMouse()
{
    // Uses the pointer's global position rather than an event's. It fails over the value axes at
    // the left, the right margin, or outside the widget, and leaves the second cursor as it was.
    const QPoint at = mapFromGlobal(QCursor::pos());
    const ChartLayout shown = layout();
    if (!rect().contains(at) || at.x() < shown.left || at.x() > shown.left + shown.width) {
        return false;
    }
    setSecondCursor(recordAtX(at.x()));
    return true;
}

void StripsWidget::setBetween(QString span, std::map<int, QString> channels)
{
    m_betweenSpan = std::move(span);
    m_betweenChannels = std::move(channels);
    overlayChanged();
}

// The picture is built lazily, on the first call after anything invalidated it. chartPicture takes
// no overlays, so they are added afterwards. A note set here replaces the picture's own note only
// when it is not empty.
const ChartPicture &StripsWidget::picture()
{
    if (!m_dirty) {
        return m_picture;
    }
    m_picture = chartPicture(m_sources, m_choice, m_span, size(), m_cursor, &m_cursorReadings);
    m_picture.marks = m_marks;
    m_picture.found = m_found;
    m_picture.selection = m_selection;
    showSecondCursor();
    if (!m_note.isEmpty()) {
        m_picture.note = m_note;
    }
    m_dirty = false;
    // m_finerReadDue keeps a single ask pending however many paints find the span too coarse
    // before it runs.
    if (m_picture.wantsFinerRead && !m_finerReadDue) {
        // Asked once the paint that found it is over: a paint draws from what is in memory.
        m_finerReadDue = true;
        QTimer::singleShot(0, this, &StripsWidget::askForFinerRead);
    }
    return m_picture;
}

void StripsWidget::askForFinerRead()
{
    // Asked here and now: the picture built for it schedules no second ask.
    m_finerReadDue = true;
    const bool wanted = picture().wantsFinerRead;
    m_finerReadDue = false;
    if (wanted) {
        // The range covers the records the fractional span touches plus one past its end, and
        // never starts below record 1. For example, span [10.4, 30.7) asks for (10, 32).
        Q_EMIT finerReadWanted(std::max<qint64>(1, qint64(std::floor(m_span.first))),
                               qint64(std::ceil(m_span.end)) + 1);
    }
}

ChartLayout StripsWidget::layout() const
{
    return ChartLayout(size(), int(m_choice.readings.size()));
}

double StripsWidget::xOfRecord(qint64 record) const
{
    const ChartLayout chart = layout();
    return m_span.xOf(double(record), chart.left, chart.width);
}

qint64 StripsWidget::recordAtX(double x) const
{
    const ChartLayout chart = layout();
    // A record left of the plot clamps to 1 and one right of it to the last record. With no
    // records the result is 1.
    return std::clamp<qint64>(m_span.recordAt(x, chart.left, chart.width), 1,
                              std::max<qint64>(1, m_records));
}

void StripsWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChart(painter, size(), picture());
}

void StripsWidget::resizeEvent(QResizeEvent *)
{
    // The plot's width sets how many pixel columns the strips summarise, so the picture is built
    // again.
    invalidate();
}

void StripsWidget::chooseRecordAt(double x)
{
    // With no records there is nothing to choose, and no signal.
    if (m_records == 0) {
        return;
    }
    const qint64 record = recordAtX(x);
    // recordChosen is emitted only when the record under the mouse changes, so a scrub within one
    // record's pixels emits once.
    if (record != m_lastChosen) {
        m_lastChosen = record;
        Q_EMIT recordChosen(record);
    }
}

void StripsWidget::mousePressEvent(QMouseEvent *event)
{
    const double x = event->position().x();
    // Kept for every button: a pan measures from the span at the press, and a Ctrl release uses
    // the press position.
    m_dragStartX = x;
    m_dragStartSpan = m_span;
    if (event->button() == Qt::MiddleButton) {
        m_drag = Drag::Pan;
    } else if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        // Alt+click is taken by many window managers: Ctrl+click sets the second cursor, at once
        // where no reference could be dragged instead.
        if (m_referenceMovable) {
            m_drag = Drag::CtrlPress;
        } else {
            setSecondCursor(recordAtX(x));
        }
    } else if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
        m_drag = Drag::Select;
        m_dragStartRecord = recordAtX(x);
        // The selection starts as one record. If the release leaves it at one record, it is
        // dropped.
        setSelection(std::pair(m_dragStartRecord, m_dragStartRecord));
    } else if (event->button() == Qt::LeftButton) {
        m_drag = Drag::Scrub;
        // Records start at 1, so resetting to 0 makes a new click emit even on the record already
        // chosen.
        m_lastChosen = 0;
        chooseRecordAt(x);
    }
    event->accept();
}

void StripsWidget::mouseMoveEvent(QMouseEvent *event)
{
    const double x = event->position().x();
    switch (m_drag) {
    case Drag::None:
        break;
    case Drag::Scrub:
        chooseRecordAt(x);
        break;
    case Drag::Select: {
        const qint64 record = recordAtX(x);
        setSelection(
            std::pair(std::min(record, m_dragStartRecord), std::max(record, m_dragStartRecord)));
        break;
    }
    case Drag::CtrlPress:
        // A few pixels tell a drag from a click that wobbled.
        if (std::abs(x - m_dragStartX) < 4) {
            break;
        }
        m_drag = Drag::MoveReference;
        [[fallthrough]];
    case Drag::MoveReference:
        // Pixels become records at the span's scale, counted from the press rather than the last
        // move. For example, 200 records over 400 pixels and a 50-pixel drag give 25 records.
        Q_EMIT referenceDragged((x - m_dragStartX) * m_span.records() / layout().width, false);
        break;
    case Drag::Pan: {
        // Measured from the span at the press, so the span does not drift with rounding. Dragging
        // left moves it later.
        const double shift = (m_dragStartX - x) * m_dragStartSpan.records() / layout().width;
        setSpan({m_dragStartSpan.first + shift, m_dragStartSpan.end + shift});
        break;
    }
    }
    event->accept();
}

void StripsWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::Select) {
        if (m_selection && m_selection->first == m_selection->second) {
            setSelection(std::nullopt);
        }
        // Emitted at the end of every Shift+drag, including one whose selection was dropped.
        Q_EMIT selectionChanged();
    } else if (m_drag == Drag::CtrlPress) {
        // A Ctrl+press that never moved 4 pixels sets the second cursor where it was pressed.
        setSecondCursor(recordAtX(m_dragStartX));
    } else if (m_drag == Drag::MoveReference) {
        // The same offset as the last move, with finished set so the reference can be fixed there.
        Q_EMIT referenceDragged(
            (event->position().x() - m_dragStartX) * m_span.records() / layout().width, true);
    }
    m_drag = Drag::None;
    event->accept();
}

void StripsWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    showWholeDrive();
    event->accept();
}

void StripsWidget::zoomAround(double x, double factor)
{
    const ChartLayout chart = layout();
    // The fractional record under x stays under x. For example, span [1, 101) over 400 pixels from
    // 62, with x = 262, gives at = 51. With factor 0.8 the width is 80 and first = 51 − 50 × 80 /
    // 100 = 11, so [11, 91).
    const double at = m_span.first + (x - chart.left) * m_span.records() / chart.width;
    const double width = std::max(FewestRecords, m_span.records() * factor);
    const double first = at - (at - m_span.first) * width / m_span.records();
    setSpan({first, first + width});
}

void StripsWidget::panBy(double records)
{
    setSpan({m_span.first + records, m_span.end + records});
}

void StripsWidget::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Shift turns a vertical wheel into a horizontal one on some platforms.
    const double notches = double(delta.y() != 0 ? delta.y() : delta.x()) / 120;
    // A wheel turned away from the user gives a positive count: with 100 records shown, one notch
    // pans 10 records earlier or zooms in to 0.8 of the width. The opposite turn zooms out to
    // 1.25.
    if (event->modifiers() & Qt::ShiftModifier || delta.y() == 0) {
        panBy(-notches * PanPerNotch * m_span.records());
    } else {
        zoomAround(event->position().x(), std::pow(ZoomPerNotch, notches));
    }
    event->accept();
}

QString StripsWidget::tooltipAt(QPoint position)
{
    if (m_records == 0) {
        return {};
    }
    const ChartLayout chart = layout();
    if (position.x() < chart.left || position.x() >= chart.left + chart.width) {
        return {};
    }
    const ChartPicture &shown = picture();
    const qint64 record = recordAtX(position.x());
    QStringList lines;
    QString where = tr("Record %1").arg(QLocale().toString(record));
    if (m_sources.timeline != nullptr && m_sources.timeline->holds(record)) {
        where += QStringLiteral(" · ") + formatDuration(m_sources.timeline->driveMs(record)) +
                 tr(" into the drive");
    }
    if (std::any_of(m_found.begin(), m_found.end(), [record](const auto &span) {
            return span.first <= record && record <= span.second;
        })) {
        where += tr(" · found");
    }
    lines << where;
    // The pixel column under the mouse, counted from the plot's left edge and kept within the
    // strips' columns.
    const auto column =
        std::size_t(std::clamp(int(position.x() - chart.left), 0, chart.columns() - 1));
    for (const StripData &strip : shown.strips) {
        QString value = QStringLiteral("-");
        // Sparse strips hold a value per record from firstRecord; dense ones hold a range per
        // column. NaN and missing entries both read "-".
        if (!strip.values.empty()) {
            const qint64 index = record - strip.firstRecord;
            if (index >= 0 && index < qint64(strip.values.size()) &&
                !std::isnan(strip.values[std::size_t(index)])) {
                value = valueText(strip.values[std::size_t(index)]);
            }
        } else if (column < strip.columns.size() && !strip.columns[column].empty()) {
            const ValueRange &range = strip.columns[column];
            value = range.low == range.high
                        ? valueText(range.low)
                        : tr("%1 to %2").arg(valueText(range.low), valueText(range.high));
        }
        QString line = QStringLiteral("%1: %2 %3").arg(strip.name, value, strip.unit);
        // The reference's there too, where one is drawn.
        QString reference;
        if (column < strip.referenceColumns.size() && !strip.referenceColumns[column].empty()) {
            const ValueRange &range = strip.referenceColumns[column];
            reference = range.low == range.high
                            ? valueText(range.low)
                            : tr("%1 to %2").arg(valueText(range.low), valueText(range.high));
        } else if (!strip.referencePoints.empty()) {
            // The reference's record standing at or before the mouse.
            const auto after = std::upper_bound(
                strip.referencePoints.begin(), strip.referencePoints.end(), double(record) + 0.5,
                [](double place, const auto &point) { return place < point.first; });
            if (after != strip.referencePoints.begin()) {
                reference = valueText(std::prev(after)->second);
            }
        }
        if (!reference.isEmpty()) {
            line += tr(" (reference %1)").arg(reference);
        }
        lines << line;
    }
    for (const LoggingGap &gap : shown.gaps) {
        // Gaps and marks are matched within MarkReach pixels, so several near the mouse each add a
        // line.
        if (std::abs(gapX(m_span, gap, chart.left, chart.width) - position.x()) <= MarkReach) {
            lines << tr("Nothing logged for %1 after record %2")
                         .arg(formatDuration(gap.lengthMs), QLocale().toString(gap.after));
        }
    }
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        if (std::abs(xOfRecord(m_marks[i]) - position.x()) <= MarkReach) {
            // Notes pair with marks by index; a mark without a note gets the plain line.
            const QString note = i < m_notes.size() ? m_notes[i] : QString();
            lines << (note.isEmpty()
                          ? tr("Mark at record %1").arg(QLocale().toString(m_marks[i]))
                          : tr("Mark at record %1: %2").arg(QLocale().toString(m_marks[i]), note));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool StripsWidget::event(QEvent *event)
{
    // A tooltip event answered here ends its handling. Every other event goes on to QWidget.
    return answerToolTip(*this, event,
                         [this](QPointF place) { return tooltipAt(place.toPoint()); }) ||
           QWidget::event(event);
}

} // namespace Veltrane
