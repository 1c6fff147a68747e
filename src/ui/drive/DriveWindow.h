// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/channels/LogChannels.h"
#include "log/query/SpanFigures.h"
#include "ui/drive/ActionMenu.h"
#include "ui/drive/RecordFilterBar.h"
#include "ui/drive/StripChart.h"
#include "ui/drive/data/DriveData.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QListWidget;
class QTabWidget;

namespace Veltrane {

class BackgroundTask;
class ChannelReadout;
class FuelView;
class ReferenceDrive;

class LogPlayer;
struct ShownRecord;
class MarkBook;
class MessageSink;
class ScatterView;
class StripsWidget;
class TableView;

// The Drive window: the readings of the whole drive drawn over time in strips, in step with the
// player of the window it belongs to. It follows the log the player opens and the record it
// shows, and chooses records for it; it reaches every tool of the player's window through the
// same actions, in its menus, its toolbar and its keys. It remembers its place, its size and the
// readings chosen.
class DriveWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Asks for the name of a file to write (title, name filter, suggested path, suffix); none
    // after a cancel or a name that may not be written, which the asker has said.
    using AskSaveAs = std::function<std::optional<QString>(const QString &, const QString &,
                                                           const QString &, const QString &)>;

    // Asks the user for the log of a second drive to compare with (a log, or another logger's
    // log brought in through the Import dialog), and hands its path to take once it is there:
    // at once, or after an import.
    using ChooseReference = std::function<void(std::function<void(const QString &)> take)>;

    DriveWindow(LogPlayer &player, MarkBook &marks, MessageSink &messages,
                const std::vector<ActionMenu> &menus, AskSaveAs askSaveAs, QWidget *owner);
    ~DriveWindow() override;
    Q_DISABLE_COPY_MOVE(DriveWindow)

    static QString titleFor(const QString &logPath);
    // "Drive — drive.log against base.log".
    static QString comparedTitle(const QString &logPath, const QString &referencePath);
    // The readings a chart shows when the user has chosen none: RPM, TPS, Water and A/F.
    static std::vector<int> defaultReadings();

    StripsWidget &strips() const { return *m_strips; }
    ChannelReadout &readout() const { return *m_readout; }
    TableView &tableView() const { return *m_tableView; }
    ScatterView &scatterView() const { return *m_scatterView; }
    RecordFilterBar &recordFilter() const { return *m_filterBar; }
    FuelView &fuelView() const { return *m_fuelView; }
    QTabWidget &pages() const { return *m_pages; }
    const DriveSummary &summary() const { return m_data.summary(); }
    // The span the user selected with Shift+drag, records first to last.
    std::optional<std::pair<qint64, qint64>> selection() const;
    // Waits for the summary to be built, for the tests and the command line.
    void finishSummary() { m_data.finishSummary(); }
    // Waits for what lies between the cursors to be measured, and shows it: for the tests.
    void finishMeasuringBetween();
    // Waits for all the chart draws from: the summary, the records of a close span and the
    // records of the last search.
    void finishDrawing();
    // Saves what the page open shows to path.
    Result<> savePicture(const QString &path);
    // The condition of the last search: the records where it holds are shaded.
    void setFindCondition(const QString &condition);
    void setChooseReference(ChooseReference choose) { m_chooseReference = std::move(choose); }
    // Compares the drive with the log at path, the reference, drawn under it and folded beside
    // it; false, said, where it cannot be read.
    bool compareWith(const QString &path);
    // Closes the reference: the drive is shown alone again.
    void stopComparing();
    ReferenceDrive &reference() const { return *m_referenceDrive; }
    bool comparing() const;
    // Lines the reference up so, and keeps it with the pair of logs.
    void alignReference(DriveAlignment alignment);
    // The reference's records lined up with span of this drive (the whole drive without one),
    // for a tool that reads them beside; none while nothing is compared.
    std::optional<ReferenceSpan>
    referenceSpanOf(std::optional<std::pair<qint64, qint64>> span) const;
    // Waits for the reference's summary, times and close reads, for the tests.
    void finishReference();
    // Waits for the records of the last search to be found, for the tests.
    void finishFinding();

Q_SIGNALS:
    // The user chose the records a condition holds for (a cell of the table): the player finds
    // them as Find does.
    void findConditionChosen(const QString &condition);

public Q_SLOTS:
    // The timer's tick: what was written to the log since is summed up; a log replaced or cut
    // shorter is said to be so across the chart until it is opened again.
    void lookAtTheLog();
    void showWholeDrive();
    void zoomToSelection();
    void savePictureAs();
    void exportTableAs();
    // Asks for the reference's log and compares with it.
    void chooseReference();
    // Asks how the reference lines up: at the start, at marks, at the cursor or by an offset.
    void askAlignment();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus(const std::vector<ActionMenu> &menus);
    void createReadingList();
    void onLogOpened(const QString &path);
    // Reads the log's channels and the user's own again, and gives them to every page.
    void takeChannels(const QString &path);
    // Opens the dialog of the user's own channels; what it keeps is offered at once.
    void editOwnChannels();
    // Measures what each channel did between the record shown and the second cursor, on a
    // worker, and shows it once measured.
    void measureBetweenCursors();
    // The same for the reference, between its records aligned with the two cursors.
    void measureReferenceBetween();
    void showBetweenCursors();
    void onRecordShown(const ShownRecord &shown);
    void onSummaryGrew();
    void refreshMarks();
    void readFiner(qint64 first, qint64 end);
    void chooseReadings();
    // Labels the readings list with the units the log's readings are written in.
    void labelReadings();
    void createUnitsMenu(QMenu &menu);
    // The channels of the log shown in another unit than they are logged in, as chosen.
    std::map<int, ShownUnit> conversions() const;
    void showUnitsChosen();
    // Shows only the channels whose name holds what the filter box holds.
    void filterChannelList();
    void saveSettings() const;
    // Restores a saved geometry where it lies whole on a screen; false, as it was, otherwise.
    bool restoreGeometryThatFits(const QByteArray &geometry);
    void restoreSettings();
    void onPageChanged(int page);
    Result<RecordFilterBar::SpanParts> spanStart(RecordFilterBar::Span span) const;
    // Seconds into the drive of each of records; none for a log without times.
    std::optional<float> secondsOf(qint64 record) const;
    QString suggestedPath(const QString &ending) const;
    ChartSources sources() const;
    void onReferenceGrew();
    // Gives the records bar the reference, so that the Table and the Scatter read its records
    // beside the drive's; or none when not comparing.
    void compareRecords();
    Result<RecordFilterBar::SpanParts> referenceSpanStart(RecordFilterBar::Span span) const;
    // Reads the reference's records around the one aligned with the record shown, and gives
    // the readout its values there.
    void showReferenceAtCursor();
    void showComparedState();
    // The alignment kept for the pair of logs, or both starting together.
    DriveAlignment keptAlignment() const;
    void onReferenceDragged(double records, bool finished);

    LogPlayer &m_player;
    MarkBook &m_marks;
    MessageSink &m_messages;
    AskSaveAs m_askSaveAs;
    DriveData m_data;
    StripsWidget *m_strips = nullptr;
    QTabWidget *m_pages = nullptr;
    RecordFilterBar *m_filterBar = nullptr;
    FuelView *m_fuelView = nullptr;
    TableView *m_tableView = nullptr;
    ScatterView *m_scatterView = nullptr;
    QListWidget *m_readingList = nullptr;
    QLineEdit *m_channelFilter = nullptr;
    ChannelReadout *m_readout = nullptr;
    // The logger's channels drawn, by name, kept across logs: checked on each log that has them.
    QStringList m_chosenLoggerChannels;
    QAction *m_timeOfDay = nullptr;
    // The channels of the log shown: its readings and those the logger wrote beside it.
    LogChannels m_channels;
    // Why channels of the user's own are not offered on the log shown.
    QStringList m_ownChannelNotes;
    QLabel *m_ownChannelsNote = nullptr;
    qint64 m_shownRecord = 0;
    BackgroundTask *m_betweenTask = nullptr;
    std::shared_ptr<std::optional<Result<SpanFigures>>> m_betweenMeasured;
    // Summaries of the logger's channels drawn; sources() hands them to the strips to draw.
    mutable ChannelSummaries m_loggerSummaries;
    ReferenceDrive *m_referenceDrive = nullptr;
    mutable ReferenceSources m_referenceSources;
    ChooseReference m_chooseReference;
    QAction *m_stopComparing = nullptr;
    QAction *m_alignAction = nullptr;
    QLabel *m_comparedLabel = nullptr;
    BackgroundTask *m_referenceBetweenTask = nullptr;
    std::shared_ptr<std::optional<Result<SpanFigures>>> m_referenceBetween;
    // The drive's channel id of each reference channel measured between the cursors.
    std::map<int, int> m_referenceIds;
    // The offset when a Ctrl+drag of the reference began.
    std::optional<qint64> m_dragStartOffset;
};

} // namespace Veltrane
