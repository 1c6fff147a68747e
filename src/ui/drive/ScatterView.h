// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/query/KeptChannels.h"
#include "log/query/KeptRecords.h"
#include "log/query/ScatterPoints.h"
#include "ui/drive/ScatterChart.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;

namespace Veltrane {

class RecordFilterBar;

// Where a scatter is drawn: it paints the picture it is given and tells where the mouse asks.
class ScatterPlot final : public QWidget {
    Q_OBJECT
public:
    explicit ScatterPlot(QWidget *parent = nullptr);
    // The picture to paint; the record shown stays where setShown() put it.
    void setPicture(ScatterPicture picture);
    // Where the record the player shows lies, in values; none when off the scatter.
    void setShown(std::optional<QPointF> shown);
    const ScatterPicture &picture() const { return m_picture; }
    // What the tooltip says at a place.
    void setToolTipSource(std::function<QString(QPointF)> source) { m_toolTip = std::move(source); }

Q_SIGNALS:
    void clickedAt(QPointF place);
    void resized();
    // The wheel and the middle button, as the strips take them: zoom about a place (factor
    // below 1 nearer), pan by pixels, and back to every point (a double-click).
    void zoomAsked(QPointF place, double factor);
    void panAsked(QPointF pixels);
    void allPointsAsked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    ScatterPicture m_picture;
    // Where a middle-button drag last was, while one goes on.
    std::optional<QPointF> m_panFrom;
    std::function<QString(QPointF)> m_toolTip;
};

// The Drive window's Scatter: the records kept drawn as points of two readings (or the time),
// by density where they overlap, optionally coloured by a third. A click jumps to the record
// nearest it; the record the player shows is ringed.
class ScatterView final : public QWidget {
    Q_OBJECT
public:
    // Seconds into the drive of record, for a time axis (NaN where the log does not say); none
    // where the log has no times at all.
    using TimesOf = std::function<std::optional<float>(qint64 record)>;
    // The choice of an axis that shows the time, and of no colour.
    static constexpr int Time = -1;
    static constexpr int NoColour = -1;

    ScatterView(RecordFilterBar &records, TimesOf timesOf, QWidget *parent = nullptr);
    ~ScatterView() override;
    Q_DISABLE_COPY_MOVE(ScatterView)

    // Readings for X, Y and the colour: Time, NoColour or 0 to 12.
    void setAxes(int x, int y, int colour);
    // The record the player shows, and its readings.
    void setShownRecord(qint64 record, const ReadingValues &readings);
    // The channels of the log opened join the readings in X, Y and the colour.
    void setChannels(const LogChannels &channels);
    ScatterPlot &plot() const { return *m_plot; }
    // The record whose point lies nearest place in the plot; none without points.
    std::optional<qint64> recordAt(QPointF place) const;
    // Draws the scatter again from the records kept.
    void redraw();
    // Draws it when they are not those last drawn.
    void redrawIfStale();
    // What the axes show when zoomed or panned; none while they take in every point.
    const std::optional<ScatterBounds> &view() const { return m_view; }
    void setView(std::optional<ScatterBounds> view);
    // Saves the scatter, as shown, to path (.png or .svg).
    Result<> savePicture(const QString &path) const;

Q_SIGNALS:
    void recordChosen(qint64 record);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The reference's points of X and Y, as the records bar keeps its records.
    void takeReferencePoints();
    // Tells the records which readings the scatter draws, so that they keep those.
    void tellNeeds();
    int xChoice() const;
    int yChoice() const;
    int colourChoice() const;
    // The colour scale kept for the colour reading (set in the Table), if any.
    std::optional<ColourScale> keptColourScale() const;
    std::span<const float> valuesOf(int choice);
    QString titleOf(int choice) const;
    QString describe(QPointF place) const;
    void placeShown();
    void saveSettings() const;

    RecordFilterBar &m_records;
    TimesOf m_timesOf;
    QComboBox *m_x = nullptr;
    QComboBox *m_y = nullptr;
    QComboBox *m_colour = nullptr;
    QLabel *m_status = nullptr;
    ScatterPlot *m_plot = nullptr;
    std::shared_ptr<const KeptRecords> m_kept;
    std::vector<float> m_times;
    std::optional<ScatterPoints> m_points;
    // The reference's records and points, while a reference is compared.
    std::shared_ptr<const KeptRecords> m_referenceKept;
    KeptChannels m_referenceChannels;
    std::optional<ScatterPoints> m_referencePoints;
    QString m_referenceNote;
    std::optional<ColourScale> m_drawnScale;
    // The channels of the log, and their values at the records kept; NaN for one unreadable.
    KeptChannels m_channels;
    std::vector<float> m_unreadable;
    // The X and Y m_points are of.
    std::pair<int, int> m_pointsOf{0, 0};
    std::pair<int, int> m_referencePointsOf{0, 0};
    std::optional<ScatterBounds> m_view;
    qint64 m_shownRecord = 0;
    ReadingValues m_shownReadings;
    QTimer m_saveSoon;
};

} // namespace Veltrane
