// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/ScatterView.h"

#include "log/file/ReadingName.h"
#include "ui/drive/ChartFile.h"
#include "ui/drive/DriveSettings.h"
#include "ui/drive/ReadingControls.h"
#include "ui/drive/RecordFilterBar.h"
#include "ui/drive/StripChart.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace Veltrane {

namespace {

// A tooltip names a point this near the mouse, in pixels.
constexpr double ToolTipReach = 12;

} // namespace

ScatterPlot::ScatterPlot(QWidget *parent) : QWidget(parent)
{
    // The object name is what the settings and tests find the plot by.
    setObjectName(QStringLiteral("scatterPlot"));
    setAccessibleName(tr("Scatter of two readings"));
    setMinimumSize(240, 180);
    // Mouse tracking delivers moves with no button held; mouseMoveEvent acts only while a
    // middle-button drag has set m_panFrom.
    setMouseTracking(true);
}

void ScatterPlot::setPicture(ScatterPicture picture)
{
    // scatterPicture leaves shown empty, so the ring of the record in view is carried over into
    // each new picture.
    picture.shown = m_picture.shown;
    m_picture = std::move(picture);
    update();
}

void ScatterPlot::setShown(std::optional<QPointF> shown)
{
    // This runs for each record during playback, so the plot is repainted only when the ring
    // moves.
    if (shown != m_picture.shown) {
        m_picture.shown = shown;
        update();
    }
}

void ScatterPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Between a resize and the redraw its resized signal asks for, the picture is for another
    // size. Drawing it would misplace everything, so the plot is left white.
    if (m_picture.size == size()) {
        paintScatter(painter, m_picture);
    } else {
        painter.fillRect(rect(), Qt::white);
    }
}

void ScatterPlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}

void ScatterPlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The place in pixels; ScatterView turns it into the nearest record.
        Q_EMIT clickedAt(event->position());
    } else if (event->button() == Qt::MiddleButton) {
        // Where the middle-button drag starts; each move below pans by the step since the last
        // one.
        m_panFrom = event->position();
    }
}

void ScatterPlot::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panFrom) {
        Q_EMIT panAsked(event->position() - *m_panFrom);
        // The start moves with the mouse, so the next step is measured from here, not from the
        // press.
        m_panFrom = event->position();
    }
}

void ScatterPlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        // Ends the drag, so later moves no longer pan.
        m_panFrom.reset();
    }
}

void ScatterPlot::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A double click shows all points again; ScatterView clears its view.
        Q_EMIT allPointsAsked();
    }
}

void ScatterPlot::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Shift turns a vertical wheel into a horizontal one on some platforms.
    const double notches = double(delta.y() != 0 ? delta.y() : delta.x()) / 120;
    if (event->modifiers() & Qt::ShiftModifier || delta.y() == 0) {
        // A horizontal wheel, or Shift, pans by PanPerNotch of the plot's width per notch.
        Q_EMIT panAsked(QPointF(notches * PanPerNotch * width(), 0));
    } else {
        // The factor is ZoomPerNotch raised to the notches, so two notches square it, and turning
        // back the same amount gives the inverse factor.
        Q_EMIT zoomAsked(event->position(), std::pow(ZoomPerNotch, notches));
    }
    event->accept();
}

bool ScatterPlot::event(QEvent *event)
{
    // The tooltip helper is asked first; any event it does not answer goes to QWidget.
    return answerToolTip(*this, event, m_toolTip) || QWidget::event(event);
}

ScatterView::ScatterView(RecordFilterBar &records, TimesOf timesOf, QWidget *parent)
    : QWidget(parent), m_records(records), m_timesOf(std::move(timesOf))
{
    setObjectName(QStringLiteral("scatterView"));
    // Time first, then the readings; for the colour, none first.
    m_x = readingBox(QStringLiteral("scatterX"), tr("X"), this, tr("Time"));
    m_y = readingBox(QStringLiteral("scatterY"), tr("Y"), this, tr("Time"));
    m_colour = readingBox(QStringLiteral("scatterColour"), tr("Colour"), this, tr("None"));
    const ScatterSettings settings = ScatterSettings::load();
    // Fallbacks are given as 1 plus a reading's place, since index 0 of each box is Time or None.
    chooseByName(*m_x, settings.x, 1 + 1);
    chooseByName(*m_y, settings.y, 1 + 3);
    chooseByName(*m_colour, settings.colour, 1 + 12);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("scatterStatus"));
    m_plot = new ScatterPlot(this);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(tr("X"), this));
    choices->addWidget(m_x);
    choices->addWidget(new QLabel(tr("Y"), this));
    choices->addWidget(m_y);
    choices->addWidget(new QLabel(tr("Colour"), this));
    choices->addWidget(m_colour);
    choices->addStretch();
    choices->addWidget(m_status);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_plot, 1);

    for (QComboBox *box : {m_x, m_y, m_colour}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
            // Restarts the one-second timer, so a burst of changes is saved once.
            m_saveSoon.start();
            // Another reading on an axis shows all of its points again.
            if (box != m_colour) {
                // m_view is cleared only for the X and Y boxes; changing only the colour keeps the
                // zoom and pan.
                m_view.reset();
            }
            redraw();
        });
    }
    // A picture is built for one size, so each resize builds it again.
    connect(m_plot, &ScatterPlot::resized, this, &ScatterView::redraw);
    connect(m_plot, &ScatterPlot::zoomAsked, this, [this](QPointF place, double factor) {
        const ScatterPicture &picture = m_plot->picture();
        // A note means a placeholder picture with no points, so zooming it is ignored.
        if (picture.note.isEmpty()) {
            setView(zoomedAbout(shownBounds(picture), picture.valueAt(place), factor));
        }
    });
    // For example, at 10 pixels a unit a 20-pixel drag right lowers both X bounds by 2. Y is not
    // negated, as the plot's Y runs downward.
    connect(m_plot, &ScatterPlot::panAsked, this, [this](QPointF pixels) {
        const ScatterPicture &picture = m_plot->picture();
        if (picture.note.isEmpty()) {
            // The points follow the mouse: a drag right shows what lies left.
            setView(pannedBy(shownBounds(picture),
                             {-pixels.x() / picture.xScale(), pixels.y() / picture.yScale()}));
        }
    });
    // An empty view lets the axes take in every point again.
    connect(m_plot, &ScatterPlot::allPointsAsked, this, [this] { setView(std::nullopt); });
    connect(m_plot, &ScatterPlot::clickedAt, this, [this](QPointF place) {
        // Clicks far from every point may still give the nearest record; nothing is chosen only
        // where recordAt finds none.
        if (const std::optional<qint64> record = recordAt(place)) {
            Q_EMIT recordChosen(*record);
        }
    });
    m_plot->setToolTipSource([this](QPointF place) { return describe(place); });
    // The choices are written once a burst of changes is over, not at each.
    m_saveSoon.setSingleShot(true);
    m_saveSoon.setInterval(1000);
    connect(&m_saveSoon, &QTimer::timeout, this, &ScatterView::saveSettings);
    // Told at once, so the filter bar reads this page's readings from the first read on.
    tellNeeds();
}

void ScatterView::tellNeeds()
{
    // Tells the filter bar, with this view as the user, which readings its three boxes draw.
    m_records.need(this, readingBits({xChoice(), yChoice(), colourChoice()}));
}

ScatterView::~ScatterView()
{
    // Changes made within the last second before closing are written here, not lost with the
    // timer.
    if (m_saveSoon.isActive()) {
        saveSettings();
    }
}

int ScatterView::xChoice() const
{
    // Index 0 (Time) gives -1; the rest give the reading's place in the list.
    return m_x->currentIndex() - 1;
}

int ScatterView::yChoice() const
{
    return m_y->currentIndex() - 1;
}

int ScatterView::colourChoice() const
{
    return m_colour->currentIndex() - 1;
}

void ScatterView::setView(std::optional<ScatterBounds> view)
{
    // Too near to tell values apart, or inverted: no further.
    if (view && !(view->xHigh - view->xLow > 1e-9 * std::max(1.0, std::abs(view->xLow)) &&
                  view->yHigh - view->yLow > 1e-9 * std::max(1.0, std::abs(view->yLow)))) {
        return;
    }
    m_view = view;
    redraw();
}

void ScatterView::setAxes(int x, int y, int colour)
{
    // Changing X or Y drops the view, matching the boxes' own handler.
    if (x != xChoice() || y != yChoice()) {
        m_view.reset();
    }
    // Without blocking, each of the three setCurrentIndex calls would save and redraw on its own;
    // it is done once below.
    const QSignalBlocker quietX(m_x);
    const QSignalBlocker quietY(m_y);
    const QSignalBlocker quietColour(m_colour);
    m_x->setCurrentIndex(x + 1);
    m_y->setCurrentIndex(y + 1);
    m_colour->setCurrentIndex(colour + 1);
    m_saveSoon.start();
    redraw();
}

void ScatterView::saveSettings() const
{
    // Saved by text, so chooseByName can find a choice again when channels are listed in another
    // order.
    ScatterSettings{m_x->currentText(), m_y->currentText(), m_colour->currentText()}.save();
}

std::span<const float> ScatterView::valuesOf(int choice)
{
    if (choice != Time) {
        // When a column cannot be had, its error goes to the status and a NaN column of the kept
        // size stands in, so points still line up with records.
        const Result<std::span<const float>> values = m_channels.columnOf(m_kept, choice);
        if (values) {
            return *values;
        }
        m_status->setText(values.error());
        m_unreadable.assign(m_kept->size(), std::numeric_limits<float>::quiet_NaN());
        return m_unreadable;
    }
    // Asked of the log once for the records kept, then kept with them.
    if (m_times.size() != m_kept->size()) {
        m_times.clear();
        m_times.reserve(m_kept->size());
        // The first record with no time ends the loop, as does an empty m_timesOf.
        for (std::size_t i = 0; i < m_kept->size() && m_timesOf; ++i) {
            const std::optional<float> seconds = m_timesOf(m_kept->recordAt(i));
            if (!seconds) {
                break;
            }
            m_times.push_back(*seconds);
        }
        // Any missing time makes every record use its number, so the axis never mixes seconds and
        // numbers.
        if (m_times.size() != m_kept->size()) {
            // A log without times: the records' numbers stand in.
            m_times.resize(m_kept->size());
            for (std::size_t i = 0; i < m_kept->size(); ++i) {
                m_times[i] = float(m_kept->recordAt(i));
            }
        }
    }
    return m_times;
}

QString ScatterView::titleOf(int choice) const
{
    if (choice == Time) {
        return tr("Time into the drive (s)");
    }
    const QString unit = channelUnit(m_channels.channels(), choice);
    const QString name = channelName(m_channels.channels(), choice);
    // For example "name (unit)", or the name alone when it has no unit.
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

std::optional<ColourScale> ScatterView::keptColourScale() const
{
    // Only a channel colour has a kept scale. It is looked up by name in the Table's settings, so
    // both pages colour a value alike.
    const int colour = colourChoice();
    return colour == NoColour || colour == Time
               ? std::nullopt
               : TableSettings::colourScaleOf(channelName(m_channels.channels(), colour));
}

void ScatterView::redrawIfStale()
{
    // A colour scale set in the Table since is drawn here too.
    if (m_kept != m_records.kept() || !m_kept || keptColourScale() != m_drawnScale ||
        m_referenceKept != (m_records.comparing() ? m_records.referenceKept() : nullptr)) {
        // Any of these differences is enough to draw again; redraw works out what to drop.
        redraw();
    }
}

void ScatterView::redraw()
{
    // Told at each redraw, since the boxes may have changed since the last time.
    tellNeeds();
    if (m_kept != m_records.kept()) {
        // New records drop the times, points and view of the old ones.
        m_kept = m_records.kept();
        m_times.clear();
        m_points.reset();
        m_view.reset();
    }
    // The points stand while only the colour changes.
    if (m_pointsOf != std::pair(xChoice(), yChoice())) {
        m_points.reset();
    }
    // When comparing stops the reference is null, and its points go with it.
    if (const std::shared_ptr<const KeptRecords> reference =
            m_records.comparing() ? m_records.referenceKept() : nullptr;
        reference != m_referenceKept) {
        m_referenceKept = reference;
        m_referenceChannels.setChannels(m_records.referenceChannels());
        m_referencePoints.reset();
    }
    if (m_referencePointsOf != std::pair(xChoice(), yChoice())) {
        m_referencePoints.reset();
    }
    // While they are missing this is tried again at each redraw; a failure leaves a note in place
    // of points.
    if (m_referenceKept && !m_referencePoints) {
        takeReferencePoints();
    }
    // Remembered, so redrawIfStale notices a scale set in the Table afterwards.
    m_drawnScale = keptColourScale();
    ScatterPicture picture;
    if (!m_kept) {
        // Empty points give the no-readings note, which the next line replaces.
        picture = scatterPicture(ScatterPoints({}, {}), {}, m_plot->size(), titleOf(xChoice()),
                                 titleOf(yChoice()), {});
        picture.note = tr("No records are read yet: choose them above and press Apply.");
        m_status->clear();
    } else {
        if (!m_points) {
            // Points are made once per X and Y pair; the colour column is fetched at each redraw.
            m_points.emplace(valuesOf(xChoice()), valuesOf(yChoice()));
            m_pointsOf = {xChoice(), yChoice()};
        }
        const int colour = colourChoice();
        picture = scatterPicture(
            *m_points, colour == NoColour ? std::span<const float>() : valuesOf(colour),
            m_plot->size(), titleOf(xChoice()), titleOf(yChoice()),
            colour == NoColour ? QString() : titleOf(colour), m_view, keptColourScale(),
            m_referencePoints ? &*m_referencePoints : nullptr);
        const QString note = m_channels.channels().note();
        // The count uses the locale's digit grouping.
        QString status = tr("%1 points").arg(QLocale().toString(qint64(m_points->size())));
        if (m_referencePoints) {
            status += tr(", %1 of the reference")
                          .arg(QLocale().toString(qint64(m_referencePoints->size())));
        } else if (!m_referenceNote.isEmpty()) {
            // Why the reference is not drawn, as set by takeReferencePoints.
            status += QStringLiteral(", ") + m_referenceNote;
        }
        // The channels' note, when any, follows the counts after a space.
        m_status->setText(status + (note.isEmpty() ? QString() : QLatin1Char(' ') + note));
    }
    m_plot->setPicture(std::move(picture));
    // setPicture carries the old ring over, and placeShown then moves it to the current axes.
    placeShown();
}

void ScatterView::takeReferencePoints()
{
    m_referenceNote.clear();
    // Recorded even on failure, so the same pair is not tried again until X or Y changes.
    m_referencePointsOf = {xChoice(), yChoice()};
    std::array<std::span<const float>, 2> columns;
    for (const auto &[choice, into] :
         {std::pair(xChoice(), &columns[0]), std::pair(yChoice(), &columns[1])}) {
        if (choice == Time) {
            // No time column is taken for the reference, so no reference points are drawn against
            // time.
            m_referenceNote = tr("the reference is not drawn against time");
            return;
        }
        int there = choice;
        // Logger channels are matched by their written name in the reference's channels; other
        // choices use the same number there.
        if (LogChannels::isLogger(choice)) {
            const Result<int> found =
                m_referenceChannels.channels().resolve(m_channels.channels().written(choice));
            // A name missing from the reference, or resolving to a channel that is not a logger,
            // draws nothing of it.
            if (!found || !LogChannels::isLogger(*found)) {
                m_referenceNote =
                    tr("the reference has no %1").arg(m_channels.channels().written(choice));
                return;
            }
            there = *found;
        }
        const Result<std::span<const float>> values =
            m_referenceChannels.columnOf(m_referenceKept, there);
        if (!values) {
            m_referenceNote = tr("the reference: %1").arg(values.error());
            return;
        }
        *into = *values;
    }
    // Reached only when both columns were found.
    m_referencePoints.emplace(columns[0], columns[1]);
}

void ScatterView::setChannels(const LogChannels &channels)
{
    m_channels.setChannels(channels);
    for (QComboBox *box : {m_x, m_y, m_colour}) {
        // The boxes are filled again from the new log's channels.
        listLoggerChannels(*box, m_channels.channels(), true);
    }
    tellNeeds();
    m_points.reset();
    // With m_kept dropped, the next redraw takes the filter bar's records again, and redrawIfStale
    // sees the change.
    m_kept.reset();
}

void ScatterView::setShownRecord(qint64 record, const ReadingValues &readings)
{
    m_shownRecord = record;
    // Kept, so placeShown can run again when the page is shown or the axes change.
    m_shownReadings = readings;
    placeShown();
}

void ScatterView::placeShown()
{
    // Each record shown lands here during playback: a hidden page waits for its showing.
    if (!isVisible()) {
        return;
    }
    const auto valueOf = [this](int choice) -> std::optional<double> {
        if (choice != Time) {
            // Channel values come from the record's readings, not from the records kept.
            return m_channels.valueAt(choice, m_shownRecord, m_shownReadings);
        }
        if (m_shownRecord < 1) {
            // A number below 1 is taken as no record, here and where the ring is set.
            return std::nullopt;
        }
        // The times of the records kept are at hand; only a record left out asks the log.
        if (const std::optional<std::size_t> kept = m_kept && m_times.size() == m_kept->size()
                                                        ? m_kept->indexOf(m_shownRecord)
                                                        : std::nullopt) {
            // From the time cache, which is filled only when every kept record had a time.
            return m_times[*kept];
        }
        const std::optional<float> seconds =
            m_timesOf ? m_timesOf(m_shownRecord) : std::optional<float>();
        return seconds ? std::optional<double>(*seconds) : std::nullopt;
    };
    const std::optional<double> x = valueOf(xChoice());
    const std::optional<double> y = valueOf(yChoice());
    // No ring without a record, or when either axis has no value for it.
    m_plot->setShown(m_shownRecord >= 1 && x && y ? std::optional(QPointF(*x, *y)) : std::nullopt);
}

void ScatterView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up with the record shown while the page was hidden.
    placeShown();
}

std::optional<qint64> ScatterView::recordAt(QPointF place) const
{
    if (!m_points || !m_kept) {
        return std::nullopt;
    }
    const ScatterPicture &picture = m_plot->picture();
    const QPointF value = picture.valueAt(place);
    const std::optional<std::size_t> nearest =
        m_points->nearest(value.x(), value.y(), picture.xScale(), picture.yScale());
    if (!nearest) {
        return std::nullopt;
    }
    // The point's index among the points is its index among the records kept.
    return m_kept->recordAt(*nearest);
}

QString ScatterView::describe(QPointF place) const
{
    const std::optional<qint64> record = recordAt(place);
    if (!record) {
        return {};
    }
    // The record came from the records kept, so indexOf finds it.
    const std::size_t index = *m_kept->indexOf(*record);
    const auto value = [&](int choice) -> double {
        if (LogChannels::isLogger(choice)) {
            return m_channels.valueAt(choice, *record, {})
                .value_or(std::numeric_limits<double>::quiet_NaN());
        }
        // Time comes from the cache or, without it, from the record's number. Other readings come
        // from the kept column, or NaN where the records do not hold it.
        return choice == Time && index < m_times.size() ? m_times[index]
               : choice == Time                         ? double(*record)
               : m_kept->holds(choice)                  ? double(m_kept->readings(choice)[index])
                                                        : std::numeric_limits<double>::quiet_NaN();
    };
    const ScatterPicture &picture = m_plot->picture();
    const QPointF at = picture.placeOf({value(xChoice()), value(yChoice())});
    // recordAt gives the nearest record however far it is; a tooltip needs it within 12 pixels of
    // the mouse.
    if (std::hypot(at.x() - place.x(), at.y() - place.y()) > ToolTipReach) {
        return {};
    }
    QStringList lines{tr("Record %1").arg(QLocale().toString(*record))};
    std::vector<int> shown{xChoice(), yChoice()};
    if (colourChoice() != NoColour) {
        shown.push_back(colourChoice());
    }
    for (const int choice : shown) {
        const double v = value(choice);
        const QString name =
            choice == Time ? tr("Time") : channelName(m_channels.channels(), choice);
        const QString unit =
            choice == Time ? QStringLiteral("s") : channelUnit(m_channels.channels(), choice);
        // A value the record lacks is shown as a dash.
        lines << (std::isnan(v) ? tr("%1 -").arg(name)
                                : QStringLiteral("%1 %2 %3").arg(name, valueText(v), unit));
    }
    return lines.join(QLatin1Char('\n'));
}

Result<> ScatterView::savePicture(const QString &path) const
{
    const ScatterPicture &picture = m_plot->picture();
    // Paints the picture on screen again, at its own size, into the file.
    return savePainting([&picture](QPainter &painter) { paintScatter(painter, picture); },
                        picture.size, path);
}

} // namespace Veltrane
