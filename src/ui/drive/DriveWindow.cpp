// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/DriveWindow.h"

#include "base/BackgroundTask.h"
#include "log/file/ReadingName.h"
#include "log/file/ReadingValue.h"
#include "log/index/LogTimeline.h"
#include "log/player/LogPlayer.h"
#include "log/player/MessageSink.h"
#include "log/query/FoundSpans.h"
#include "log/query/MarkBook.h"
#include "ui/drive/AlignDialog.h"
#include "ui/drive/ChannelReadout.h"
#include "ui/drive/ChartFile.h"
#include "ui/drive/DriveSettings.h"
#include "ui/drive/FuelView.h"
#include "ui/drive/OwnChannels.h"
#include "ui/drive/OwnChannelsDialog.h"
#include "ui/drive/ReadingControls.h"
#include "ui/drive/RecordFilterBar.h"
#include "ui/drive/ScatterView.h"
#include "ui/drive/StripsWidget.h"
#include "ui/drive/TableView.h"
#include "ui/drive/data/ReferenceDrive.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <QPointer>

#include <cmath>
#include <thread>

namespace Veltrane {

// The constructor builds the pages, docks and menus, then connects the player, the mark book, the
// drive data and the reference drive to them. The order matters: createReadingList makes the docks
// that createMenus looks up by name, and restoreSettings fills the channel list and checks the
// time-of-day action, so it must run after both. If the player already has a log open when the
// window is made, the last step replays onLogOpened and onRecordShown, so the window catches up
// with that log and its record.
DriveWindow::DriveWindow(LogPlayer &player, MarkBook &marks, MessageSink &messages,
                         const std::vector<ActionMenu> &menus, AskSaveAs askSaveAs, QWidget *owner)
    : QMainWindow(owner, Qt::Window), m_player(player), m_marks(marks), m_messages(messages),
      m_askSaveAs(std::move(askSaveAs)), m_data(player)
{
    setObjectName(QStringLiteral("DriveWindow"));
    // An empty path gives the plain title, "Drive", until a log is opened.
    setWindowTitle(titleFor({}));
    // The strips, the records kept folded onto a table, and drawn as a scatter, each a page of
    // its own. The table and the scatter share the choice of records, shown on whichever of the
    // two is open.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("drivePages"));
    m_strips = new StripsWidget(m_pages);
    m_pages->addTab(m_strips, tr("Strips"));
    // The bar is made before the Table and the Scatter because both take it by reference. It asks
    // spanStart for the records of the span it names. Its parent is only a placeholder, because
    // onPageChanged moves it into whichever records page is shown.
    m_filterBar = new RecordFilterBar(
        [this](RecordFilterBar::Span span) { return spanStart(span); }, m_pages);
    // Each records view is wrapped in a page with a QVBoxLayout. onPageChanged depends on that
    // layout type when it inserts the filter bar above the view, so a page built without this
    // helper would break that cast.
    const auto addRecordsPage = [this](QWidget *view, const QString &title) {
        auto *page = new QWidget(m_pages);
        page->setObjectName(view->objectName() + QStringLiteral("Page"));
        auto *layout = new QVBoxLayout(page);
        view->setParent(page);
        layout->addWidget(view, 1);
        m_pages->addTab(page, title);
    };
    m_tableView = new TableView(*m_filterBar, m_pages);
    addRecordsPage(m_tableView, tr("Table"));
    // The Scatter turns a record number into seconds into the drive through secondsOf, for its
    // time axis.
    m_scatterView = new ScatterView(
        *m_filterBar, [this](qint64 record) { return secondsOf(record); }, m_pages);
    addRecordsPage(m_scatterView, tr("Scatter"));
    // The Fuel page gets a scan of the shown log from the record it names through to the log's
    // end, using the largest qint64 as an open end.
    m_fuelView = new FuelView(
        [this](qint64 first) {
            return m_player.shownLog().scanStart(first, std::numeric_limits<qint64>::max());
        },
        m_pages);
    m_pages->addTab(m_fuelView, tr("Fuel"));
    // The bar is hidden while the Strips page is first shown. onPageChanged shows it only on the
    // Table and the Scatter.
    m_filterBar->hide();
    setCentralWidget(m_pages);
    connect(m_pages, &QTabWidget::currentChanged, this, &DriveWindow::onPageChanged);
    // Only the page shown draws the records kept at once; the other when it is opened.
    connect(m_filterBar, &RecordFilterBar::keptChanged, this,
            [this] { onPageChanged(m_pages->currentIndex()); });
    connect(m_tableView, &TableView::conditionChosen, this, &DriveWindow::findConditionChosen);
    connect(m_scatterView, &ScatterView::recordChosen, &m_player, &LogPlayer::jumpTo);
    m_referenceDrive = new ReferenceDrive(this);
    connect(m_referenceDrive, &ReferenceDrive::grew, this, &DriveWindow::onReferenceGrew);
    // A new alignment changes which reference record stands against each record here. So the
    // strips, the readout's reference values, the measure between the cursors and the status label
    // are all worked out again.
    connect(m_referenceDrive, &ReferenceDrive::alignmentChanged, this, [this] {
        m_strips->setSources(sources());
        showReferenceAtCursor();
        measureBetweenCursors();
        showComparedState();
    });
    connect(m_referenceDrive, &ReferenceDrive::failed, this, [this](const QString &reason) {
        statusBar()->showMessage(tr("The reference cannot be read: %1").arg(reason));
    });
    connect(m_referenceDrive, &ReferenceDrive::changed, this, [this](const QString &note) {
        statusBar()->showMessage(note, 10000);
        // The records of the version read before go; the Table and the Scatter read anew.
        compareRecords();
    });
    // This must come before createMenus. That method fetches the two docks made here with
    // findChild and uses the result without a null check.
    createReadingList();
    createMenus(menus);
    // The label and the Compare actions must exist before showComparedState runs just below,
    // because it enables those actions and writes the label.
    m_comparedLabel = new QLabel(this);
    m_comparedLabel->setObjectName(QStringLiteral("comparedLabel"));
    statusBar()->addPermanentWidget(m_comparedLabel);
    restoreSettings();
    showComparedState();

    connect(m_strips, &StripsWidget::recordChosen, &m_player, &LogPlayer::jumpTo);
    // The drive and the reference are measured on two separate tasks, and both finish into
    // showBetweenCursors. That method returns early until the drive's own figures are in, so the
    // reference's figures are shown together with them.
    m_betweenTask = new BackgroundTask(this);
    connect(m_betweenTask, &BackgroundTask::finished, this, &DriveWindow::showBetweenCursors);
    m_referenceBetweenTask = new BackgroundTask(this);
    connect(m_referenceBetweenTask, &BackgroundTask::finished, this,
            &DriveWindow::showBetweenCursors);
    connect(m_strips, &StripsWidget::referenceDragged, this, &DriveWindow::onReferenceDragged);
    connect(m_strips, &StripsWidget::secondCursorChanged, this,
            &DriveWindow::measureBetweenCursors);
    connect(m_strips, &StripsWidget::finerReadWanted, this, &DriveWindow::readFiner);
    connect(m_strips, &StripsWidget::selectionChanged, this, [this] {
        if (const auto span = selection()) {
            statusBar()->showMessage(
                tr("Selected records %1 to %2: Statistics and Export take them.")
                    .arg(QLocale().toString(span->first), QLocale().toString(span->second)));
        } else {
            statusBar()->clearMessage();
        }
        // The records read for the Table and the Scatter follow the span they name.
        if (m_filterBar->span() == RecordFilterBar::Span::Selected) {
            m_filterBar->apply();
        }
    });
    // While the summary grows, the strips get the new record count. Once it is finished, the note
    // is cleared and the count is shown for five seconds.
    connect(&m_data, &DriveData::summaryGrew, this, &DriveWindow::onSummaryGrew);
    connect(&m_data, &DriveData::summaryFinished, this, [this] {
        m_strips->setNote({});
        statusBar()->showMessage(
            tr("%1 records.").arg(QLocale().toString(m_data.summary().recordCount())), 5000);
    });
    connect(&m_data, &DriveData::summaryFailed, this, [this](const QString &reason) {
        m_strips->setNote(tr("The log cannot be read: %1").arg(reason));
    });
    // Following a log being written, the correction takes in the records added.
    connect(&m_data, &DriveData::summaryGrew, m_fuelView, &FuelView::extend);
    connect(&m_data, &DriveData::summaryFinished, m_fuelView, &FuelView::extend);
    // A log written over or lost: what was read of it goes, and the next read starts afresh.
    connect(&m_data, &DriveData::writtenOver, m_fuelView, &FuelView::markStale);
    connect(&m_data, &DriveData::logLost, m_fuelView, &FuelView::markStale);
    // A lost log and a log written over each get their own note. The Fuel page is marked stale in
    // both cases, through the connections above.
    connect(&m_data, &DriveData::logLost, this, [this] {
        m_strips->setNote(tr("The log was changed or cannot be read any more: reload it (Home) "
                             "to draw it again."));
    });
    connect(&m_data, &DriveData::writtenOver, this, [this] {
        m_strips->setNote(tr("The log was written over: the strips keep the version the player "
                             "shows until it is read again (Home)."));
    });
    // A finer read that arrives gives the strips new sources, so they can redraw the span at full
    // detail.
    connect(&m_data, &DriveData::fineReadArrived, this,
            [this] { m_strips->setSources(sources()); });
    connect(&m_data, &DriveData::foundChanged, this,
            [this] { m_strips->setFound(m_data.found()); });
    connect(&m_player, &LogPlayer::logOpened, this, &DriveWindow::onLogOpened);
    connect(&m_player, &LogPlayer::recordShown, this, &DriveWindow::onRecordShown);
    // The times of every record are known once the log is counted: the time axis and the
    // pauses in logging are drawn from them.
    connect(&m_player, &LogPlayer::logCounted, this, [this] { m_strips->setSources(sources()); });
    connect(&m_marks, &MarkBook::marksChanged, this, &DriveWindow::refreshMarks);

    // Catching up: the log already open is handled as if it had just been opened, and its shown
    // record as if it had just been shown.
    if (m_player.logOpen()) {
        onLogOpened(m_player.LogPath());
        onRecordShown(m_player.shownValues());
    } else {
        m_strips->setNote(tr("No log is open: open one with Ctrl+O."));
    }
}

DriveWindow::~DriveWindow() = default;

// For example, a path ending in "run.vlog" gives "Drive — run.vlog". Only the file name is used,
// never the folder.
QString DriveWindow::titleFor(const QString &logPath)
{
    if (logPath.isEmpty()) {
        return tr("Drive");
    }
    return tr("Drive \u2014 %1").arg(QFileInfo(logPath).fileName());
}

// The title used while comparing names both files, this drive first and then the reference.
QString DriveWindow::comparedTitle(const QString &logPath, const QString &referencePath)
{
    return tr("Drive \u2014 %1 against %2")
        .arg(QFileInfo(logPath).fileName(), QFileInfo(referencePath).fileName());
}

// These are reading indices into LogRecord::ReadingNames. They are checked when StripsSettings
// holds no choice yet, that is, before the user has ever saved one.
std::vector<int> DriveWindow::defaultReadings()
{
    return {1, 2, 9, 12};
}

// This builds the Chart and Compare menus and a toolbar, then copies in the player's own menus.
// Every action copied is also added to this window with addAction, so its shortcut fires while
// this window has focus.
void DriveWindow::createMenus(const std::vector<ActionMenu> &menus)
{
    auto *toolbar = addToolBar(tr("Tools"));
    toolbar->setObjectName(QStringLiteral("driveToolBar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    QMenu *const chart = menuBar()->addMenu(tr("&Chart"));
    auto *whole = chart->addAction(tr("&Whole drive"), this, &DriveWindow::showWholeDrive);
    whole->setObjectName(QStringLiteral("actionWholeDrive"));
    whole->setShortcut(Qt::CTRL | Qt::Key_0);
    auto *zoom =
        chart->addAction(tr("&Zoom to the selection"), this, &DriveWindow::zoomToSelection);
    zoom->setObjectName(QStringLiteral("actionZoomToSelection"));
    zoom->setShortcut(Qt::CTRL | Qt::Key_Z);
    auto *clear =
        chart->addAction(tr("&Clear the selection"), this, [this] { m_strips->clearSelection(); });
    clear->setObjectName(QStringLiteral("actionClearSelection"));
    clear->setShortcut(Qt::Key_Escape);
    // Toggling the time axis redraws the strips with the new axis through chooseReadings, and
    // saves the choice at once.
    m_timeOfDay = chart->addAction(tr("&Times of day on the time axis"));
    m_timeOfDay->setObjectName(QStringLiteral("actionTimeOfDay"));
    m_timeOfDay->setCheckable(true);
    connect(m_timeOfDay, &QAction::toggled, this, [this] {
        chooseReadings();
        saveSettings();
    });
    // These are the docks' own show/hide actions, so the Chart menu can reopen a dock the user has
    // closed.
    chart->addAction(findChild<QDockWidget *>(QStringLiteral("readingsDock"))->toggleViewAction());
    chart->addAction(findChild<QDockWidget *>(QStringLiteral("readoutDock"))->toggleViewAction());
    createUnitsMenu(*chart->addMenu(tr("&Units")));
    auto *second = chart->addAction(tr("Set the second c&ursor"), this, [this] {
        // At the mouse where it points at the strips, else at the record shown.
        if (!m_strips->setSecondCursorAtMouse() && m_shownRecord > 0) {
            m_strips->setSecondCursor(m_shownRecord);
        }
    });
    second->setObjectName(QStringLiteral("actionSecondCursor"));
    second->setShortcut(Qt::Key_B);
    second->setToolTip(tr("Sets the second cursor at the mouse (or Ctrl+click a strip): the strips "
                          "and the readout then tell what each channel did between the two."));
    auto *noSecond = chart->addAction(tr("Take the second cursor a&way"), this,
                                      [this] { m_strips->setSecondCursor(std::nullopt); });
    noSecond->setObjectName(QStringLiteral("actionClearSecondCursor"));
    noSecond->setShortcut(Qt::SHIFT | Qt::Key_B);
    QMenu *const compare = menuBar()->addMenu(tr("C&ompare"));
    auto *compareWith =
        compare->addAction(tr("Compare &with…"), this, &DriveWindow::chooseReference);
    compareWith->setObjectName(QStringLiteral("actionCompareWith"));
    compareWith->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    compareWith->setToolTip(tr("Opens a second drive, the reference, drawn under this one and "
                               "folded beside it on the Table and the Scatter."));
    // The Align and Stop actions are kept as members so that showComparedState can enable them
    // only while a reference is open.
    m_alignAction =
        compare->addAction(tr("&Align the reference…"), this, &DriveWindow::askAlignment);
    m_alignAction->setObjectName(QStringLiteral("actionAlignReference"));
    m_stopComparing = compare->addAction(tr("&Stop comparing"), this, &DriveWindow::stopComparing);
    m_stopComparing->setObjectName(QStringLiteral("actionStopComparing"));
    addAction(compareWith);
    addAction(m_alignAction);
    addAction(m_stopComparing);
    auto *own = chart->addAction(tr("Channels of your &own…"), this, &DriveWindow::editOwnChannels);
    own->setObjectName(QStringLiteral("actionOwnChannels"));
    own->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    chart->addSeparator();
    auto *save =
        chart->addAction(tr("&Save picture of the page…"), this, &DriveWindow::savePictureAs);
    save->setObjectName(QStringLiteral("actionSaveChart"));
    save->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    auto *exportTable =
        chart->addAction(tr("&Export the table as CSV…"), this, &DriveWindow::exportTableAs);
    exportTable->setObjectName(QStringLiteral("actionExportTable"));
    auto *close = chart->addAction(tr("C&lose"), this, &QWidget::close);
    close->setObjectName(QStringLiteral("actionCloseDrive"));
    close->setShortcut(Qt::CTRL | Qt::Key_W);
    toolbar->addAction(whole);
    toolbar->addAction(zoom);
    toolbar->addSeparator();

    // The player's commands, the same actions as its keys and its right-click menu: a key works
    // here as it does there.
    static const std::array<std::pair<const char *, const char *>, 14> onToolbar = {{
        {"actionOpenLogFile", QT_TR_NOOP("Open")},
        {"actionGoTo", QT_TR_NOOP("Go to")},
        {"actionFind", QT_TR_NOOP("Find")},
        {"actionFindPrevious", QT_TR_NOOP("\u25c0 Find")},
        {"actionFindNext", QT_TR_NOOP("Find \u25b6")},
        {"actionToggleMark", QT_TR_NOOP("Mark")},
        {"actionMarks", QT_TR_NOOP("Marks")},
        {"actionStatistics", QT_TR_NOOP("Statistics")},
        {"actionExport", QT_TR_NOOP("Export")},
        {"actionImport", QT_TR_NOOP("Import")},
        {"actionFollow", QT_TR_NOOP("Follow")},
        {"actionPlaySlower", QT_TR_NOOP("Slower")},
        {"actionPlayFaster", QT_TR_NOOP("Faster")},
        {"actionKeys", QT_TR_NOOP("Keys")},
    }};
    for (const ActionMenu &menu : menus) {
        QMenu *const added = menuBar()->addMenu(menu.title);
        for (QAction *action : menu.actions) {
            // The player's action that opens this window is left out, since it would only point
            // back at this window.
            if (action->objectName() == QLatin1String("actionDriveWindow")) {
                continue;
            }
            added->addAction(action);
            addAction(action);
        }
    }
    // The toolbar follows the order of the onToolbar table, not the order of the menus. Every
    // action in any menu whose object name matches is added. A name that matches nothing adds
    // nothing, and a name found in two menus adds both actions. The short label is set as the
    // shared action's icon text.
    for (const auto &[name, label] : onToolbar) {
        for (const ActionMenu &menu : menus) {
            for (QAction *action : menu.actions) {
                if (action->objectName() == QLatin1String(name)) {
                    // A toolbar shows the short label; menus keep the whole text.
                    action->setIconText(tr(label));
                    toolbar->addAction(action);
                }
            }
        }
    }
}

// Each quantity gets a submenu of its choices in an exclusive QActionGroup, so only one unit per
// quantity stays checked. Choosing a unit saves it and relabels and redraws every view through
// showUnitsChosen.
void DriveWindow::createUnitsMenu(QMenu &menu)
{
    menu.setObjectName(QStringLiteral("unitsMenu"));
    const UnitSettings settings = UnitSettings::load();
    static const std::array<std::pair<Units::Quantity, const char *>, 4> Quantities = {{
        {Units::Quantity::AirFuel, QT_TR_NOOP("Air/fuel")},
        {Units::Quantity::Temperature, QT_TR_NOOP("Temperatures")},
        {Units::Quantity::Speed, QT_TR_NOOP("Speeds")},
        {Units::Quantity::Pressure, QT_TR_NOOP("Pressures")},
    }};
    for (const auto &[measured, title] : Quantities) {
        // A copy of its own, which the actions' handlers capture.
        const Units::Quantity quantity = measured;
        QMenu *units = menu.addMenu(tr(title));
        auto *group = new QActionGroup(units);
        const QStringList choices = Units::choicesOf(quantity);
        for (const QString &unit : choices) {
            QAction *action = units->addAction(unit);
            action->setCheckable(true);
            action->setObjectName(QStringLiteral("actionUnit_%1_%2").arg(int(quantity)).arg(unit));
            group->addAction(action);
            const QString chosen = settings.chosenFor(quantity);
            // With nothing saved for a quantity, its first choice is checked. That choice stands
            // for the unit as logged, matching chosenFor returning empty.
            action->setChecked(chosen.isEmpty() ? unit == choices.first() : unit == chosen);
            connect(action, &QAction::triggered, this, [this, quantity, unit] {
                // The settings are loaded again here rather than captured when the menu was built.
                // That way a ratio or unit saved since then is kept when this one is written.
                UnitSettings changed = UnitSettings::load();
                changed.chosen.insert(int(quantity), unit);
                changed.save();
                showUnitsChosen();
            });
        }
    }
    menu.addSeparator();
    QAction *stoichiometric = menu.addAction(tr("&Stoichiometric ratio of the fuel…"));
    stoichiometric->setObjectName(QStringLiteral("actionStoichiometric"));
    // The ratio is asked for within 2 to 30, to two decimals, starting at the one saved.
    // Cancelling leaves the settings and the views untouched.
    connect(stoichiometric, &QAction::triggered, this, [this] {
        UnitSettings changed = UnitSettings::load();
        bool ok = false;
        const double ratio = QInputDialog::getDouble(
            this, tr("Stoichiometric ratio"),
            tr("The air/fuel ratio of the fuel at lambda 1 (petrol 14.7, E85 9.8, methanol 6.4);\n"
               "lambda stays on the 14.7 scale the log's A/F uses:"),
            changed.stoichiometric, 2, 30, 2, &ok);
        if (ok) {
            changed.stoichiometric = ratio;
            changed.save();
            showUnitsChosen();
        }
    });
}

// This maps each channel id whose unit has a conversion under the saved settings to that
// conversion. Channels shown as logged are simply absent. The settings are read from storage on
// every call, so a unit chosen a moment ago is already seen.
std::map<int, ShownUnit> DriveWindow::conversions() const
{
    std::map<int, ShownUnit> shown;
    const UnitSettings settings = UnitSettings::load();
    for (int id = 0; id < m_channels.count(); ++id) {
        if (const std::optional<ShownUnit> conversion =
                settings.conversionOf(channelUnit(m_channels, id))) {
            shown.emplace(id, *conversion);
        }
    }
    return shown;
}

// A change of unit touches three places: the list's labels, the strips' choice (which carries the
// conversions) and the readout.
void DriveWindow::showUnitsChosen()
{
    labelReadings();
    chooseReadings();
    m_readout->setConversions(conversions());
}

void DriveWindow::createReadingList()
{
    auto *dock = new QDockWidget(tr("Channels"), this);
    dock->setObjectName(QStringLiteral("readingsDock"));
    auto *list = new QWidget(dock);
    m_channelFilter = new QLineEdit(list);
    m_channelFilter->setObjectName(QStringLiteral("channelFilter"));
    m_channelFilter->setPlaceholderText(tr("Filter"));
    m_channelFilter->setAccessibleName(tr("Filter the channels"));
    m_channelFilter->setClearButtonEnabled(true);
    m_readingList = new QListWidget(list);
    m_readingList->setObjectName(QStringLiteral("readingList"));
    // Rows can be dragged to reorder them. The rowsMoved connection below turns a drag into a new
    // strip order and saves it.
    m_readingList->setDragDropMode(QAbstractItemView::InternalMove);
    m_readingList->setToolTip(tr("Check the channels to draw: the log's readings, then the "
                                 "logger's; drag them to reorder the strips."));
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_channelFilter);
    layout->addWidget(m_readingList, 1);
    // Which of the user's own channels this log cannot give, and why: said where they would be.
    m_ownChannelsNote = new QLabel(list);
    m_ownChannelsNote->setObjectName(QStringLiteral("ownChannelsNote"));
    m_ownChannelsNote->setWordWrap(true);
    m_ownChannelsNote->setTextFormat(Qt::PlainText);
    m_ownChannelsNote->hide();
    layout->addWidget(m_ownChannelsNote);
    connect(m_channelFilter, &QLineEdit::textChanged, this, &DriveWindow::filterChannelList);
    // As wide as a reading's name needs and no narrower, whatever layout was saved: room for the
    // check box, the frame and a scroll bar beside the text; a little more for the logger's
    // longer names and the readout's values, so that the strips keep the room.
    const int nameWidth =
        m_readingList->fontMetrics().horizontalAdvance(QStringLiteral("A/F (A/F × 10)"));
    m_readingList->setMinimumWidth(nameWidth + 48);
    list->setMaximumWidth(nameWidth + 140);
    dock->setWidget(list);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    // Every channel's value at the cursor, a tab beside the list: the strips keep their width.
    auto *readoutDock = new QDockWidget(tr("At the cursor"), this);
    readoutDock->setObjectName(QStringLiteral("readoutDock"));
    m_readout = new ChannelReadout(readoutDock);
    m_readout->setMaximumWidth(nameWidth + 140);
    readoutDock->setWidget(m_readout);
    addDockWidget(Qt::LeftDockWidgetArea, readoutDock);
    // The readout becomes a tab beside the channel list, and raise makes the list the tab shown
    // first.
    tabifyDockWidget(dock, readoutDock);
    dock->raise();
    // Logger channels are remembered by their written name, not by their id, because ids only hold
    // within one log. removeAll and then append keeps one entry per name. Readings need no such
    // list, because their check state in the list is what saveSettings reads.
    connect(m_readingList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int id = item->data(Qt::UserRole).toInt();
        if (LogChannels::isLogger(id)) {
            const QString name = m_channels.written(id);
            m_chosenLoggerChannels.removeAll(name);
            if (item->checkState() == Qt::Checked) {
                m_chosenLoggerChannels << name;
            }
        }
        chooseReadings();
        saveSettings();
    });
    connect(m_readingList->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        chooseReadings();
        saveSettings();
    });
}

// Checked rows are taken in row order, so the list's drag order is the strips' order. Rows hidden
// by the filter still count if they are checked. The null test on m_timeOfDay covers any call made
// before createMenus has created the action.
void DriveWindow::chooseReadings()
{
    ChartChoice choice;
    for (int row = 0; row < m_readingList->count(); ++row) {
        const QListWidgetItem *item = m_readingList->item(row);
        if (item->checkState() == Qt::Checked) {
            choice.readings.push_back(item->data(Qt::UserRole).toInt());
        }
    }
    choice.timeAxis =
        m_timeOfDay != nullptr && m_timeOfDay->isChecked() ? TimeAxis::OfDay : TimeAxis::IntoDrive;
    for (int reading = 0; reading < LogRecord::ReadingCount; ++reading) {
        choice.givenUnits.push_back(m_channels.givenUnit(reading));
    }
    choice.conversions = conversions();
    m_strips->setChoice(choice);
}

// The list is walked backwards, so taking out a logger row does not shift the rows still to be
// visited. The signal blocker keeps setText and the rebuilt check states from firing itemChanged.
// Without it, that handler would edit m_chosenLoggerChannels and save the settings halfway through
// the rebuild.
void DriveWindow::labelReadings()
{
    // A reading brought in as given, in another unit than its gauge's, is listed in its own,
    // and a channel shown in another unit in that one.
    const std::map<int, ShownUnit> shown = conversions();
    const auto unitOf = [&](int id) {
        const auto converted = shown.find(id);
        return converted != shown.end() ? converted->second.unit : channelUnit(m_channels, id);
    };
    const QSignalBlocker blocker(m_readingList);
    for (int row = m_readingList->count() - 1; row >= 0; --row) {
        QListWidgetItem *item = m_readingList->item(row);
        const int reading = item->data(Qt::UserRole).toInt();
        if (LogChannels::isLogger(reading)) {
            // The channels of the log before go; this log's are listed below.
            delete m_readingList->takeItem(row);
            continue;
        }
        item->setText(QStringLiteral("%1 (%2)").arg(readingName(reading), unitOf(reading)));
    }
    // The logger's channels after the readings, checked where they were drawn before.
    for (int id = LogChannels::FirstLoggerChannel; id < m_channels.count(); ++id) {
        const QString unit = unitOf(id);
        const QString name = m_channels.written(id);
        auto *item = new QListWidgetItem(
            unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit), m_readingList);
        item->setData(Qt::UserRole, id);
        if (m_channels.isComputed(id)) {
            item->setToolTip(tr("A channel of your own, computed by its formula "
                                "(Chart > Channels of your own)"));
        }
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_chosenLoggerChannels.contains(name, Qt::CaseInsensitive)
                                ? Qt::Checked
                                : Qt::Unchecked);
    }
    // The rows just added get the current filter too, so a filter typed before the log changed
    // still applies.
    filterChannelList();
}

void DriveWindow::filterChannelList()
{
    // An empty filter shows every row. Otherwise a row shows when its text, which includes the
    // unit in brackets, contains the filter in any letter case, so typing a unit finds every
    // channel shown in it.
    const QString filter = m_channelFilter->text().trimmed();
    for (int row = 0; row < m_readingList->count(); ++row) {
        QListWidgetItem *item = m_readingList->item(row);
        item->setHidden(!filter.isEmpty() && !item->text().contains(filter, Qt::CaseInsensitive));
    }
}

// This rebuilds the list from the saved names. Saved names that are readings become checked
// reading indices, and any other name is kept for a logger channel. Example: chosen [9, 1] and
// saved order [1, 2, 9] give the rows 9, 1, 2, then 0, 3, 4 and so on, with 9 and 1 checked.
void DriveWindow::restoreSettings()
{
    const StripsSettings settings = StripsSettings::load();
    std::vector<int> order;
    std::vector<int> chosen = defaultReadings();
    if (settings.readings) {
        chosen.clear();
        for (const QString &name : *settings.readings) {
            if (const std::optional<int> reading = readingOfName(name)) {
                chosen.push_back(*reading);
            } else {
                // A logger's channel, checked again on a log that has it.
                m_chosenLoggerChannels << name;
            }
        }
    }
    for (const QString &name : settings.order) {
        // Names that are no longer readings are dropped from the order, and so are repeats, so no
        // reading is listed twice.
        if (const std::optional<int> reading = readingOfName(name);
            reading && std::find(order.begin(), order.end(), *reading) == order.end()) {
            order.push_back(*reading);
        }
    }
    // The chosen first, in their order, then the others as the window lists them.
    std::vector<int> listed = chosen;
    for (const int reading : order) {
        if (std::find(listed.begin(), listed.end(), reading) == listed.end()) {
            listed.push_back(reading);
        }
    }
    for (int reading = 0; reading < LogRecord::ReadingCount; ++reading) {
        if (std::find(listed.begin(), listed.end(), reading) == listed.end()) {
            listed.push_back(reading);
        }
    }
    const QSignalBlocker blocker(m_readingList);
    for (const int reading : listed) {
        auto *item =
            new QListWidgetItem(QStringLiteral("%1 (%2)").arg(
                                    QLatin1String(LogRecord::ReadingNames[std::size_t(reading)]),
                                    channelUnit(m_channels, reading)),
                                m_readingList);
        item->setData(Qt::UserRole, reading);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(std::find(chosen.begin(), chosen.end(), reading) != chosen.end()
                                ? Qt::Checked
                                : Qt::Unchecked);
    }
    m_timeOfDay->setChecked(settings.timeOfDay);
    // The first placing, traced on a 1280×800 screen at the origin. The size stays 1000×640, since
    // the screen less the margins is 1248×736. With the owner's right edge at 900, x would be 908,
    // but it is clamped to 1279 − 1000 − 16 = 263, so the window overlaps the player rather than
    // run off the screen.
    if (!restoreGeometryThatFits(settings.geometry)) {
        // Beside the player's window the first time, as far as the screen lets it: on a small
        // screen it overlaps the player rather than leave the screen.
        QSize size(1000, 640);
        const QWidget *owner = parentWidget();
        if (owner != nullptr && owner->screen() != nullptr) {
            const QRect screen = owner->screen()->availableGeometry();
            // A margin for the frame the window system adds around it.
            constexpr int Margin = 16;
            size = size.boundedTo(screen.size() - QSize(2 * Margin, 4 * Margin));
            QPoint at = owner->frameGeometry().topRight() + QPoint(8, 0);
            at.setX(
                std::max(screen.left(), std::min(at.x(), screen.right() - size.width() - Margin)));
            at.setY(std::max(screen.top(),
                             std::min(at.y(), screen.bottom() - size.height() - 3 * Margin)));
            move(at);
        }
        resize(size);
    }
    // The dock and toolbar layout comes back after the geometry. With an empty saved state,
    // restoreState fails and leaves the layout as built.
    restoreState(settings.state);
    chooseReadings();
}

// This returns true only when saved geometry was restored and the restored frame lies wholly
// inside the available area of the screen under its centre. Otherwise it puts back the frame held
// before and returns false, so the caller places the window afresh. The frame before is taken only
// when there is something to restore.
bool DriveWindow::restoreGeometryThatFits(const QByteArray &geometry)
{
    const QRect before = geometry.isEmpty() ? QRect() : frameGeometry();
    if (!restoreGeometry(geometry)) {
        return false;
    }
    // A window saved on a larger screen, or on one no longer there, would open past the edge
    // of this one: placed afresh instead.
    const QScreen *const screen = QGuiApplication::screenAt(frameGeometry().center());
    if (screen != nullptr && screen->availableGeometry().contains(frameGeometry())) {
        return true;
    }
    setGeometry(before);
    return false;
}

// The order records reading names only, in row order, while the choice records every checked row,
// logger channels included. The choice is always written, so once saved it replaces
// defaultReadings, and an empty list then means nothing is drawn.
void DriveWindow::saveSettings() const
{
    StripsSettings settings;
    QStringList chosen;
    for (int row = 0; row < m_readingList->count(); ++row) {
        const QListWidgetItem *item = m_readingList->item(row);
        const int id = item->data(Qt::UserRole).toInt();
        const QString name = channelName(m_channels, id);
        if (!LogChannels::isLogger(id)) {
            settings.order << name;
        }
        if (item->checkState() == Qt::Checked) {
            chosen << name;
        }
    }
    settings.readings = chosen;
    settings.timeOfDay = m_timeOfDay->isChecked();
    settings.geometry = saveGeometry();
    settings.state = saveState();
    settings.save();
}

void DriveWindow::closeEvent(QCloseEvent *event)
{
    saveSettings();
    event->accept();
}

// The reference's sources are kept in a member, so the pointer placed in sources.reference still
// points at live data after this returns. Each call refills that member, so earlier copies of
// ChartSources see the latest alignment too.
ChartSources DriveWindow::sources() const
{
    ChartSources sources{&m_data.summary(), m_data.fine(), m_data.timeline(), &m_loggerSummaries};
    if (comparing()) {
        const ReferenceDrive &reference = *m_referenceDrive;
        std::vector<QString> givenUnits;
        for (int reading = 0; reading < LogRecord::ReadingCount; ++reading) {
            givenUnits.push_back(reference.channels().givenUnit(reading));
        }
        m_referenceSources = {&reference.summary(),  reference.fine(),
                              reference.timeline(),  &m_referenceDrive->logger(),
                              std::move(givenUnits), reference.alignment()};
        sources.reference = &m_referenceSources;
    }
    return sources;
}

bool DriveWindow::comparing() const
{
    return m_referenceDrive->isOpen();
}

// The chooser may answer later. The QPointer means a window closed in the meantime is not touched.
// With no chooser set, nothing happens.
void DriveWindow::chooseReference()
{
    if (!m_player.logOpen()) {
        m_messages.showMessage(tr("Open the drive to compare first (Ctrl+O)."));
        return;
    }
    if (m_chooseReference) {
        QPointer<DriveWindow> window(this);
        m_chooseReference([window](const QString &path) {
            if (window) {
                window->compareWith(path);
            }
        });
    }
}

bool DriveWindow::compareWith(const QString &path)
{
    // On failure, the user is told why and nothing about the current comparison changes.
    if (const Result<> opened = m_referenceDrive->open(path); !opened) {
        m_messages.showMessage(tr("\"%1\" cannot be compared with: %2")
                                   .arg(QFileInfo(path).fileName(), opened.error()));
        return false;
    }
    // The alignment kept for this pair of files is applied before the strips are drawn, so they
    // never show the pair unaligned first.
    m_referenceDrive->setAlignment(keptAlignment());
    m_strips->setSources(sources());
    showComparedState();
    compareRecords();
    return true;
}

// With no span, this covers the whole reference. With a span, each end is mapped into the
// reference, and an end that does not map falls back to the reference's first or last record.
// Example: a span whose start maps nowhere and whose end maps to 50 gives records 1 up to an end
// of 51. This returns none when not comparing or when neither end maps.
std::optional<ReferenceSpan>
DriveWindow::referenceSpanOf(std::optional<std::pair<qint64, qint64>> span) const
{
    if (!comparing()) {
        return std::nullopt;
    }
    const qint64 records = m_referenceDrive->summary().recordCount();
    qint64 first = 1;
    qint64 end = std::numeric_limits<qint64>::max();
    if (span) {
        const ChartSources aligned = sources();
        const std::optional<qint64> from = referenceRecordOf(aligned, span->first);
        const std::optional<qint64> to = referenceRecordOf(aligned, span->second);
        if (!from && !to) {
            return std::nullopt;
        }
        first = from.value_or(1);
        end = to.value_or(records) + 1;
    }
    return ReferenceSpan{QFileInfo(m_referenceDrive->path()).fileName(),
                         m_referenceDrive->scanStart(first, end, EveryReading), first,
                         m_referenceDrive->channels()};
}

// With no comparison, the empty callback and channels take the reference out of the filter bar. A
// hidden bar is not refiltered here: onPageChanged calls applyIfStale when a records page is next
// opened.
void DriveWindow::compareRecords()
{
    if (!comparing()) {
        m_filterBar->setReference({}, {});
        return;
    }
    m_filterBar->setReference(
        [this](RecordFilterBar::Span span) { return referenceSpanStart(span); },
        m_referenceDrive->channels());
    if (m_filterBar->isVisible()) {
        m_filterBar->applyIfStale();
    }
}

// The reference is always read in a single part, never in halves. The whole log is handled apart
// from the rest, because it needs no lining up.
Result<RecordFilterBar::SpanParts> DriveWindow::referenceSpanStart(RecordFilterBar::Span span) const
{
    const qint64 records = m_referenceDrive->summary().recordCount();
    if (span == RecordFilterBar::Span::WholeLog) {
        return RecordFilterBar::SpanParts{
            {m_referenceDrive->scanStart(1, std::numeric_limits<qint64>::max(), EveryReading)},
            records};
    }
    // The reference's records lined up with the span chosen of this drive.
    const Result<RecordFilterBar::SpanParts> shown = spanStart(span);
    if (!shown) {
        return shown.failure();
    }
    const qint64 first = shown->parts.front().firstRecord;
    // The part's end is exclusive, so one is taken off. When spanStart was open-ended at the
    // largest qint64, the min brings the last record back to this drive's count. For marks at 10
    // and 20, the part ends at 21, so the last record is 20.
    const qint64 last = std::min(shown->parts.back().endRecord - 1, m_data.summary().recordCount());
    const ChartSources aligned = sources();
    const std::optional<qint64> from = referenceRecordOf(aligned, first);
    const std::optional<qint64> to = referenceRecordOf(aligned, last);
    if (!from && !to) {
        // Neither end of the span has a reference record against it, so there is nothing to read.
        return Failure{tr("the reference has no records lined up with that span")};
    }
    const qint64 a = from.value_or(1);
    // For example, ends mapped to 40 and 90 give a = 40 and b = 91, so 51 records are counted.
    const qint64 b = to.value_or(records) + 1;
    return RecordFilterBar::SpanParts{{m_referenceDrive->scanStart(a, b, EveryReading)}, b - a};
}

// Once the reference is closed, comparing() is false. measureBetweenCursors then clears the
// reference figures through measureReferenceBetween, and compareRecords takes the reference out of
// the filter bar.
void DriveWindow::stopComparing()
{
    m_referenceDrive->close();
    m_referenceBetweenTask->cancel();
    m_referenceBetween.reset();
    m_strips->setSources(sources());
    m_readout->setReference(std::nullopt);
    m_readout->setReferenceBetween(std::nullopt);
    showComparedState();
    measureBetweenCursors();
    compareRecords();
}

// The reference's reads are run to their end one after another: the summary first, then the value
// at the cursor, then the fine reads. askForFinerRead sits between the two finishFineRead calls,
// so any read it leads to through readFiner is finished by the second call.
void DriveWindow::finishReference()
{
    m_referenceDrive->finish();
    showReferenceAtCursor();
    m_referenceDrive->finishFineRead();
    m_strips->askForFinerRead();
    m_referenceDrive->finishFineRead();
    onReferenceGrew();
}

namespace {

// Where the alignment of a pair of logs is kept: a key made of both paths.
QString alignmentKey(const QString &shown, const QString &reference)
{
    // The paths are hashed so the key has a fixed length and carries no slash, which QSettings
    // would read as a group separator. The order of the paths counts: A against B and B against A
    // have separate keys.
    const QByteArray both = (shown + QLatin1Char('\n') + reference).toUtf8();
    return QStringLiteral("Comparisons/%1")
        .arg(QString::fromLatin1(QCryptographicHash::hash(both, QCryptographicHash::Sha1).toHex()));
}

} // namespace

// This gives the default alignment when not comparing, when no log is open, or when nothing is
// stored, because toLongLong then fails.
DriveAlignment DriveWindow::keptAlignment() const
{
    if (!comparing() || !m_player.logOpen()) {
        return {};
    }
    const QVariant kept =
        QSettings().value(alignmentKey(m_player.LogPath(), m_referenceDrive->path()));
    bool ok = false;
    const qint64 offset = kept.toLongLong(&ok);
    return ok ? DriveAlignment{offset} : DriveAlignment{};
}

// A zero offset removes the key, so "start together" is the default and is never stored. Any other
// offset is kept for this pair of files before it is applied.
void DriveWindow::alignReference(DriveAlignment alignment)
{
    if (!comparing()) {
        return;
    }
    QSettings settings;
    const QString key = alignmentKey(m_player.LogPath(), m_referenceDrive->path());
    if (alignment.offsetMs == 0) {
        settings.remove(key);
    } else {
        settings.setValue(key, alignment.offsetMs);
    }
    m_referenceDrive->setAlignment(alignment);
}

// The dialog is filled from the current state. When the shown record has no reference record
// against it, the reference record offered is the reference's last.
void DriveWindow::askAlignment()
{
    if (!comparing()) {
        return;
    }
    const LogTimeline *const shown = m_data.timeline();
    const LogTimeline *const reference = m_referenceDrive->timeline();
    AlignDialog::Counts counts;
    counts.shownMarks = int(m_marks.marks().size());
    counts.referenceMarks = int(m_referenceDrive->marks().size());
    counts.shownRecord = m_shownRecord;
    counts.referenceRecords = m_referenceDrive->summary().recordCount();
    counts.referenceRecord =
        referenceRecordOf(sources(), m_shownRecord).value_or(counts.referenceRecords);
    // The offset is stored in milliseconds and shown in seconds: −2500 ms is offered as −2.5.
    counts.offsetSeconds = double(m_referenceDrive->alignment().offsetMs) / 1000;
    AlignDialog dialog(counts, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The timelines are checked only once the dialog is accepted. Every way of aligning except the
    // start one works on times, so without a timeline the drives stay record for record.
    if (shown == nullptr || reference == nullptr) {
        m_messages.showMessage(tr("The drives are lined up by their times, and one of them has "
                                  "none: they stand record for record."));
        return;
    }
    AlignmentChoice choice;
    switch (dialog.way()) {
    // The Start way keeps the default kind of AlignmentChoice, which resolve works out below.
    case AlignDialog::Way::Start:
        break;
    case AlignDialog::Way::Offset:
        choice.kind = AlignmentChoice::Kind::Offset;
        choice.seconds = dialog.offsetSeconds();
        break;
    case AlignDialog::Way::Marks:
        choice.kind = AlignmentChoice::Kind::Marks;
        choice.shownMark = dialog.shownMark();
        choice.referenceMark = dialog.referenceMark();
        break;
    case AlignDialog::Way::Cursor:
        // The Cursor way lines up two records directly, and it needs both records to be within
        // what each timeline has counted so far.
        if (!shown->holds(m_shownRecord) || !reference->holds(dialog.referenceRecord())) {
            m_messages.showMessage(tr("The record lies past the records counted."));
            return;
        }
        alignReference(
            DriveAlignment::ofRecords(*shown, m_shownRecord, *reference, dialog.referenceRecord()));
        return;
    }
    std::vector<qint64> shownMarks;
    for (const Mark &mark : m_marks.marks()) {
        shownMarks.push_back(mark.record);
    }
    const Result<DriveAlignment> alignment =
        choice.resolve(*shown, shownMarks, *reference, m_referenceDrive->marks());
    if (!alignment) {
        m_messages.showMessage(alignment.error());
        return;
    }
    alignReference(*alignment);
}

// The offset at the start of the drag is remembered, so each move is measured from there rather
// than added onto the last move. While dragging, the alignment is only applied; the drop stores
// it. Without a timeline, or with fewer than two records, one millisecond per record is used.
void DriveWindow::onReferenceDragged(double records, bool finished)
{
    if (!comparing()) {
        return;
    }
    if (!m_dragStartOffset) {
        m_dragStartOffset = m_referenceDrive->alignment().offsetMs;
    }
    // Records dragged are turned into time at the drive's mean pace; the reference drawn to the
    // right stands against later times of this drive, so it is earlier into its own.
    const LogTimeline *const shown = m_data.timeline();
    double msPerRecord = 1;
    if (shown != nullptr && shown->recordCount() > 1) {
        // Example: 1001 records over 100000 ms from a first record at 0 give 100 ms per record. A
        // drag of 25 records to the right from offset 0 then sets −2500 ms.
        msPerRecord =
            double(shown->lengthMs() - shown->driveMs(1)) / double(shown->recordCount() - 1);
    }
    const DriveAlignment moved{*m_dragStartOffset - qint64(std::llround(records * msPerRecord))};
    if (finished) {
        m_dragStartOffset.reset();
        alignReference(moved);
    } else {
        m_referenceDrive->setAlignment(moved);
    }
}

// The Compare actions, the movable reference, the title and the status label all follow whether a
// reference is open.
void DriveWindow::showComparedState()
{
    const bool compared = comparing();
    m_stopComparing->setEnabled(compared);
    m_alignAction->setEnabled(compared);
    m_strips->setReferenceMovable(compared);
    const QString path = m_player.logOpen() ? m_player.LogPath() : QString();
    setWindowTitle(compared && !path.isEmpty() ? comparedTitle(path, m_referenceDrive->path())
                                               : titleFor(path));
    if (!compared) {
        m_comparedLabel->clear();
        m_comparedLabel->hide();
        return;
    }
    const qint64 offset = m_referenceDrive->alignment().offsetMs;
    // Only the size of the offset is printed, to one decimal, and its sign picks the wording. For
    // example, 2500 ms reads "2.5 s later" and −2500 ms reads "2.5 s earlier".
    const QString seconds = QLocale().toString(double(std::abs(offset)) / 1000, 'f', 1);
    m_comparedLabel->setText(
        offset == 0 ? tr("Reference %1, from the start together")
                          .arg(QFileInfo(m_referenceDrive->path()).fileName())
        : offset > 0 ? tr("Reference %1, %2 s later")
                           .arg(QFileInfo(m_referenceDrive->path()).fileName(), seconds)
                     : tr("Reference %1, %2 s earlier")
                           .arg(QFileInfo(m_referenceDrive->path()).fileName(), seconds));
    m_comparedLabel->show();
}

void DriveWindow::onReferenceGrew()
{
    m_strips->setSources(sources());
    showReferenceAtCursor();
}

// The shown record is mapped into the reference, and a fine read of that one record is asked for.
// Each reading is taken only if the fine data already holds it. A NaN value becomes "no value".
// The logger channels are matched by their written name among the reference's own channels. With
// no record shown or nothing mapped, the readout gets an empty map.
void DriveWindow::showReferenceAtCursor()
{
    if (!comparing()) {
        return;
    }
    const std::optional<qint64> at =
        m_shownRecord > 0 ? referenceRecordOf(sources(), m_shownRecord) : std::nullopt;
    std::map<int, std::optional<double>> values;
    if (at) {
        m_referenceDrive->readFiner(*at, *at + 1, EveryReading);
        const SpanReadings *fine = m_referenceDrive->fine();
        for (int reading = 0; reading < LogRecord::ReadingCount; ++reading) {
            // Each reading is one bit of the mask, 1 shifted by its index, as in readFiner.
            if (fine != nullptr && fine->holds(*at, *at + 1, 1u << reading)) {
                const float value = fine->at(reading, *at);
                values.emplace(reading,
                               std::isnan(value) ? std::nullopt : std::optional(double(value)));
            }
        }
        ChannelSummaries &logger = m_referenceDrive->logger();
        for (int id = LogChannels::FirstLoggerChannel; id < m_channels.count(); ++id) {
            const Result<int> there = logger.channels().resolve(m_channels.written(id));
            if (there && LogChannels::isLogger(*there)) {
                const double value = logger.valueAt(*there, *at);
                values.emplace(id, std::isnan(value) ? std::nullopt : std::optional(value));
            }
        }
    }
    m_readout->setReference(std::move(values));
}

// The title is set first, and showComparedState replaces it with the compared title while a
// reference is open. If follow declines the path, the strips keep their selection and view.
// Otherwise they start empty, at the whole drive, and fill as the summary grows.
void DriveWindow::onLogOpened(const QString &path)
{
    setWindowTitle(titleFor(path));
    if (comparing()) {
        // Another drive against the same reference: the alignment kept for that pair.
        m_referenceDrive->setAlignment(keptAlignment());
        showComparedState();
    }
    refreshMarks();
    takeChannels(path);
    if (m_filterBar->isVisible()) {
        m_filterBar->applyIfStale();
    }
    if (!m_data.follow(path)) {
        return;
    }
    m_strips->setSelection(std::nullopt);
    m_strips->setNote(tr("Reading the drive…"));
    m_strips->setSources(sources());
    m_strips->setRecordCount(0);
    m_strips->showWholeDrive();
}

// A single channel set is handed to every page, the readout, the filter bar and the data, so a
// channel id means the same thing everywhere. The readout gets its conversions after the channels,
// and labelReadings rebuilds the list before chooseReadings reads its checks.
void DriveWindow::takeChannels(const QString &path)
{
    // The channels beside the log and the user's own, read once for every page.
    const OfferedFormulas offered = OwnChannels::load().offeredOn(path);
    m_channels = offered.channels;
    m_ownChannelNotes = offered.notes;
    m_loggerSummaries.setChannels(m_channels);
    m_tableView->setLog(path, m_channels);
    m_scatterView->setChannels(m_channels);
    m_fuelView->setChannels(m_channels);
    m_filterBar->setChannels(m_channels);
    m_readout->setChannels(m_channels);
    m_readout->setConversions(conversions());
    m_data.setChannels(m_channels);
    labelReadings();
    chooseReadings();
    measureBetweenCursors();
    m_ownChannelsNote->setText(m_ownChannelNotes.join(u'\n'));
    m_ownChannelsNote->setVisible(!m_ownChannelNotes.isEmpty());
}

// The dialog is opened without blocking and is deleted when closed. With no log open, it is given
// an empty channel set. On acceptance, the formulas are saved, and an open log takes the new
// channels at once.
void DriveWindow::editOwnChannels()
{
    const QString path = m_player.logOpen() ? m_player.LogPath() : QString();
    auto *dialog = new OwnChannelsDialog(
        OwnChannels::load().formulas, path.isEmpty() ? LogChannels() : LogChannels::of(path), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        OwnChannels{dialog->formulas()}.save();
        if (m_player.logOpen()) {
            takeChannels(m_player.LogPath());
            m_strips->setSources(sources());
            if (m_filterBar->isVisible()) {
                m_filterBar->applyIfStale();
            }
        }
    });
    dialog->open();
}

void DriveWindow::setFindCondition(const QString &condition)
{
    m_data.setFindCondition(condition);
}

// This runs the drive's reads to completion in order. The summary comes first, so the strips know
// the record count before asking for finer reads, and those reads are finished before finding is.
void DriveWindow::finishDrawing()
{
    m_data.finishSummary();
    m_strips->askForFinerRead();
    m_data.finishFineRead();
    finishFinding();
}

void DriveWindow::finishFinding()
{
    m_data.finishFinding();
}

// The note is cleared only once there is at least one record, so "Reading the drive…" stays up
// over an empty log.
void DriveWindow::onSummaryGrew()
{
    m_strips->setSources(sources());
    m_strips->setRecordCount(m_data.summary().recordCount());
    if (m_data.summary().recordCount() > 0) {
        m_strips->setNote({});
    }
}

void DriveWindow::onRecordShown(const ShownRecord &shown)
{
    const qint64 record = shown.record;
    const ReadingValues &readings = shown.readings;
    const bool moved = record != m_shownRecord;
    m_shownRecord = record;
    // A record number of 0 or less means no record is shown, and it clears the cursor in the
    // strips and the readout.
    m_strips->setCursor(record > 0 ? std::optional(record) : std::nullopt, shown.texts);
    m_readout->setRecord(record > 0 ? std::optional(record) : std::nullopt, shown.texts);
    m_tableView->setShownRecord(record, readings);
    m_scatterView->setShownRecord(record, readings);
    m_data.recordShown(record);
    showReferenceAtCursor();
    // The span between the cursors changes only when the record moves, so a record shown again is
    // not measured again.
    if (moved) {
        measureBetweenCursors();
    }
}

// The span runs from the lower cursor to the higher: with the shown record at 500 and the second
// cursor at 200, it is 200 to 500. The reference is measured or cleared first in every case.
// Channels with a logger entry whose values count is zero are left out of the measure.
void DriveWindow::measureBetweenCursors()
{
    const std::optional<qint64> second = m_strips->secondCursor();
    const std::optional<ScanStart> start =
        second && m_shownRecord > 0
            ? m_player.shownLog().scanStart(std::min(*second, m_shownRecord), 0, 0)
            : std::nullopt;
    measureReferenceBetween();
    if (!start) {
        m_betweenTask->cancel();
        m_readout->setBetween(std::nullopt);
        return;
    }
    std::vector<int> ids;
    for (int id = 0; id < m_channels.count(); ++id) {
        const LoggerChannel *logger = m_channels.loggerChannel(id);
        if (logger == nullptr || logger->values > 0) {
            ids.push_back(id);
        }
    }
    // Read on a worker, so that a long span does not hold the window up; a newer measure
    // supersedes it.
    auto measured = std::make_shared<std::optional<Result<SpanFigures>>>();
    m_betweenMeasured = measured;
    m_betweenTask->start([measured, start = *start, last = std::max(*second, m_shownRecord),
                          channels = m_channels, ids](const Progress &progress) -> Result<qint64> {
        *measured = figuresBetween(start, last, channels, ids, progress);
        return qint64(0);
    });
}

// Both cursors are mapped into the reference. m_referenceIds maps the reference's ids to this
// drive's ids. Readings keep the same id on both sides, while a logger channel is matched by its
// written name and kept only when it has values. For example, a channel at id 40 here found at 37
// there maps 37 to 40.
void DriveWindow::measureReferenceBetween()
{
    const std::optional<qint64> second = m_strips->secondCursor();
    const ChartSources shown = sources();
    const std::optional<qint64> first =
        second && m_shownRecord > 0 ? referenceRecordOf(shown, std::min(*second, m_shownRecord))
                                    : std::nullopt;
    const std::optional<qint64> last =
        second && m_shownRecord > 0 ? referenceRecordOf(shown, std::max(*second, m_shownRecord))
                                    : std::nullopt;
    // The map is emptied before any early return, so figures left over from the last span cannot
    // be matched to the wrong channels.
    m_referenceIds.clear();
    if (!comparing() || !first || !last) {
        m_referenceBetweenTask->cancel();
        m_referenceBetween.reset();
        m_readout->setReferenceBetween(std::nullopt);
        return;
    }
    // The reference's channels of the same names, by its own ids, each with the drive's id.
    const LogChannels &there = m_referenceDrive->channels();
    std::vector<int> ids;
    for (int id = 0; id < m_channels.count(); ++id) {
        if (!LogChannels::isLogger(id)) {
            ids.push_back(id);
            m_referenceIds.emplace(id, id);
            continue;
        }
        const Result<int> found = there.resolve(m_channels.written(id));
        const LoggerChannel *logger =
            found && LogChannels::isLogger(*found) ? there.loggerChannel(*found) : nullptr;
        if (logger != nullptr && logger->values > 0) {
            ids.push_back(*found);
            m_referenceIds.emplace(*found, id);
        }
    }
    auto measured = std::make_shared<std::optional<Result<SpanFigures>>>();
    m_referenceBetween = measured;
    m_referenceBetweenTask->start([measured, start = m_referenceDrive->scanStart(*first, 0, 0),
                                   last = *last, channels = there,
                                   ids](const Progress &progress) -> Result<qint64> {
        *measured = figuresBetween(start, last, channels, ids, progress);
        return qint64(0);
    });
}

// This waits for each measure that has no result yet and then shows the figures. The reference is
// waited for first, so that showBetweenCursors can show both together.
void DriveWindow::finishMeasuringBetween()
{
    if (m_referenceBetween && !m_referenceBetweenTask->result()) {
        m_referenceBetweenTask->waitForResult();
    }
    if (m_betweenMeasured && !m_betweenTask->result()) {
        m_betweenTask->waitForResult();
        showBetweenCursors();
    } else if (m_referenceBetween) {
        showBetweenCursors();
    }
}

// This returns early while the drive's measure is missing or not yet in, when the second cursor
// has gone, or when the task was cancelled. A failed measure puts its error in the strips and
// clears the readout. Times come from the timeline only when it holds both ends of the span.
void DriveWindow::showBetweenCursors()
{
    const std::shared_ptr<std::optional<Result<SpanFigures>>> measured = m_betweenMeasured;
    if (!measured || !*measured || !m_strips->secondCursor() || m_betweenTask->cancelled()) {
        return;
    }
    if (!**measured) {
        m_strips->setBetween((*measured)->error(), {});
        m_readout->setBetween(std::nullopt);
        return;
    }
    SpanFigures figures = ***measured;
    if (const LogTimeline *timeline = m_player.shownLog().timelineSoFar()) {
        if (timeline->holds(figures.first) && timeline->holds(figures.last)) {
            figures.firstMs = timeline->driveMs(figures.first);
            figures.lastMs = timeline->driveMs(figures.last);
        }
    }
    const std::map<int, ShownUnit> shown = conversions();
    std::map<int, QString> texts;
    for (const ChannelBetween &channel : figures.channels) {
        const auto conversion = shown.find(channel.id);
        texts.emplace(
            channel.id,
            betweenText(channel, conversion != shown.end() ? &conversion->second : nullptr));
    }
    // The reference's, by the drive's ids, once measured.
    std::optional<SpanFigures> reference;
    if (m_referenceBetween && *m_referenceBetween && **m_referenceBetween &&
        !m_referenceBetweenTask->cancelled()) {
        reference = ***m_referenceBetween;
        for (ChannelBetween &channel : reference->channels) {
            // A reference channel with no match here gets id −1. That id has no text, so the loop
            // below skips it.
            channel.id = m_referenceIds.count(channel.id) != 0 ? m_referenceIds.at(channel.id) : -1;
        }
        // The reference's figure is added after the drive's own text for the same channel, and it
        // uses the drive's conversion for that channel.
        for (const ChannelBetween &channel : reference->channels) {
            const auto conversion = shown.find(channel.id);
            const auto text = texts.find(channel.id);
            if (text != texts.end()) {
                text->second +=
                    tr("   ref %1")
                        .arg(betweenText(channel, conversion != shown.end() ? &conversion->second
                                                                            : nullptr));
            }
        }
    }
    m_strips->setBetween(cursorsApartText(figures), std::move(texts));
    m_readout->setBetween(std::move(figures));
    m_readout->setReferenceBetween(std::move(reference));
}

void DriveWindow::lookAtTheLog()
{
    m_data.lookAtTheLog();
}

void DriveWindow::refreshMarks()
{
    // Records and notes are built as two vectors in step: a mark's note sits at the same index as
    // its record.
    std::vector<qint64> records;
    std::vector<QString> notes;
    for (const Mark &mark : m_marks.marks()) {
        records.push_back(mark.record);
        notes.push_back(mark.note);
    }
    m_strips->setMarks(std::move(records), std::move(notes));
}

void DriveWindow::readFiner(qint64 first, qint64 end)
{
    // The mask holds a bit for each checked reading. Logger channels are not part of this mask.
    quint32 wanted = 0;
    for (const int reading : m_strips->choice().readings) {
        if (!LogChannels::isLogger(reading)) {
            wanted |= 1u << reading;
        }
    }
    m_data.readFiner(first, end, wanted);
    if (comparing()) {
        const ChartSources shown = sources();
        // The drive's span is kept within record 1 and the summary's count before it is mapped. An
        // end that does not map falls back to the reference's first or last record, and the read
        // runs to two past the mapped end.
        const std::optional<qint64> from = referenceRecordOf(shown, std::max<qint64>(1, first));
        const std::optional<qint64> to =
            referenceRecordOf(shown, std::min(end, m_data.summary().recordCount()));
        const qint64 last = m_referenceDrive->summary().recordCount();
        if (from || to) {
            m_referenceDrive->readFiner(from.value_or(1), to.value_or(last) + 2, wanted);
        }
    }
}

std::optional<std::pair<qint64, qint64>> DriveWindow::selection() const
{
    return m_strips->selection();
}

void DriveWindow::showWholeDrive()
{
    m_strips->showWholeDrive();
    // The Scatter, zoomed in, comes back to every point by the same key.
    m_scatterView->setView(std::nullopt);
}

// The selection includes its last record, while the strips' span ends past it: a selection of 100
// to 200 shows 100.0 to 201.0.
void DriveWindow::zoomToSelection()
{
    if (const auto span = selection()) {
        m_strips->setSpan({double(span->first), double(span->second) + 1});
    }
}

// The Table and the Scatter sit inside wrapper pages, so they are found through parentWidget. Any
// other page saves the strips' picture.
Result<> DriveWindow::savePicture(const QString &path)
{
    // What the page shows, at the size it shows it.
    if (m_pages->currentWidget() == m_tableView->parentWidget()) {
        return m_tableView->savePicture(path);
    }
    if (m_pages->currentWidget() == m_scatterView->parentWidget()) {
        return m_scatterView->savePicture(path);
    }
    return saveChart(m_strips->picture(), m_strips->size(), path);
}

// The file is suggested beside the log, with only the last suffix taken off: a log ending
// "run.vlog" and "-table.csv" give "run-table.csv" in the same folder. With no log open, "drive"
// plus the ending is used.
QString DriveWindow::suggestedPath(const QString &ending) const
{
    const QString log = m_player.LogPath();
    return log.isEmpty() ? QStringLiteral("drive") + ending
                         : QFileInfo(log).path() + QLatin1Char('/') +
                               QFileInfo(log).completeBaseName() + ending;
}

void DriveWindow::savePictureAs()
{
    const int page = m_pages->currentIndex();
    // Indices 1 and 2 are the Table and the Scatter, in the order the constructor added the tabs.
    // Every other index ends in "-chart.png".
    const QString ending = page == 1   ? QStringLiteral("-table.png")
                           : page == 2 ? QStringLiteral("-scatter.png")
                                       : QStringLiteral("-chart.png");
    const std::optional<QString> target =
        m_askSaveAs(tr("Save picture of the %1").arg(m_pages->tabText(page).toLower()),
                    tr("Pictures (*.png *.svg)"), suggestedPath(ending), QStringLiteral("png"));
    // The asker returns none when the user cancels, and then nothing is saved or reported.
    if (!target) {
        return;
    }
    if (const Result<> saved = savePicture(*target); !saved) {
        m_messages.showMessage(
            tr("The picture was not saved to %1: %2").arg(*target, saved.error()));
        return;
    }
    statusBar()->showMessage(tr("Saved the picture to %1.").arg(*target), 8000);
}

void DriveWindow::exportTableAs()
{
    const std::optional<QString> target =
        m_askSaveAs(tr("Export the table"), tr("CSV files (*.csv)"),
                    suggestedPath(QStringLiteral("-table.csv")), QStringLiteral("csv"));
    if (!target) {
        return;
    }
    // A failed export is reported with its reason; a successful one is noted in the status bar for
    // eight seconds.
    if (const Result<> saved = m_tableView->exportCsv(*target); !saved) {
        m_messages.showMessage(
            tr("The table was not exported to %1: %2").arg(*target, saved.error()));
        return;
    }
    statusBar()->showMessage(tr("Exported the table to %1.").arg(*target), 8000);
}

void DriveWindow::onPageChanged(int page)
{
    // The filter bar belongs on the Table and the Scatter only. Moving it takes it out of the
    // other page's layout, so only one page shows it at a time.
    QWidget *const shown = m_pages->widget(page);
    // The Fuel page chooses its records by rules of its own.
    if (shown == m_strips || shown == m_fuelView) {
        m_filterBar->hide();
        return;
    }
    // The choice of records moves to the page shown, above its own controls.
    if (m_filterBar->parentWidget() != shown) {
        auto *layout = static_cast<QVBoxLayout *>(shown->layout());
        m_filterBar->setParent(shown);
        layout->insertWidget(0, m_filterBar);
    }
    m_filterBar->show();
    // Records and drawings left stale while the page was hidden are refreshed now, since only the
    // page shown draws at once.
    m_filterBar->applyIfStale();
    if (shown == m_tableView->parentWidget()) {
        m_tableView->foldIfStale();
    } else {
        m_scatterView->redrawIfStale();
    }
}

// Selected and BetweenMarks need a span, and they fail with a hint when there is none. Every other
// span is open-ended from record 1. A span includes its last record, so its end is one past it.
// The count given back is always the summary's.
Result<RecordFilterBar::SpanParts> DriveWindow::spanStart(RecordFilterBar::Span span) const
{
    std::optional<std::pair<qint64, qint64>> records;
    if (span == RecordFilterBar::Span::Selected) {
        records = selection();
        if (!records) {
            return Failure{tr("No span is selected in the strips: Shift+drag across them.")};
        }
    } else if (span == RecordFilterBar::Span::BetweenMarks) {
        records = m_marks.selectedSpan();
        if (!records) {
            return Failure{tr("No two marks are chosen: choose them in Marks.")};
        }
    }
    const qint64 first = records ? records->first : 1;
    const qint64 end = records ? records->second + 1 : std::numeric_limits<qint64>::max();
    // A long span is read in two halves at once where that pays, the summary saying how long it
    // is.
    const qint64 known = records ? end - first : m_data.summary().recordCount();
    std::vector<std::pair<qint64, qint64>> halves{{first, end}};
    // Example: records 1 to 1000 give an end of 1001 and a middle of 501, so the halves are 1 to
    // 501 and 501 to 1001. Whether to split is left to readsInHalves, given the length and the
    // number of hardware threads.
    if (readsInHalves(known, std::thread::hardware_concurrency())) {
        const qint64 middle = first + known / 2;
        halves = {{first, middle}, {middle, end}};
    }
    RecordFilterBar::SpanParts parts{{}, m_data.summary().recordCount()};
    for (const auto &[from, to] : halves) {
        const std::optional<ScanStart> start = m_player.shownLog().scanStart(from, to);
        if (!start) {
            return Failure{tr("No log is open.")};
        }
        parts.parts.push_back(*start);
    }
    return parts;
}

// This returns none when there is no timeline, or when it has no form, and NaN for a record it
// does not hold yet. A caller can therefore tell "no times at all" from "not this record". For
// example, 12345 ms gives 12.345 seconds.
std::optional<float> DriveWindow::secondsOf(qint64 record) const
{
    const LogTimeline *const timeline = m_player.shownLog().timelineSoFar();
    if (timeline == nullptr || !timeline->form()) {
        return std::nullopt;
    }
    return timeline->holds(record) ? float(double(timeline->driveMs(record)) / 1000.0)
                                   : std::numeric_limits<float>::quiet_NaN();
}

} // namespace Veltrane
