// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "ui/drive/StripChart.h"

#include <QWidget>

#include <map>
#include <optional>

namespace Veltrane {

// The strips of the Drive window: draws the chart and turns the mouse into what the user means.
// A click on a strip chooses the record there, a drag scrubs through records, Shift+drag selects
// a span, Ctrl+click sets the second cursor, Ctrl+drag moves a reference drawn under the traces,
// the wheel zooms around the mouse, Shift+wheel or a middle-button drag pans, a double-click shows
// the whole drive; hovering tells the time and the values under the mouse.
class StripsWidget final : public QWidget {
    Q_OBJECT
public:
    // The fewest records a strip shows across its width.
    static constexpr double FewestRecords = 8;

    explicit StripsWidget(QWidget *parent = nullptr);

    void setSources(const ChartSources &sources);
    void setChoice(const ChartChoice &choice);
    const ChartChoice &choice() const { return m_choice; }
    // The records the chart spans: how many there are, and which it shows.
    void setRecordCount(qint64 records);
    qint64 recordCount() const { return m_records; }
    void setSpan(ChartSpan span);
    const ChartSpan &span() const { return m_span; }
    void showWholeDrive();
    // The record shown by the player and its readings; the span follows the cursor that leaves it.
    void setCursor(std::optional<qint64> record, const ReadingTexts &readings);
    // The second cursor, which the first is measured against; none to take it away.
    void setSecondCursor(std::optional<qint64> record);
    const std::optional<qint64> &secondCursor() const { return m_secondCursor; }
    // Sets the second cursor at the record under the mouse, where it is over the strips.
    bool setSecondCursorAtMouse();
    // What lies between the cursors: the span's text, and each channel's by id.
    void setBetween(QString span, std::map<int, QString> channels);
    void setMarks(std::vector<qint64> marks, std::vector<QString> notes);
    void setFound(std::vector<std::pair<qint64, qint64>> found);
    const std::optional<std::pair<qint64, qint64>> &selection() const { return m_selection; }
    void setSelection(std::optional<std::pair<qint64, qint64>> selection);
    // Clears the selection (Esc) and says so, as the end of a drag does.
    void clearSelection();
    void setNote(const QString &note);
    // The sources changed: the summary grew, a finer read arrived.
    void sourcesChanged();
    // The picture as drawn now, for a file and for the tests.
    const ChartPicture &picture();
    // Asks for the records of the span shown where the summary is too coarse for it; a picture
    // that finds it so asks on the next turn of the event loop.
    void askForFinerRead();
    // Whether a Ctrl+drag moves a reference: only while one is drawn.
    void setReferenceMovable(bool movable) { m_referenceMovable = movable; }
    // The x of a record's middle and the record under x, in this widget.
    double xOfRecord(qint64 record) const;
    qint64 recordAtX(double x) const;

Q_SIGNALS:
    // The user chose a record with a click or a drag.
    void recordChosen(qint64 record);
    void selectionChanged();
    void secondCursorChanged();
    // The span shown is closer than the summary goes, and not read from the log yet.
    void finerReadWanted(qint64 first, qint64 end);
    void spanChanged();
    // A Ctrl+drag moves the reference's traces by records (to the right, later), counted from
    // where the drag began; finished at its end.
    void referenceDragged(double records, bool finished);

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
    // A Ctrl+press sets the second cursor when released where it began, and moves the
    // reference once dragged.
    enum class Drag { None, Scrub, Select, Pan, CtrlPress, MoveReference };

    void invalidate();
    void overlayChanged();
    // Puts the second cursor and what lies between the cursors into the picture.
    void showSecondCursor();
    void chooseRecordAt(double x);
    void zoomAround(double x, double factor);
    void panBy(double records);
    QString tooltipAt(QPoint position);
    ChartLayout layout() const;

    ChartSources m_sources;
    ChartChoice m_choice;
    ChartSpan m_span;
    qint64 m_records = 0;
    std::optional<qint64> m_cursor;
    std::optional<qint64> m_secondCursor;
    QString m_betweenSpan;
    std::map<int, QString> m_betweenChannels;
    ReadingTexts m_cursorReadings{};
    std::vector<qint64> m_marks;
    std::vector<QString> m_notes;
    std::vector<std::pair<qint64, qint64>> m_found;
    std::optional<std::pair<qint64, qint64>> m_selection;
    QString m_note;
    ChartPicture m_picture;
    bool m_dirty = true;
    bool m_finerReadDue = false;
    bool m_referenceMovable = false;
    Drag m_drag = Drag::None;
    double m_dragStartX = 0;
    qint64 m_dragStartRecord = 0;
    qint64 m_lastChosen = 0;
    ChartSpan m_dragStartSpan;
};

} // namespace Veltrane
