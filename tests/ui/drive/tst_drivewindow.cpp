// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The Drive window as the user meets it: Ctrl+D opens it beside the player and it follows the
// player's log; a click or a drag on a strip moves the player, playback moves the cursor, Shift+
// drag selects the span the tools take, and the tools are reached from its menus, its keys and the
// player's right-click menu.
#include "log/formats/LogImport.h"
#include "log/query/MarkBook.h"
#include "support/Fixtures.h"
#include "support/FuelDrive.h"
#include "support/TimedLogs.h"
#include "support/WindowRig.h"
#include "ui/GoToDialog.h"
#include "ui/ImportDialog.h"
#include "ui/StatisticsDialog.h"
#include "ui/drive/AlignDialog.h"
#include "ui/drive/ChannelReadout.h"
#include "ui/drive/ColourLegend.h"
#include "ui/drive/DriveSettings.h"
#include "ui/drive/DriveWindow.h"
#include "ui/drive/FuelView.h"
#include "ui/drive/OwnChannels.h"
#include "ui/drive/OwnChannelsDialog.h"
#include "ui/drive/RecordFilterBar.h"
#include "ui/drive/ScatterChart.h"
#include "ui/drive/ScatterView.h"
#include "ui/drive/StripsWidget.h"
#include "ui/drive/TableView.h"
#include "ui/drive/data/ReferenceDrive.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

using Veltrane::DriveWindow;
using Veltrane::StripsWidget;

namespace {

constexpr int Records = 400;

// RPM climbs by ten a record; the other readings are small numbers, A/F holds none in records 100
// to 109.
QByteArray driveLog()
{
    return TimedLog().records(Records, 8 * 3600000, 225, [](int record, int line) {
        if (line == 3) {
            return QByteArray::number(800 + 10 * record);
        }
        if (line == 14 && record >= 100 && record < 110) {
            return QByteArray("-");
        }
        if (line == 14) {
            // Written with a decimal that says nothing, as a logger often writes it.
            return QByteArray::number(line + record % 7) + ".0";
        }
        return QByteArray::number(line + record % 7);
    });
}

// The drive of driveLog() driven again an hour later with A/F half a point higher (leaner) from
// record 200 to 249: the reference it is compared with.
QByteArray leanerDriveLog()
{
    return TimedLog().records(Records, 9 * 3600000, 225, [](int record, int line) {
        if (line == 3) {
            return QByteArray::number(800 + 10 * record);
        }
        const int value = line + record % 7;
        if (line == 14 && record >= 100 && record < 110) {
            return QByteArray("-");
        }
        if (line == 14) {
            return QByteArray::number(value) + (record >= 200 && record < 250 ? ".5" : ".0");
        }
        return QByteArray::number(value);
    });
}

// The window on log, its Drive window shown on the screen with its summary built.
DriveWindow &shownDriveWindow(WindowRig &rig, const QString &log)
{
    rig.show();
    rig.load(log);
    rig.window.showDriveWindow();
    DriveWindow &drive = *rig.window.driveWindow();
    if (!QTest::qWaitForWindowExposed(&drive)) {
        qFatal("the Drive window did not show");
    }
    drive.finishSummary();
    QCoreApplication::processEvents();
    return drive;
}

QPoint pointOf(StripsWidget &strips, qint64 record)
{
    return QPoint(qRound(strips.xOfRecord(record)), strips.height() / 3);
}

} // namespace

class TestDriveWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The window's choices go to a folder of the test's own, never to the user's settings.
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope,
                               m_dir.filePath(QStringLiteral("settings")));
        }
        {
            QFile leaner(leanerLog());
            QVERIFY(leaner.open(QIODevice::WriteOnly));
            leaner.write(leanerDriveLog());
        }
        m_log = m_dir.filePath(QStringLiteral("drive.log"));
        QFile file(m_log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(driveLog());
    }

    // The dialogs the Drive window's commands open stand over it, not over the player, so that
    // the focus comes back to it: its own Save picture and the player's Open it lists.
    void itsDialogsOpenOverIt()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        QApplication::setActiveWindow(&drive);
        QVERIFY(QTest::qWaitForWindowActive(&drive));
        const auto actionNamed = [&drive](const QString &prefix) -> QAction * {
            for (QAction *action : drive.findChildren<QAction *>()) {
                if (action->text().remove(u'&').startsWith(prefix)) {
                    return action;
                }
            }
            for (QMenu *menu : drive.findChildren<QMenu *>()) {
                for (QAction *action : menu->actions()) {
                    if (action->text().remove(u'&').startsWith(prefix)) {
                        return action;
                    }
                }
            }
            return nullptr;
        };
        for (const QString &command : {QStringLiteral("Save picture"), QStringLiteral("Open")}) {
            QAction *const action = actionNamed(command);
            QVERIFY2(action != nullptr, qPrintable(command));
            rig.dialogs.cancel();
            const qsizetype asked = rig.dialogs.requests.size();
            action->trigger();
            QCOMPARE(rig.dialogs.requests.size(), asked + 1);
            QVERIFY2(rig.dialogs.requests.back().owner == &drive, qPrintable(command));
        }
    }

    void ctrlDOpensItBesideThePlayerOnItsLog()
    {
        WindowRig rig;
        QVERIFY(rig.showActive());
        rig.load(m_log);
        QTest::keyClick(&rig.window, Qt::Key_D, Qt::ControlModifier);
        DriveWindow *drive = rig.window.driveWindow();
        QVERIFY(drive != nullptr);
        QVERIFY(drive->isVisible());
        QCOMPARE(drive->windowTitle(), QStringLiteral("Drive \u2014 drive.log"));
        // Beside the player, as far as the screen lets it.
        QVERIFY(drive->geometry().left() > rig.window.geometry().left());
        // On the screen across, however narrow (the offscreen screen is 800 pixels wide).
        const QRect screen = drive->screen()->availableGeometry();
        QVERIFY(drive->geometry().left() >= screen.left());
        QVERIFY(drive->geometry().right() <= screen.right());
        drive->finishSummary();
        QCOMPARE(drive->summary().recordCount(), qint64(Records));
        // The default strips, each with its name and unit.
        const Veltrane::ChartPicture &picture = drive->strips().picture();
        QStringList names;
        for (const Veltrane::StripData &strip : picture.strips) {
            names << strip.name;
        }
        QCOMPARE(names, QStringList({"RPM", "TPS", "Water", "A/F"}));
        QCOMPARE(picture.cursor, std::optional<qint64>(1));
        QCOMPARE(picture.strips.front().cursorText, QStringLiteral("810"));
        // Once the log is counted, its times are on the axis, whichever worker ends first.
        QTRY_COMPARE(drive->strips().picture().timeAxisTitle,
                     QStringLiteral("time into the drive"));

        // Closed, the player goes on as it was; another log is followed once it opens.
        drive->close();
        QVERIFY(rig.window.isVisible());
        rig.window.player().readNext();
        QCOMPARE(rig.window.player().shownRecord(), qint64(2));
        const QString other = m_dir.filePath(QStringLiteral("other.log"));
        QVERIFY(QFile::copy(m_log, other));
        rig.load(other);
        rig.window.showDriveWindow();
        QCOMPARE(rig.window.driveWindow(), drive);
        QCOMPARE(drive->windowTitle(), QStringLiteral("Drive \u2014 other.log"));
    }

    // While a followed log grows, the whole drive stays whole: a record shown before the
    // summary holds it does not slide the span, and the span grows with the summary.
    void theWholeDriveGrowsWithTheLog()
    {
        StripsWidget strips;
        strips.setRecordCount(100);
        strips.showWholeDrive();
        strips.setCursor(105, {});
        QCOMPARE(strips.span().first, 1.0);
        strips.setRecordCount(110);
        QCOMPARE(strips.span().first, 1.0);
        QCOMPARE(strips.span().end, 111.0);
        // Zoomed in, the span still goes along with the record shown.
        strips.setSpan({20, 60});
        strips.setCursor(80, {});
        QVERIFY(strips.span().first > 20 && strips.span().end > 80);
        QCOMPARE(strips.span().records(), 40.0);
    }

    // A long message wraps: it asks for no more width than the window has, so it never widens
    // the window past the screen.
    void aLongMessageDoesNotWidenTheWindow()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        drive.pages().setCurrentIndex(1); // the Table, under the records' bar
        QVERIFY(drive.recordFilter().isVisible());
        const int before = drive.recordFilter().minimumSizeHint().width();
        drive.recordFilter().setCondition(QStringLiteral("RPM > 5 and ") + QString(300, u'Q'));
        drive.recordFilter().apply();
        auto *status = drive.findChild<QLabel *>(QStringLiteral("keptStatus"));
        QVERIFY(status != nullptr);
        QVERIFY2(status->text().contains(QLatin1String("QQQ")), qPrintable(status->text()));
        // The layouts take the new text in on the event loop's next turn.
        QCoreApplication::processEvents();
        QCOMPARE(drive.recordFilter().minimumSizeHint().width(), before);
    }

    void clicksDragsAndPlaybackKeepItInStep()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        StripsWidget &strips = drive.strips();
        Veltrane::LogPlayer &player = rig.window.player();

        QTest::mouseClick(&strips, Qt::LeftButton, {}, pointOf(strips, 250));
        QCOMPARE(player.shownRecord(), qint64(250));
        QCOMPARE(strips.picture().cursor, std::optional<qint64>(250));
        QCOMPARE(strips.picture().strips.front().cursorText, QStringLiteral("3300"));

        // A drag scrubs record by record as the mouse moves.
        QTest::mousePress(&strips, Qt::LeftButton, {}, pointOf(strips, 100));
        QCOMPARE(player.shownRecord(), qint64(100));
        QTest::mouseMove(&strips, pointOf(strips, 120));
        QCOMPARE(player.shownRecord(), qint64(120));
        QTest::mouseRelease(&strips, Qt::LeftButton, {}, pointOf(strips, 120));
        // The title says the value as the log writes it.
        QCOMPARE(strips.picture().strips.back().cursorText, QStringLiteral("15.0"));

        player.play();
        player.onPlayLogTimerTick();
        player.onPlayLogTimerTick();
        QCOMPARE(strips.picture().cursor, std::optional<qint64>(122));
        player.fastReverse();
        player.onFastReverseTimerTick();
        QCOMPARE(strips.picture().cursor, std::optional<qint64>(121));
        player.pause();

        // Zoomed in, playback that leaves the span takes the span along.
        strips.setSpan({100, 140});
        player.jumpTo(300);
        QVERIFY(strips.span().first <= 300 && strips.span().end > 300);
        QCOMPARE(strips.span().records(), 40.0);
        // The records of a span closer than the summary goes are read from the log, A/F's gap
        // kept a gap.
        strips.setSpan({95, 115});
        strips.picture();
        QTRY_VERIFY(!strips.picture().strips.empty() &&
                    !strips.picture().strips.back().values.empty());
        const Veltrane::StripData &af = strips.picture().strips.back();
        QVERIFY(std::isnan(af.values[std::size_t(100 - af.firstRecord)]));
        QVERIFY(!std::isnan(af.values[std::size_t(99 - af.firstRecord)]));
    }

    void shiftDragSelectsTheSpanTheToolsTake()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        StripsWidget &strips = drive.strips();
        QTest::mousePress(&strips, Qt::LeftButton, Qt::ShiftModifier, pointOf(strips, 200));
        QTest::mouseMove(&strips, pointOf(strips, 150));
        QTest::mouseRelease(&strips, Qt::LeftButton, Qt::ShiftModifier, pointOf(strips, 150));
        QCOMPARE(drive.selection(), std::optional(std::pair<qint64, qint64>(150, 200)));
        QCOMPARE(rig.window.player().shownRecord(), qint64(1)); // a selection moves nothing
        // Statistics take the span selected.
        rig.window.showStatistics();
        auto *statistics = rig.window.findChild<Veltrane::StatisticsDialog *>();
        QVERIFY(statistics != nullptr);
        while (!statistics->readSlice()) {
        }
        QVERIFY2(statistics->findChild<QLabel *>(QStringLiteral("status"))
                     ->text()
                     .startsWith(QStringLiteral("Records 150 to 200 of drive.log, selected in the "
                                                "Drive window")),
                 qPrintable(statistics->findChild<QLabel *>(QStringLiteral("status"))->text()));
        statistics->close();
        drive.zoomToSelection();
        QCOMPARE(strips.span().first, 150.0);
        QCOMPARE(strips.span().end, 201.0);
        QTest::mouseDClick(&strips, Qt::LeftButton, {}, pointOf(strips, 170));
        QCOMPARE(strips.span().records(), double(Records));

        // The records the Table reads follow the span they name, as it changes and when it goes.
        Veltrane::RecordFilterBar &records = drive.recordFilter();
        records.setSpan(Veltrane::RecordFilterBar::Span::Selected);
        records.apply();
        records.finishReading();
        QCOMPARE(records.kept()->size(), std::size_t(51));
        QTest::mousePress(&strips, Qt::LeftButton, Qt::ShiftModifier, pointOf(strips, 100));
        QTest::mouseMove(&strips, pointOf(strips, 109));
        QTest::mouseRelease(&strips, Qt::LeftButton, Qt::ShiftModifier, pointOf(strips, 109));
        records.finishReading();
        QCOMPARE(records.kept()->size(), std::size_t(10));
        // Esc: no span is selected, and the window says no more that one is.
        auto *clear = drive.findChild<QAction *>(QStringLiteral("actionClearSelection"));
        QVERIFY(clear != nullptr);
        clear->trigger();
        QCOMPARE(drive.selection(), std::nullopt);
        QCOMPARE(drive.statusBar()->currentMessage(), QString());
    }

    // The player's right-click menu and the Drive window's menus hold the same actions, so its
    // keys work in both windows.
    void theToolsAreReachedFromMenusAndKeys()
    {
        WindowRig rig;
        rig.show();
        rig.load(m_log);
        const std::unique_ptr<QMenu> menu = rig.window.contextMenu();
        QStringList names;
        const std::function<void(const QMenu &)> collect = [&](const QMenu &from) {
            for (QAction *action : from.actions()) {
                if (action->menu() != nullptr) {
                    collect(*action->menu());
                } else if (!action->isSeparator()) {
                    names << action->objectName();
                }
            }
        };
        collect(*menu);
        for (const Veltrane::WindowAction &entry : Veltrane::windowActions()) {
            QVERIFY2(names.contains(QLatin1String(entry.name)), entry.name);
        }
        QAction *goTo = rig.window.findChild<QAction *>(QStringLiteral("actionGoTo"));
        QVERIFY(menu->actions().contains(goTo));
        goTo->trigger();
        auto *dialog = rig.window.findChild<Veltrane::GoToDialog *>();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        rig.window.showDriveWindow();
        DriveWindow &drive = *rig.window.driveWindow();
        QApplication::setActiveWindow(&drive);
        QVERIFY(QTest::qWaitForWindowActive(&drive));
        QTest::keyClick(&drive, Qt::Key_Right);
        QCOMPARE(rig.window.player().shownRecord(), qint64(2));
        QTest::keyClick(&drive, Qt::Key_G, Qt::ControlModifier);
        dialog = rig.window.findChild<Veltrane::GoToDialog *>();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        dialog->reject();
        QStringList titles;
        for (QAction *action : drive.menuBar()->actions()) {
            titles << action->text();
        }
        QCOMPARE(titles, QStringList({"&Chart", "C&ompare", "&File", "&Move", "&Go to, find, mark",
                                      "&Play", "&Tools"}));
    }

    // The records of the last search are shaded; a followed log's strips grow as it is written,
    // and a log written over is drawn again.
    void findsAndFollowing()
    {
        const QString path = m_dir.filePath(QStringLiteral("followed.log"));
        QFile::remove(path);
        QVERIFY(QFile::copy(m_log, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        WindowRig rig;
        rig.window.player().setFollowing(true);
        rig.load(path);
        rig.window.rememberFind(QStringLiteral("RPM > 3500"));
        rig.window.showDriveWindow();
        DriveWindow &drive = *rig.window.driveWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&drive));
        drive.finishDrawing();
        QVERIFY(!drive.strips().picture().strips.front().values.empty());
        using Spans = std::vector<std::pair<qint64, qint64>>;
        QCOMPARE(drive.strips().picture().found, Spans({{271, 400}}));
        // Hovered, a record says it is one of those found.
        const auto tipAt = [&drive](qint64 record) {
            StripsWidget &strips = drive.strips();
            const QPoint at = pointOf(strips, record);
            QHelpEvent help(QEvent::ToolTip, at, strips.mapToGlobal(at));
            QApplication::sendEvent(&strips, &help);
            return QToolTip::text();
        };
        QVERIFY2(tipAt(300).contains(QLatin1String("found")), qPrintable(tipAt(300)));
        QVERIFY2(!tipAt(100).contains(QLatin1String("found")), qPrintable(tipAt(100)));
        rig.window.rememberFind(QStringLiteral("RPM < 820 or Water > 1000"));
        drive.finishFinding();
        QCOMPARE(drive.strips().picture().found, Spans({{1, 1}}));

        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(TimedLog().records(100, 9 * 3600000, 225, [](int record, int line) {
            return QByteArray::number(line == 3 ? 9000 + record : line);
        }));
        file.close();
        drive.lookAtTheLog();
        drive.finishSummary();
        QCOMPARE(drive.summary().recordCount(), qint64(Records + 100));
        // The records added are read too where the chart draws record by record.
        drive.finishDrawing();
        const Veltrane::StripData &rpm = drive.strips().picture().strips.front();
        QVERIFY(!rpm.values.empty());
        QCOMPARE(rpm.firstRecord + qint64(rpm.values.size()) - 1, qint64(Records + 100));
        QCOMPARE(rpm.values.back(), 9100.0f);
        QCOMPARE(drive.strips().recordCount(), qint64(Records + 100));
        QCOMPARE(drive.summary().range(1, 1, Records + 101).high, 9100.0f);

        // Written over: RPM no higher than 4800 any more.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(driveLog() + TimedLog().records(100, 9 * 3600000, 225, [](int, int line) {
            return QByteArray::number(line == 3 ? 4000 : line) + "0";
        }));
        file.close();
        drive.lookAtTheLog();
        drive.finishSummary();
        QCOMPARE(drive.summary().range(1, 1, Records + 101).high, 40000.0f);
    }

    // A Z that no record holds a number of leaves only counts in the cells, and the Table says
    // so rather than showing an empty table without a word.
    void aZWithoutNumbersIsSaid()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("no-af.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TimedLog().records(50, 8 * 3600000, 225, [](int record, int line) {
            return line == 14 ? QByteArray("-") : QByteArray::number(line + record % 7);
        }));
        file.close();
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, path);
        drive.pages().setCurrentIndex(1);
        drive.recordFilter().finishReading();
        Veltrane::TableView &view = drive.tableView();
        view.setPlan(1, QStringLiteral("0 100"), 3, QStringLiteral("0 100"), 12);
        QVERIFY(view.result());
        const QString status = view.findChild<QLabel *>(QStringLiteral("tableStatus"))->text();
        QVERIFY2(status.contains(QLatin1String("A/F holds no number")), qPrintable(status));
    }

    // The Table page folds the drive onto RPM by MAF; the cell of the record shown is outlined;
    // a click on a cell finds its records, and F3 walks them.
    // The Table reads at a glance: its axes titled with their units, a legend of its colours,
    // a value in the same colour whatever else is in sight once the scale is set (and kept),
    // counts on a scale of their own, the clicked cell outlined in its colour, and cells that
    // share the page rather than scroll.
    void theTableReadsAtAGlance()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        drive.pages().setCurrentIndex(1);
        drive.recordFilter().finishReading();
        Veltrane::TableView &view = drive.tableView();
        auto *value = view.findChild<QComboBox *>(QStringLiteral("cellValue"));
        value->setCurrentIndex(0); // the mean
        view.setPlan(1, QStringLiteral("800 2000 5000"), 3, QStringLiteral("5:11:3"), 12);
        QVERIFY(view.result());
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("tableXTitle"))->text(),
                 QStringLiteral("RPM (rpm) →"));
        const auto *legend = view.findChild<Veltrane::ColourLegend *>();
        QVERIFY(legend != nullptr && legend->content().scale);

        view.setColourScale(QStringLiteral("17"), QStringLiteral("3"));
        QCOMPARE(Veltrane::TableSettings::loadColourScales().value(QStringLiteral("A/F")),
                 QStringLiteral("17 3"));
        QCOMPARE(legend->content().scale->low(), 14.0);
        const Veltrane::ColourScale fixed{17, 3};
        const QAbstractItemModel &cells = *view.table().model();
        for (int row = 0; row < cells.rowCount(); ++row) {
            for (int column = 0; column < cells.columnCount(); ++column) {
                const QModelIndex index = cells.index(row, column);
                const double mean =
                    *Veltrane::cellValue(view.result()->cell(column, cells.rowCount() - 1 - row),
                                         Veltrane::CellValue::Mean);
                QCOMPARE(cells.data(index, Qt::BackgroundRole).value<QBrush>().color(),
                         Veltrane::shareColour(fixed.shareOf(mean)));
            }
        }

        // Counts: the fullest cell is the deepest, not the white of a centre.
        value->setCurrentIndex(4);
        QVERIFY(!legend->content().scale && legend->content().mostCount > 0);
        bool deepest = false;
        for (int row = 0; row < cells.rowCount(); ++row) {
            for (int column = 0; column < cells.columnCount(); ++column) {
                const QModelIndex index = cells.index(row, column);
                if (cells.data(index).toString().remove(u',').toLongLong() ==
                    legend->content().mostCount) {
                    deepest = cells.data(index, Qt::BackgroundRole).value<QBrush>().color() ==
                              Veltrane::countColour(1);
                }
            }
        }
        QVERIFY(deepest);

        QTableView &table = view.table();
        const QRect cell = table.visualRect(cells.index(1, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(view.clickedCell(), std::optional(std::pair(0, 1)));
        QVERIFY(table.selectionModel()->selectedIndexes().isEmpty());
        // Two columns share the page, with no sideways scroll bar.
        QVERIFY(!table.horizontalScrollBar()->isVisible());
        QCOMPARE(table.horizontalHeader()->length(), table.viewport()->width());
        // The count under each value, at a size of its own; none makes the rows lower.
        auto *countSize = view.findChild<QSpinBox *>(QStringLiteral("countSize"));
        QVERIFY(countSize->value() > 0);
        const int withCounts = table.verticalHeader()->minimumSectionSize();
        countSize->setValue(0);
        QVERIFY(table.verticalHeader()->minimumSectionSize() < withCounts);
        view.setColourScale({}, {});
        QSettings().remove(QStringLiteral("drive"));
    }

    void theTableFoldsTheDrive()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        drive.pages().setCurrentIndex(1);
        drive.recordFilter().finishReading();
        Veltrane::TableView &view = drive.tableView();
        view.findChild<QComboBox *>(QStringLiteral("cellValue"))->setCurrentIndex(4); // records
        view.setPlan(1, QStringLiteral("800 2000 5000"), 3, QStringLiteral("5:11:3"), 12);
        QVERIFY(view.result());
        // RPM is 800 + 10 r, MAF 5 + r % 7: count each cell plainly.
        int counts[2][2] = {};
        for (int record = 1; record <= Records; ++record) {
            const int rpm = 800 + 10 * record;
            const int maf = 5 + record % 7;
            counts[rpm < 2000 ? 0 : 1][maf < 8 ? 0 : 1] += 1;
        }
        QTableView &table = view.table();
        const QAbstractItemModel &cells = *table.model();
        QCOMPARE(cells.rowCount(), 2);
        QCOMPARE(cells.columnCount(), 2);
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 2; ++y) {
                // The highest Y on top.
                QCOMPARE(cells.index(1 - y, x).data().toString(), QString::number(counts[x][y]));
            }
        }
        QCOMPARE(cells.headerData(0, Qt::Vertical).toString(), QStringLiteral("8–11"));
        // Record 1: RPM 810, MAF 6, the lower left cell.
        QCOMPARE(view.outlinedCell(), std::optional(std::pair(0, 1)));
        QCOMPARE(view.cellCondition(1, 0),
                 QStringLiteral("RPM >= 2000 and RPM <= 5000 and MAF >= 5 and MAF < 8"));
        // A click on the cell of RPM 2000 to 5000 and MAF 8 to 11 goes to its first record after
        // the one shown; F3 to the next.
        const QRect cell = table.visualRect(cells.index(0, 1));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        Veltrane::LogPlayer &player = rig.window.player();
        const auto inCell = [](qint64 record) {
            return 800 + 10 * record >= 2000 && 5 + record % 7 >= 8;
        };
        const qint64 first = player.shownRecord();
        QVERIFY(inCell(first));
        for (qint64 record = 2; record < first; ++record) {
            QVERIFY(!inCell(record));
        }
        QCOMPARE(view.outlinedCell(), std::optional(std::pair(1, 0)));
        QTest::keyClick(&rig.window, Qt::Key_F3);
        QVERIFY(player.shownRecord() > first && inCell(player.shownRecord()));

        // The records are kept with the readings the pages draw alone; a Z of another reading
        // is read for them alone and added, a Z of one kept is folded from memory.
        Veltrane::RecordFilterBar &records = drive.recordFilter();
        const std::shared_ptr<const Veltrane::KeptRecords> threeKept = records.kept();
        QCOMPARE(threeKept->readingsHeld() & ((1U << 1) | (1U << 3) | (1U << 12)),
                 (1U << 1) | (1U << 3) | (1U << 12));
        QCOMPARE(threeKept->readingsHeld() & (1U << 4), 0U);
        view.setPlan(1, QStringLiteral("800 2000 5000"), 3, QStringLiteral("5:11:3"), 4);
        QVERIFY(!view.result());
        records.finishReading();
        QVERIFY(records.kept() != threeKept);
        QCOMPARE(records.kept()->readingsHeld(), threeKept->readingsHeld() | (1U << 4));
        QCOMPARE(records.kept()->readings(1).data(), threeKept->readings(1).data());
        QVERIFY(view.result());
        QCOMPARE(view.result()->recordsKept(), qint64(Records));
        const std::shared_ptr<const Veltrane::KeptRecords> fourKept = records.kept();
        view.setPlan(1, QStringLiteral("800 2000 5000"), 3, QStringLiteral("5:11:3"), 12);
        records.finishReading();
        QCOMPARE(records.kept(), fourKept);
        QVERIFY(view.result());

        // A condition keeps fewer records; a cell's records are those that hold it too.
        drive.recordFilter().setCondition(QStringLiteral("TPS > 7"));
        drive.recordFilter().apply();
        drive.recordFilter().finishReading();
        QCOMPARE(view.result()->recordsKept(), qint64(Records * 3 / 7));
        // TPS is 4 + r % 7: record 7 is left out, in no cell; record 4 is in its cell.
        player.jumpTo(7);
        QCOMPARE(view.outlinedCell(), std::nullopt);
        player.jumpTo(4);
        QVERIFY(view.outlinedCell().has_value());
        QCOMPARE(
            view.cellCondition(0, 0),
            QStringLiteral("RPM >= 800 and RPM < 2000 and MAF >= 5 and MAF < 8 and (TPS > 7)"));
        // The edges typed stay with the log, over those typed for another.
        const QString other = m_dir.filePath(QStringLiteral("table-other.log"));
        QVERIFY(QFile::copy(m_log, other));
        rig.load(other);
        QCOMPARE(view.findChild<QLineEdit *>(QStringLiteral("xEdges"))->text(),
                 QStringLiteral("800 2000 5000"));
        view.setPlan(1, QStringLiteral("1000 3000"), 3, QString(), 12);
        rig.load(m_log);
        QCOMPARE(view.findChild<QLineEdit *>(QStringLiteral("xEdges"))->text(),
                 QStringLiteral("800 2000 5000"));
        QSettings().remove(QStringLiteral("drive"));
    }

    // The Table and the Scatter take the records of the span chosen, and say how many they kept;
    // a span that is not there is said so, and nothing is read.
    void theRecordsComeFromTheSpanChosen_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("status");
        using Span = Veltrane::RecordFilterBar::Span;
        QTest::newRow("the whole log") << int(Span::WholeLog) << true << "400 of 400 records kept";
        QTest::newRow("selected in the strips")
            << int(Span::Selected) << true << "100 of 100 records kept";
        QTest::newRow("between two marks")
            << int(Span::BetweenMarks) << true << "100 of 100 records kept";
        QTest::newRow("none selected")
            << int(Span::Selected) << false
            << "No span is selected in the strips: Shift+drag across them.";
        QTest::newRow("no two marks")
            << int(Span::BetweenMarks) << false << "No two marks are chosen: choose them in Marks.";
    }

    void theRecordsComeFromTheSpanChosen()
    {
        QFETCH(int, span);
        QFETCH(bool, chosen);
        QFETCH(QString, status);
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        if (chosen) {
            drive.strips().setSelection(std::pair(qint64(101), qint64(200)));
            Veltrane::MarkBook &marks = rig.window.marks();
            QVERIFY(marks.toggle(151, QStringLiteral("a")));
            QVERIFY(marks.toggle(250, QStringLiteral("b")));
            marks.setSelected({151, 250});
        }
        drive.pages().setCurrentIndex(1);
        Veltrane::RecordFilterBar &records = drive.recordFilter();
        records.finishReading();
        records.setSpan(Veltrane::RecordFilterBar::Span(span));
        records.apply();
        records.finishReading();
        QCOMPARE(records.findChild<QLabel *>(QStringLiteral("keptStatus"))->text(), status);
        if (chosen) {
            const qint64 first = span == int(Veltrane::RecordFilterBar::Span::WholeLog)   ? 1
                                 : span == int(Veltrane::RecordFilterBar::Span::Selected) ? 101
                                                                                          : 151;
            QCOMPARE(records.kept()->recordAt(0), first);
            QCOMPARE(drive.tableView().result()->recordsKept(), qint64(records.kept()->size()));
        }
        for (const Veltrane::Mark &mark : std::vector(rig.window.marks().marks())) {
            QVERIFY(rig.window.marks().remove(mark.record));
        }
        QSettings().remove(QStringLiteral("drive"));
    }

    // The Fuel page end to end: the table pasted, the drive read onto it, the new table copied
    // back with the four lean cells 8 % richer; then, as the log grows, the records added are
    // folded in without reading it again.
    void theFuelPageCorrectsThePastedTable()
    {
        const std::vector<FuelDrive::Record> drive = FuelDrive::leanCellsDrive();
        const QString log = m_dir.filePath(QStringLiteral("fuel.log"));
        QVERIFY(FuelDrive::writeDrive(log, {drive.begin(), drive.begin() + 300}));
        WindowRig rig;
        DriveWindow &window = shownDriveWindow(rig, log);
        Veltrane::FuelView &fuel = window.fuelView();
        window.pages().setCurrentWidget(&fuel);
        QVERIFY(!window.recordFilter().isVisible());
        fuel.setTableText(FuelDrive::fuelTableText());
        QVERIFY(fuel.findChild<QLabel *>(QStringLiteral("fuelTableRead"))
                    ->text()
                    .startsWith(QStringLiteral("Read: 5 rows by 4 columns")));
        // The preset of a log without the ECU's channels.
        QCOMPARE(fuel.findChild<QPlainTextEdit *>(QStringLiteral("fuelKeepWhere"))->toPlainText(),
                 QStringLiteral("Water > 70"));
        fuel.findChild<QComboBox *>(QStringLiteral("fuelY"))->setCurrentIndex(FuelDrive::Maf);
        QTest::mouseClick(fuel.findChild<QPushButton *>(QStringLiteral("correctFuel")),
                          Qt::LeftButton);
        fuel.finishReading();
        QVERIFY(fuel.correction());
        QCOMPARE(fuel.cells().rowCount(), 5);
        // Half the drive: 15 passes, too few records in each cell to trust.
        QCOMPARE(fuel.correction()->trusted, 0);
        QVERIFY(FuelDrive::writeDrive(log, drive));
        fuel.extend();
        fuel.finishReading();
        QCOMPARE(fuel.correction()->trusted, 20);
        QVERIFY2(fuel.findChild<QLabel *>(QStringLiteral("fuelStatus"))
                     ->text()
                     .startsWith(QStringLiteral("600 of 600 records told the mixture")),
                 qPrintable(fuel.findChild<QLabel *>(QStringLiteral("fuelStatus"))->text()));
        QCOMPARE(fuel.newTable(), QStringLiteral("\t1000\t2000\t3000\t4000\n"
                                                 "100\t80.0\t82.5\t85.0\t86.0\n"
                                                 "80\t70.0\t72.5\t75.0\t76.0\n"
                                                 "60\t60.0\t67.4\t70.1\t66.0\n"
                                                 "40\t50.0\t56.7\t59.4\t56.0\n"
                                                 "20\t40.0\t42.5\t45.0\t46.0\n"));
        // The lean cell at 2000 rpm and MAF 40, its row the fourth from the top.
        const QString lean = fuel.cells().item(3, 1)->text();
        QVERIFY2(lean.startsWith(QStringLiteral("+7.9 %")) ||
                     lean.startsWith(QStringLiteral("+8.0 %")),
                 qPrintable(lean));
        QVERIFY(lean.endsWith(QStringLiteral("52.5 → 56.7")));
        QTest::mouseClick(fuel.findChild<QPushButton *>(QStringLiteral("copyNewTable")),
                          Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), fuel.newTable());
        QSettings().remove(QStringLiteral("drive"));
    }

    // Another log opened while neither page shows: the records kept of this one go at once,
    // and that one's are read when a page shows again.
    void anotherLogDropsTheRecordsKept()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        drive.pages().setCurrentIndex(2);
        Veltrane::RecordFilterBar &records = drive.recordFilter();
        records.finishReading();
        QCOMPARE(records.kept()->size(), std::size_t(Records));
        drive.pages().setCurrentIndex(0);
        const QString shorter = m_dir.filePath(QStringLiteral("shorter.log"));
        QFile file(shorter);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TimedLog().records(100, 8 * 3600000, 225,
                                      [](int, int line) { return QByteArray::number(line); }));
        file.close();
        rig.load(shorter);
        QVERIFY(!records.kept());
        drive.pages().setCurrentIndex(2);
        records.finishReading();
        QCOMPARE(records.kept()->size(), std::size_t(100));
        QSettings().remove(QStringLiteral("drive"));
    }

    // Cells with fewer records than asked are greyed; the others are coloured by value.
    void fewRecordsGreyACell()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        drive.pages().setCurrentIndex(1);
        drive.recordFilter().finishReading();
        Veltrane::TableView &view = drive.tableView();
        view.setPlan(1, QStringLiteral("800 2000 5000"), 3, QStringLiteral("5:11:3"), 12);
        const QAbstractItemModel &cells = *view.table().model();
        const auto background = [&cells](int row, int column) {
            return cells.index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
        };
        const QColor grey(225, 225, 225);
        // Every cell holds more than 50 records (see theTableFoldsTheDrive).
        auto *fewest = view.findChild<QSpinBox *>(QStringLiteral("fewest"));
        fewest->setValue(50);
        QVERIFY(background(0, 0) != grey);
        fewest->setValue(1000);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                QCOMPARE(background(row, column), grey);
            }
        }
        QSettings().remove(QStringLiteral("drive"));
    }

    // The Scatter page draws RPM against MAF coloured by A/F; the record shown is ringed, and a
    // click jumps to the record nearest it.
    void theScatterJumpsToTheNearestRecord()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        drive.pages().setCurrentIndex(2);
        drive.recordFilter().finishReading();
        Veltrane::ScatterView &view = drive.scatterView();
        view.setAxes(1, 3, 12);
        const Veltrane::ScatterPicture &picture = view.plot().picture();
        QVERIFY(picture.note.isEmpty());
        QVERIFY(picture.colour);
        QCOMPARE(picture.shown, std::optional(QPointF(810, 6)));
        // Record 250: RPM 3300, MAF 5 + 250 % 7 = 10.
        const QPointF place = picture.placeOf(QPointF(3300, 10)) + QPointF(2, 1);
        QTest::mouseClick(&view.plot(), Qt::LeftButton, {}, place.toPoint());
        QCOMPARE(rig.window.player().shownRecord(), qint64(250));
        QCOMPARE(view.plot().picture().shown, std::optional(QPointF(3300, 10)));
        // Time on X: the record shown sits at its seconds into the drive.
        view.setAxes(Veltrane::ScatterView::Time, 1, Veltrane::ScatterView::NoColour);
        const std::optional<QPointF> shown = view.plot().picture().shown;
        QVERIFY(shown && std::abs(shown->x() - 249 * 0.225) < 1e-4 && shown->y() == 3300);
        QSettings().remove(QStringLiteral("drive"));
    }

    // The Scatter zooms and pans as the strips do: the wheel about the mouse, the middle button
    // dragging the points along, a double-click or Ctrl+0 back to every point.
    void theScatterZoomsAndPans()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        drive.pages().setCurrentIndex(2);
        drive.recordFilter().finishReading();
        Veltrane::ScatterView &view = drive.scatterView();
        view.setAxes(1, 3, Veltrane::ScatterView::NoColour);
        Veltrane::ScatterPlot &plot = view.plot();
        const Veltrane::ScatterBounds all = Veltrane::shownBounds(plot.picture());
        const QPointF place = plot.picture().placeOf(QPointF(2000, 8));
        QWheelEvent wheel(place, plot.mapToGlobal(place), {}, QPoint(0, 120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&plot, &wheel);
        QVERIFY(view.view());
        const Veltrane::ScatterBounds zoomed = Veltrane::shownBounds(plot.picture());
        QCOMPARE(zoomed.xHigh - zoomed.xLow, (all.xHigh - all.xLow) * 0.8);
        // The value under the mouse stays under it.
        const QPointF under = plot.picture().valueAt(place);
        QVERIFY(std::abs(under.x() - 2000) < 1e-6 && std::abs(under.y() - 8) < 1e-6);

        QTest::mousePress(&plot, Qt::MiddleButton, {}, place.toPoint());
        QTest::mouseMove(&plot, place.toPoint() + QPoint(40, 0));
        QTest::mouseRelease(&plot, Qt::MiddleButton, {}, place.toPoint() + QPoint(40, 0));
        const Veltrane::ScatterBounds panned = Veltrane::shownBounds(plot.picture());
        QVERIFY(panned.xLow < zoomed.xLow);
        QCOMPARE(panned.xHigh - panned.xLow, zoomed.xHigh - zoomed.xLow);
        QCOMPARE(panned.yLow, zoomed.yLow);

        QTest::mouseDClick(&plot, Qt::LeftButton, {}, place.toPoint());
        QVERIFY(!view.view());
        QCOMPARE(Veltrane::shownBounds(plot.picture()).xLow, all.xLow);
        QCoreApplication::sendEvent(&plot, &wheel);
        QVERIFY(view.view());
        QTest::keyClick(&drive, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(!view.view());
        QSettings().remove(QStringLiteral("drive"));
    }

    // A point alone is drawn as a dot that can be seen, not as one square of two pixels beside a
    // crowd of thousands.
    void aLonePointIsDrawnLarge()
    {
        std::vector<float> x;
        std::vector<float> y;
        std::vector<qint64> records;
        for (int i = 0; i < 2000; ++i) {
            x.push_back(float(14 + (i % 40) * 0.1));
            y.push_back(float(3000 + (i / 40)));
            records.push_back(i + 1);
        }
        // The lean spike: one record far from the rest.
        x.push_back(188);
        y.push_back(6000);
        records.push_back(2001);
        const Veltrane::ScatterPoints points(x, y);
        const Veltrane::ScatterPicture picture = Veltrane::scatterPicture(
            points, {}, QSize(600, 400), QStringLiteral("A/F"), QStringLiteral("RPM"), {});
        const QPointF spike = picture.placeOf(QPointF(188, 6000));
        const auto dot = std::find_if(picture.dots.begin(), picture.dots.end(),
                                      [&spike](const Veltrane::ScatterPicture::Dot &dot) {
                                          return (dot.at - spike).manhattanLength() <= 3;
                                      });
        QVERIFY(dot != picture.dots.end());
        QVERIFY(dot->radius >= 3);
        QCOMPARE(dot->colour.alpha(), 255);
    }

    // A channel the logger wrote is chosen as a reading is: a real binary log brought in, its
    // MAP as the Table's Y. The cells hold what a fold of the log as it is read gives.
    void theTableFoldsALoggerChannel()
    {
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("v2.log"));
        Veltrane::Result<Veltrane::LogImport::Plan> plan =
            Veltrane::LogImport::inspect(fixture("realworld/mlgconv_v2.mlg"));
        QVERIFY2(plan, qPrintable(plan ? QString() : plan.error()));
        QVERIFY(Veltrane::LogImport::write(*plan, log));
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, log);
        // Its throttle was written as given, in per cent: listed so, not in the gauge's volts.
        const QList<QListWidgetItem *> tps =
            drive.findChild<QListWidget *>(QStringLiteral("readingList"))
                ->findItems(QStringLiteral("TPS ("), Qt::MatchStartsWith);
        QCOMPARE(tps.size(), 1);
        QCOMPARE(tps.first()->text(), QStringLiteral("TPS (%)"));
        drive.pages().setCurrentIndex(1);
        drive.recordFilter().finishReading();
        Veltrane::TableView &view = drive.tableView();
        auto *y = view.findChild<QComboBox *>(QStringLiteral("tableY"));
        const int map = y->findText(QStringLiteral("MAP"));
        QVERIFY(map >= Veltrane::LogChannels::FirstLoggerChannel);
        QCOMPARE(y->findText(QStringLiteral("[logger:RPM]")),
                 view.findChild<QComboBox *>(QStringLiteral("tableX"))
                     ->findText(QStringLiteral("[logger:RPM]")));
        view.findChild<QComboBox *>(QStringLiteral("cellValue"))->setCurrentIndex(4); // records
        view.setPlan(1, QStringLiteral("0:8000:1000"), map, QStringLiteral("0:250:5"), 12);
        QVERIFY(view.result());
        Veltrane::FoldPlan folded = view.result()->plan();
        const Veltrane::Result<Veltrane::ReadingFold> read = Veltrane::foldRecords(
            {log, 1, std::numeric_limits<qint64>::max(), {}, Veltrane::EveryReading}, folded,
            [](int) { return true; }, Veltrane::LogChannels::of(log));
        QVERIFY(read);
        QCOMPARE(view.result()->recordsInCells(), read->recordsInCells());
        QVERIFY(read->recordsInCells() > 1000);
        const QAbstractItemModel &cells = *view.table().model();
        QCOMPARE(cells.rowCount(), 50);
        int cellsWithRecords = 0;
        for (int x = 0; x < 8; ++x) {
            for (int cell = 0; cell < 50; ++cell) {
                const int records = read->cell(x, cell).records;
                cellsWithRecords += records > 0 ? 1 : 0;
                QCOMPARE(cells.index(49 - cell, x).data().toString(), QString::number(records));
            }
        }
        QVERIFY(cellsWithRecords > 3);
        QVERIFY(view.outlinedCell().has_value());
        // The Scatter takes the same channel, titled in its own unit.
        drive.pages().setCurrentIndex(2);
        Veltrane::ScatterView &scatter = drive.scatterView();
        scatter.setAxes(1, map, Veltrane::ScatterView::NoColour);
        scatter.redraw();
        QCOMPARE(scatter.plot().picture().y.title, QStringLiteral("MAP (kpa)"));
        QVERIFY(scatter.plot().picture().note.isEmpty());
        QVERIFY(!scatter.plot().picture().dots.empty() || !scatter.plot().picture().cloud.isNull());
    }

    // The Channels list holds the logger's channels after the readings, found by the filter box;
    // one checked draws a strip in its own unit, over the values the file beside the log holds,
    // and the records bar and its transient rule take the logger's channels too.
    void aStripDrawsALoggerChannel()
    {
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("v2.log"));
        Veltrane::Result<Veltrane::LogImport::Plan> plan =
            Veltrane::LogImport::inspect(fixture("realworld/mlgconv_v2.mlg"));
        QVERIFY(plan);
        QVERIFY(Veltrane::LogImport::write(*plan, log));
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, log);
        auto *list = drive.findChild<QListWidget *>(QStringLiteral("readingList"));
        QCOMPARE(list->item(0)->data(Qt::UserRole).toInt() < 13, true);
        drive.findChild<QLineEdit *>(QStringLiteral("channelFilter"))
            ->setText(QStringLiteral("map"));
        QList<QListWidgetItem *> shown;
        for (int row = 0; row < list->count(); ++row) {
            if (!list->item(row)->isHidden()) {
                shown << list->item(row);
            }
        }
        QVERIFY(!shown.isEmpty());
        QVERIFY(std::all_of(shown.begin(), shown.end(), [](const QListWidgetItem *item) {
            return item->text().contains(QStringLiteral("map"), Qt::CaseInsensitive);
        }));
        const auto map = std::find_if(shown.begin(), shown.end(), [](const QListWidgetItem *item) {
            return item->text() == QStringLiteral("MAP (kpa)");
        });
        QVERIFY(map != shown.end());
        const int id = (*map)->data(Qt::UserRole).toInt();
        (*map)->setCheckState(Qt::Checked);
        const Veltrane::ChartPicture &picture = drive.strips().picture();
        const auto strip =
            std::find_if(picture.strips.begin(), picture.strips.end(),
                         [id](const Veltrane::StripData &strip) { return strip.reading == id; });
        QVERIFY(strip != picture.strips.end());
        QCOMPARE(strip->unit, QStringLiteral("kpa"));
        Veltrane::ValueRange drawn;
        for (const Veltrane::ValueRange &column : strip->columns) {
            drawn.take(column);
        }
        const Veltrane::LogChannels channels = Veltrane::LogChannels::of(log);
        std::vector<double> values;
        QVERIFY(channels.file()->read(std::size_t(id - 13), 0, channels.file()->records(), values));
        Veltrane::ValueRange held;
        for (const double value : values) {
            if (!std::isnan(value)) {
                held.take(value);
            }
        }
        QCOMPARE(drawn, held);
        // The records bar: a condition on the channel, a transient rule in the throttle's per cent.
        Veltrane::RecordFilterBar &bar = drive.recordFilter();
        auto *reading = bar.findChild<QComboBox *>(QStringLiteral("transientReading"));
        QCOMPARE(reading->itemText(id), QStringLiteral("MAP"));
        reading->setCurrentIndex(2);
        QCOMPARE(bar.findChild<QDoubleSpinBox *>(QStringLiteral("transientChange"))->suffix(),
                 QStringLiteral(" %"));
        bar.setCondition(QStringLiteral("[MAP] > 60"));
        bar.apply();
        bar.finishReading();
        QVERIFY(bar.kept());
        const auto above =
            std::count_if(values.begin(), values.end(), [](double value) { return value > 60; });
        QCOMPARE(qint64(bar.kept()->size()), qint64(above));
        // The bar keeps its choices for the next window: every record again.
        bar.setCondition({});
        bar.apply();
        bar.finishReading();
    }

    // Statistics lists the logger's channels after the readings, each in its unit, over the
    // values the file beside the log holds; the filter box keeps the rows it names, and what is
    // copied is what is shown.
    void statisticsTakeTheLoggersChannels()
    {
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("v2.log"));
        Veltrane::Result<Veltrane::LogImport::Plan> plan =
            Veltrane::LogImport::inspect(fixture("realworld/mlgconv_v2.mlg"));
        QVERIFY(plan);
        QVERIFY(Veltrane::LogImport::write(*plan, log));
        WindowRig rig;
        shownDriveWindow(rig, log);
        Veltrane::StatisticsDialog dialog(rig.window.player(), std::nullopt);
        while (!dialog.readSlice()) {
        }
        const Veltrane::LogChannels channels = Veltrane::LogChannels::of(log);
        QCOMPARE(dialog.table().rowCount(), channels.count());
        const auto text = [&dialog](int row, int column) {
            return dialog.table().item(row, column)->text();
        };
        using Column = Veltrane::StatisticsDialog::Column;
        QCOMPARE(text(2, Column::UnitColumn), QStringLiteral("%"));
        const Veltrane::Result<int> map = channels.resolve(u"MAP");
        QVERIFY(map && *map >= Veltrane::LogChannels::FirstLoggerChannel);
        QCOMPARE(text(*map, Column::ReadingColumn), QStringLiteral("MAP"));
        QCOMPARE(text(*map, Column::UnitColumn), QStringLiteral("kpa"));
        std::vector<double> values;
        QVERIFY(
            channels.file()->read(std::size_t(*map - 13), 0, channels.file()->records(), values));
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        QCOMPARE(text(*map, Column::MinimumColumn).toDouble(), *low);
        QCOMPARE(text(*map, Column::MaximumColumn).toDouble(), *high);
        dialog.findChild<QLineEdit *>(QStringLiteral("statisticsFilter"))
            ->setText(QStringLiteral("map"));
        const QStringList lines = dialog.tableText().split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        for (const QString &line : lines.mid(1)) {
            QVERIFY2(line.section(u'\t', 0, 0).contains(QStringLiteral("map"), Qt::CaseInsensitive),
                     qPrintable(line));
        }
    }

    // Channels of the user's own are offered on the log where their inputs are: listed after the
    // log's, drawn, taken by the records bar; one the log lacks an input of is said, not listed.
    // Made in their dialog, which refuses a name that is taken.
    void ownChannelsAreOfferedOnTheLog()
    {
        QSettings().remove(QStringLiteral("drive"));
        Veltrane::OwnChannels{
            {{QStringLiteral("Lambda"), QStringLiteral("λ"), QStringLiteral("A/F / 147")},
             {QStringLiteral("Boost"), QStringLiteral("kPa"), QStringLiteral("[MAP] - 100")}}}
            .save();
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        auto *list = drive.findChild<QListWidget *>(QStringLiteral("readingList"));
        QListWidgetItem *lambda = list->item(list->count() - 1);
        QCOMPARE(lambda->text(), QStringLiteral("Lambda (λ)"));
        QVERIFY(drive.findChild<QLabel *>(QStringLiteral("ownChannelsNote"))
                    ->text()
                    .contains(QStringLiteral("Boost is not offered on this log: unknown channel "
                                             "'[MAP]'")));
        const int id = lambda->data(Qt::UserRole).toInt();
        QCOMPARE(id, 13);
        lambda->setCheckState(Qt::Checked);
        const Veltrane::ChartPicture &picture = drive.strips().picture();
        const auto strip =
            std::find_if(picture.strips.begin(), picture.strips.end(),
                         [id](const Veltrane::StripData &strip) { return strip.reading == id; });
        QVERIFY(strip != picture.strips.end());
        // Fewer records than pixels: a line through each record's value.
        Veltrane::ValueRange drawn;
        for (const float value : strip->values) {
            if (!std::isnan(value)) {
                drawn.take(double(value));
            }
        }
        QCOMPARE(float(drawn.low), float(14 / 147.0));
        QCOMPARE(float(drawn.high), float(20 / 147.0));
        // The records bar keeps the records whose A/F is under 16.17: a seventh's remainder of
        // 0, 1 or 2, outside the ten records that hold no A/F.
        Veltrane::RecordFilterBar &bar = drive.recordFilter();
        bar.setCondition(QStringLiteral("Lambda < 0.11"));
        bar.apply();
        bar.finishReading();
        QVERIFY(bar.kept());
        qint64 lean = 0;
        for (int record = 1; record <= Records; ++record) {
            lean += (record < 100 || record >= 110) && record % 7 <= 2 ? 1 : 0;
        }
        QCOMPARE(qint64(bar.kept()->size()), lean);
        bar.setCondition({});
        bar.apply();
        bar.finishReading();

        drive.findChild<QAction *>(QStringLiteral("actionOwnChannels"))->trigger();
        auto *dialog = drive.findChild<Veltrane::OwnChannelsDialog *>();
        QVERIFY(dialog != nullptr);
        dialog->setDraft({QStringLiteral("rpm"), {}, QStringLiteral("RPM * 2")});
        QVERIFY(!dialog->draftTakeable());
        QVERIFY2(dialog->draftNote().contains(QStringLiteral("is a reading")),
                 qPrintable(dialog->draftNote()));
        dialog->setDraft({QStringLiteral("Rich"), {}, QStringLiteral("if(Lambda < 0.11, 1, 0")});
        QVERIFY(!dialog->draftTakeable());
        QVERIFY2(dialog->draftNote().contains(QStringLiteral("missing at the end")),
                 qPrintable(dialog->draftNote()));
        dialog->setDraft({QStringLiteral("Rich"), {}, QStringLiteral("if(Lambda < 0.11, 1, 0)")});
        QVERIFY2(dialog->draftTakeable(), qPrintable(dialog->draftNote()));
        dialog->findChild<QPushButton *>(QStringLiteral("ownChannelAdd"))->click();
        dialog->accept();
        QCOMPARE(list->item(list->count() - 1)->text(), QStringLiteral("Rich"));
        QCOMPARE(Veltrane::OwnChannels::load().formulas.size(), std::size_t(3));
        Veltrane::OwnChannels{}.save();
    }

    // A second cursor, set with Ctrl+click: each strip's title and each line of the readout say
    // what the channel did between it and the record shown, and the readout copies it.
    void twoCursorsTellWhatChangedBetween()
    {
        QSettings().remove(QStringLiteral("drive"));
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        rig.window.player().jumpTo(100);
        StripsWidget &strips = drive.strips();
        QTest::mouseClick(&strips, Qt::LeftButton, Qt::ControlModifier, pointOf(strips, 300));
        QCOMPARE(strips.secondCursor(), std::optional<qint64>(300));
        // The click set the second cursor only: the record shown stays.
        QCOMPARE(rig.window.player().shownValues().record, qint64(100));
        drive.finishMeasuringBetween();
        const Veltrane::ChartPicture &picture = strips.picture();
        QCOMPARE(picture.secondCursor, std::optional<qint64>(300));
        QVERIFY2(picture.betweenText.startsWith(QStringLiteral("↔ 0:00:45.0, 201 records")),
                 qPrintable(picture.betweenText));
        const auto rpm =
            std::find_if(picture.strips.begin(), picture.strips.end(),
                         [](const Veltrane::StripData &strip) { return strip.reading == 1; });
        QVERIFY(rpm != picture.strips.end());
        // RPM is 800 and ten a record: 1,800 at record 100, 3,800 at 300.
        QCOMPARE(rpm->betweenText, QStringLiteral("Δ +2000, 1800 to 3800, mean 2800"));
        auto &readout = *drive.findChild<Veltrane::ChannelReadout *>();
        const QStringList copied = readout.text().split(u'\n');
        QVERIFY2(copied[0].startsWith(QStringLiteral("From record 100 to record 300: 0:00:45.0")),
                 qPrintable(copied[0]));
        QCOMPARE(copied[1], QStringLiteral("Channel\tValue\tUnit\tChange\tLowest\tHighest\tMean"));
        QVERIFY2(copied.contains(QStringLiteral("RPM\t1800\trpm\t+2000\t1800\t3800\t2800")),
                 qPrintable(readout.text()));
        // A/F is 14 and a seventh's remainder, none in records 100 to 109.
        double sum = 0;
        int values = 0;
        for (int record = 110; record <= 300; ++record) {
            sum += 14 + record % 7;
            ++values;
        }
        const auto afr = std::find_if(copied.begin(), copied.end(), [](const QString &line) {
            return line.startsWith(QStringLiteral("A/F\t"));
        });
        QVERIFY(afr != copied.end());
        const QStringList fields = afr->split(u'\t');
        QCOMPARE(fields[3], QStringLiteral("-"));
        QCOMPARE(fields[4], QStringLiteral("14"));
        QCOMPARE(fields[5], QStringLiteral("20"));
        QCOMPARE(fields[6].toDouble(), std::round(sum / values * 1e4) / 1e4);
        // Taken away: the strips and the readout say no more of it.
        drive.findChild<QAction *>(QStringLiteral("actionClearSecondCursor"))->trigger();
        QVERIFY(!strips.picture().secondCursor);
        QVERIFY(strips.picture().betweenText.isEmpty());
        QCOMPARE(readout.text().split(u'\n').first(), QStringLiteral("Channel\tValue\tUnit"));
    }

    // A second drive, the reference, is drawn under the first on the same axes, lighter: the
    // same drive with A/F half a point higher (leaner) from record 200 to 249. The title names
    // both, the cursor reads both and their difference, Ctrl+drag moves the reference and the
    // offset is kept with the pair of logs; what is no log is refused and said.
    void aReferenceDriveIsComparedWithTheDrive()
    {
        QSettings().remove(QStringLiteral("Comparisons"));
        const QString reference = leanerLog();
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        rig.window.player().jumpTo(220);
        QVERIFY(!drive.compareWith(m_dir.path()));
        QVERIFY2(rig.messages.take().join(u'\n').contains(QStringLiteral("it is a folder")),
                 "a folder is no reference");
        QVERIFY(!drive.comparing());

        QVERIFY(drive.compareWith(reference));
        drive.finishReference();
        QCOMPARE(drive.windowTitle(), QStringLiteral("Drive — drive.log against leaner.log"));
        StripsWidget &strips = drive.strips();
        const Veltrane::ChartPicture &picture = strips.picture();
        QVERIFY(picture.compared);
        const auto afr =
            std::find_if(picture.strips.begin(), picture.strips.end(),
                         [](const Veltrane::StripData &strip) { return strip.reading == 12; });
        QVERIFY(afr != picture.strips.end());
        QVERIFY(!afr->referenceColumns.empty() || !afr->referencePoints.empty());
        // A/F at record 220 is 14 + 220 % 7 = 17 here, 17.5 in the reference.
        QCOMPARE(afr->cursorText, QStringLiteral("17.0"));
        QCOMPARE(afr->referenceText, QStringLiteral("ref 17.5, Δ -0.5"));
        auto &readout = *drive.findChild<Veltrane::ChannelReadout *>();
        const QStringList copied = readout.text().split(u'\n');
        QCOMPARE(copied[0], QStringLiteral("Channel\tValue\tReference\tΔ\tUnit"));
        QVERIFY2(copied.contains(QStringLiteral("A/F\t17.0\t17.5\t-0.5\tA/F × 10")),
                 qPrintable(readout.text()));
        QVERIFY2(copied.contains(QStringLiteral("RPM\t3000\t3000\t0\trpm")),
                 qPrintable(readout.text()));

        // Hovered, a strip says both drives' values there.
        drive.finishDrawing();
        drive.finishReference();
        {
            const QPoint at = pointOf(strips, 230);
            QHelpEvent help(QEvent::ToolTip, at, strips.mapToGlobal(at));
            QApplication::sendEvent(&strips, &help);
            QVERIFY2(QToolTip::text().contains(QStringLiteral("A/F: 20 A/F × 10 (reference 20.5)")),
                     qPrintable(QToolTip::text()));
        }
        // The two cursors measure both drives: RPM climbs 400 from record 220 to 260 in each.
        QTest::mouseClick(&strips, Qt::LeftButton, Qt::ControlModifier, pointOf(strips, 260));
        QCOMPARE(strips.secondCursor(), std::optional<qint64>(260));
        drive.finishMeasuringBetween();
        const auto rpm =
            std::find_if(strips.picture().strips.begin(), strips.picture().strips.end(),
                         [](const Veltrane::StripData &strip) { return strip.reading == 1; });
        QVERIFY2(rpm->betweenText.contains(QStringLiteral("ref Δ +400, 3000 to 3400, mean 3200")),
                 qPrintable(rpm->betweenText));
        QVERIFY2(
            readout.text().contains(QStringLiteral("\t+400\t3000\t3400\t3200\t+400\t3000\t3400")),
            qPrintable(readout.text()));
        drive.findChild<QAction *>(QStringLiteral("actionClearSecondCursor"))->trigger();

        // Statistics, opened while comparing, give both drives' figures and the difference.
        Veltrane::StatisticsDialog statistics(rig.window.player(), std::nullopt, nullptr, false,
                                              drive.referenceSpanOf(std::nullopt));
        while (!statistics.readSlice()) {
        }
        using Column = Veltrane::StatisticsDialog::Column;
        const auto figure = [&statistics](int row, int column) {
            return statistics.table().item(row, column)->text();
        };
        // 50 of 390 records half a point leaner: the mean 0.064 higher there.
        QCOMPARE(figure(12, Column::ReferenceMaximumColumn), QStringLiteral("20.5"));
        QCOMPARE(figure(12, Column::MeanDifferenceColumn), QStringLiteral("-0.064"));
        QCOMPARE(figure(1, Column::MeanDifferenceColumn), QStringLiteral("0.000"));

        // Dragged 40 records to the right with Ctrl: the reference stands 9 s earlier.
        QTest::mousePress(&strips, Qt::LeftButton, Qt::ControlModifier, pointOf(strips, 100));
        QMouseEvent move(QEvent::MouseMove, pointOf(strips, 140),
                         strips.mapToGlobal(pointOf(strips, 140)), Qt::NoButton, Qt::LeftButton,
                         Qt::ControlModifier);
        QApplication::sendEvent(&strips, &move);
        QTest::mouseRelease(&strips, Qt::LeftButton, Qt::ControlModifier, pointOf(strips, 140));
        QVERIFY(!strips.secondCursor());
        const qint64 offset = drive.reference().alignment().offsetMs;
        QVERIFY2(std::abs(offset + 9000) <= 300, qPrintable(QString::number(offset)));
        drive.finishReference();
        // Record 220 now stands against the reference's record at or before its time less
        // about 9 s: 180 or the one before, as the drag's pixels fall.
        const qint64 there = (219 * 225 + offset) / 225 + 1;
        QVERIFY(there == 179 || there == 180);
        QVERIFY2(readout.text().split(u'\n').contains(QStringLiteral("RPM\t3000\t%1\t+%2\trpm")
                                                          .arg(800 + 10 * there)
                                                          .arg(3000 - 800 - 10 * there)),
                 qPrintable(readout.text()));
        // Align the reference…: an offset typed, then at the cursor, the reference's record 200
        // against record 220 shown here (4.5 s later into this drive).
        for (const auto &[way, expected] : {std::pair("alignSeconds", qint64(-9000)),
                                            std::pair("alignReferenceRecord", qint64(-4500))}) {
            QTimer::singleShot(0, &drive, [&drive, way = way] {
                auto *dialog = drive.findChild<Veltrane::AlignDialog *>();
                QVERIFY(dialog != nullptr);
                if (auto *seconds = dialog->findChild<QDoubleSpinBox *>(QLatin1String(way))) {
                    seconds->setValue(-9);
                } else {
                    dialog->findChild<QSpinBox *>(QLatin1String(way))->setValue(200);
                }
                dialog->accept();
            });
            drive.findChild<QAction *>(QStringLiteral("actionAlignReference"))->trigger();
            QCOMPARE(drive.reference().alignment().offsetMs, expected);
        }
        drive.stopComparing();
        QCOMPARE(drive.windowTitle(), QStringLiteral("Drive — drive.log"));
        QVERIFY(!strips.picture().compared);
        // Compared again, the pair keeps its offset.
        QVERIFY(drive.compareWith(reference));
        QCOMPARE(drive.reference().alignment().offsetMs, qint64(-4500));
        drive.stopComparing();
    }

    // Compared, the Table folds both drives onto the same cells: the cell of RPM 2,800 to
    // 3,300 (records 200 to 249) shows A/F half a point lower here than in the reference, every
    // other cell none; the tooltip gives both counts and a copy the three tables.
    void theTableComparesTheDrives()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        QVERIFY(drive.compareWith(leanerLog()));
        drive.finishReference();
        drive.pages().setCurrentIndex(1);
        Veltrane::RecordFilterBar &records = drive.recordFilter();
        records.finishReading();
        QVERIFY(records.referenceKept());
        Veltrane::TableView &view = drive.tableView();
        view.findChild<QComboBox *>(QStringLiteral("cellValue"))->setCurrentIndex(0); // mean
        view.setPlan(1, QString(), 2, QStringLiteral("0 20"), 12);
        records.finishReading();
        view.foldIfStale();
        QVERIFY(view.result());
        QVERIFY(view.referenceResult());
        // Edges found from both drives together: the same for each.
        QCOMPARE(view.referenceResult()->plan().xEdges.edges(),
                 view.result()->plan().xEdges.edges());
        view.setPlan(1, QStringLiteral("800:4800:500"), 2, QStringLiteral("0 20"), 12);
        records.finishReading();
        view.setCompared(Veltrane::ComparedValue::Difference);
        const QAbstractItemModel &cells = *view.table().model();
        QCOMPARE(cells.columnCount(), 8);
        // RPM 800 to 1,300 holds records up to 49 only, 4,800 none.
        for (int x = 0; x < 8; ++x) {
            QCOMPARE(cells.index(0, x).data().toString(),
                     x == 4 ? QStringLiteral("-0.5") : QStringLiteral("0.0"));
        }
        QCOMPARE(cells.index(0, 4).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("50 records of this drive, 50 of the reference"));
        view.setCompared(Veltrane::ComparedValue::Ratio);
        QVERIFY2(cells.index(0, 4).data().toString().startsWith(QStringLiteral("9")),
                 qPrintable(cells.index(0, 4).data().toString()));
        view.setCompared(Veltrane::ComparedValue::Reference);
        QVERIFY(cells.index(0, 4).data().toString() != cells.index(0, 3).data().toString());
        const QString copied = view.text();
        QVERIFY2(copied.contains(QStringLiteral("this drive less the reference")),
                 qPrintable(copied));
        // Greyed where either drive has too few records.
        view.findChild<QSpinBox *>(QStringLiteral("fewest"))->setValue(60);
        view.setCompared(Veltrane::ComparedValue::Difference);
        QCOMPARE(cells.index(0, 4).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(225, 225, 225));
        // The Scatter draws the reference's points under the drive's, its density its own: the
        // lean span's A/F lies above every point of this drive at those RPM.
        drive.pages().setCurrentIndex(2);
        records.finishReading();
        Veltrane::ScatterView &scatter = drive.scatterView();
        scatter.setAxes(1, 12, -1);
        const Veltrane::ScatterPicture &points = scatter.plot().picture();
        QVERIFY(points.compared);
        QVERIFY(!points.referenceCloud.isNull());
        const QRectF plot = Veltrane::ScatterLayout(points.size, false).plot;
        const auto squareAt = [&](double rpm, double afr) {
            const QPointF place = points.placeOf(QPointF(rpm, afr)) - plot.topLeft();
            return QPoint(int(place.x()) / Veltrane::ScatterLayout::CellPixels,
                          int(place.y()) / Veltrane::ScatterLayout::CellPixels);
        };
        // Record 220: RPM 3,000, A/F 17 here and 17.5 there.
        const QPoint there = squareAt(3000, 17.5);
        QVERIFY(qAlpha(points.referenceCloud.pixel(there)) > 0);
        QCOMPARE(qAlpha(points.cloud.pixel(there)), 0);
        QVERIFY(qAlpha(points.cloud.pixel(squareAt(3000, 17))) > 0);
        drive.pages().setCurrentIndex(1);
        drive.stopComparing();
        records.finishReading();
        view.foldIfStale();
        QVERIFY(!view.referenceResult());
        QVERIFY(!view.findChild<QComboBox *>(QStringLiteral("tableShow"))->isVisible());
        QSettings().remove(QStringLiteral("drive"));
    }

    // Compare with… takes another logger's log through the Import dialog: the log it becomes is
    // the reference, and the player goes on showing its own.
    void anotherLoggersLogIsBroughtInAsTheReference()
    {
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("pull.csv"));
        {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Time,RPM,Speed (mph)\n0.0,3000,50\n0.5,3100,51\n1.0,3200,52\n");
        }
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        const QString target = folder.filePath(QStringLiteral("pull.log"));
        rig.dialogs.confirm(csv);
        rig.dialogs.confirm(target);
        QTimer watch;
        connect(&watch, &QTimer::timeout, &rig.window, [&] {
            auto *dialog = rig.window.findChild<Veltrane::ImportDialog *>();
            if (dialog != nullptr && dialog->isVisible()) {
                watch.stop();
                dialog->accept();
            }
        });
        watch.start(0);
        drive.findChild<QAction *>(QStringLiteral("actionCompareWith"))->trigger();
        QTRY_VERIFY2(drive.comparing(), qPrintable(rig.messages.take().join(u'|')));
        QCOMPARE(drive.reference().path(), target);
        QCOMPARE(rig.window.player().LogPath(), m_log);
        drive.finishReference();
        QCOMPARE(drive.reference().summary().recordCount(), qint64(3));
        QCOMPARE(drive.windowTitle(), QStringLiteral("Drive — drive.log against pull.log"));
        drive.stopComparing();
    }

    // The readout lists every channel's value at the cursor: the readings as the record writes
    // them, the logger's from the file beside the log; a channel pinned comes first, the filter
    // keeps what it names, and the rows shown copy as text.
    void theReadoutGivesEveryChannelAtTheCursor()
    {
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("v2.log"));
        Veltrane::Result<Veltrane::LogImport::Plan> plan =
            Veltrane::LogImport::inspect(fixture("realworld/mlgconv_v2.mlg"));
        QVERIFY(plan);
        QVERIFY(Veltrane::LogImport::write(*plan, log));
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, log);
        rig.window.player().jumpTo(100);
        // A tab beside the Channels list: its values are read once it is seen.
        drive.findChild<QDockWidget *>(QStringLiteral("readoutDock"))->raise();
        Veltrane::ChannelReadout &readout = drive.readout();
        QTRY_VERIFY(readout.isVisible());
        QTableWidget &table = readout.table();
        const Veltrane::LogChannels channels = Veltrane::LogChannels::of(log);
        QCOMPARE(table.rowCount(), channels.count());
        const auto rowOf = [&table](const QString &name) {
            for (int row = 0; row < table.rowCount(); ++row) {
                if (table.item(row, 0)->text() == name) {
                    return row;
                }
            }
            return -1;
        };
        const int rpm = rowOf(QStringLiteral("RPM"));
        QCOMPARE(table.item(rpm, 1)->text(), rig.window.player().shownValues().texts[1]);
        const int map = rowOf(QStringLiteral("MAP"));
        QVERIFY(map >= Veltrane::LogChannels::FirstLoggerChannel);
        const int id = table.item(map, 0)->data(Qt::UserRole).toInt();
        const auto held = channels.file()->valueAt(std::size_t(id - 13), 99);
        QVERIFY(held && *held);
        QCOMPARE(table.item(map, 1)->text().toDouble(), **held);
        QCOMPARE(table.item(map, 2)->text(), QStringLiteral("kpa"));
        table.item(map, 0)->setCheckState(Qt::Checked);
        QTRY_COMPARE(table.item(0, 0)->text(), QStringLiteral("MAP"));
        readout.findChild<QLineEdit *>(QStringLiteral("readoutFilter"))
            ->setText(QStringLiteral("rpm"));
        const QStringList lines = readout.text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("Channel\tValue\tUnit"));
        QVERIFY(lines.contains(
            QStringLiteral("RPM\t%1\trpm").arg(rig.window.player().shownValues().texts[1])));
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("MAP\t")));
        // Unpinned again, for the tests after.
        table.item(0, 0)->setCheckState(Qt::Unchecked);
        QTRY_VERIFY(table.item(0, 0)->text() != QStringLiteral("MAP"));
    }

    // A unit picked in the Units menu shows its quantity's channels in it, in the strips, the
    // Channels list and the readout: the log's A/F as lambda, its temperatures in °F; the pick
    // is kept.
    void unitsPickedShowTheChannelsInThem()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        rig.window.player().jumpTo(3);
        const auto stripOf = [&drive](int reading) {
            const Veltrane::ChartPicture &picture = drive.strips().picture();
            return *std::find_if(
                picture.strips.begin(), picture.strips.end(),
                [reading](const Veltrane::StripData &strip) { return strip.reading == reading; });
        };
        const Veltrane::StripData airFuel = stripOf(12);
        const Veltrane::StripData water = stripOf(9);
        QCOMPARE(airFuel.unit, QStringLiteral("A/F × 10"));
        const auto pick = [&drive](int quantity, const QString &unit) {
            auto *action = drive.findChild<QAction *>(
                QStringLiteral("actionUnit_%1_%2").arg(quantity).arg(unit));
            QVERIFY(action != nullptr);
            action->trigger();
        };
        pick(0, QStringLiteral("λ"));
        pick(1, QStringLiteral("°F"));
        const Veltrane::StripData lambda = stripOf(12);
        QCOMPARE(lambda.unit, QStringLiteral("λ"));
        QCOMPARE(lambda.columns.size(), airFuel.columns.size());
        for (std::size_t c = 0; c < lambda.columns.size(); ++c) {
            if (!airFuel.columns[c].empty()) {
                QVERIFY(std::abs(lambda.columns[c].high - airFuel.columns[c].high / 147.0f) <
                        1e-5f);
            }
        }
        QCOMPARE(lambda.cursorText, QString::number(airFuel.cursorText.toDouble() / 147.0, 'f', 3));
        QCOMPARE(stripOf(9).unit, QStringLiteral("°F"));
        QCOMPARE(stripOf(9).cursorText,
                 QString::number(water.cursorText.toDouble() * 9 / 5 + 32, 'f', 1));
        auto *list = drive.findChild<QListWidget *>(QStringLiteral("readingList"));
        QCOMPARE(list->findItems(QStringLiteral("A/F (λ)"), Qt::MatchExactly).size(), 1);
        QTableWidget &readout = drive.readout().table();
        bool saidInLambda = false;
        for (int row = 0; row < readout.rowCount(); ++row) {
            saidInLambda = saidInLambda || (readout.item(row, 0)->text() == QStringLiteral("A/F") &&
                                            readout.item(row, 2)->text() == QStringLiteral("λ"));
        }
        QVERIFY(saidInLambda);
        QCOMPARE(Veltrane::UnitSettings::load().chosenFor(Veltrane::Units::Quantity::AirFuel),
                 QStringLiteral("λ"));
        // As logged again, for the tests after.
        pick(0, QStringLiteral("A/F × 10"));
        pick(1, QStringLiteral("°C"));
        QCOMPARE(stripOf(12).unit, QStringLiteral("A/F × 10"));
    }

    // Channels beside a log that cannot be taken are said where a channel is chosen.
    void channelsThatCannotBeTakenAreSaid()
    {
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("drive.log"));
        QVERIFY(QFile::copy(m_log, log));
        QFile channels(Veltrane::ChannelsFile::pathBeside(log));
        QVERIFY(channels.open(QIODevice::WriteOnly));
        channels.write(QByteArray(4096, 'x'));
        channels.close();
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, log);
        drive.pages().setCurrentIndex(1);
        drive.recordFilter().finishReading();
        drive.tableView().fold();
        const QString status =
            drive.tableView().findChild<QLabel *>(QStringLiteral("tableStatus"))->text();
        QVERIFY2(status.contains(QStringLiteral("The channels beside drive.log cannot be read")),
                 qPrintable(status));
        QCOMPARE(drive.tableView().findChild<QComboBox *>(QStringLiteral("tableY"))->count(),
                 Veltrane::LogRecord::ReadingCount);
    }

    // A colour scale kept for the colour reading colours a value the same whatever else is in
    // sight, and its legend spans the scale; without one, the colours span the values.
    void aKeptColourScaleColoursTheScatterAlike()
    {
        const std::vector<float> x = {1, 2};
        const std::vector<float> y = {1, 2};
        const std::vector<qint64> records = {1, 2};
        const Veltrane::ScatterPoints points(x, y);
        const auto colourAt = [&points](const std::vector<float> &colour,
                                        const std::optional<Veltrane::ColourScale> &scale) {
            const Veltrane::ScatterPicture picture = Veltrane::scatterPicture(
                points, colour, QSize(600, 400), QStringLiteral("X"), QStringLiteral("Y"),
                QStringLiteral("A/F"), std::nullopt, scale);
            const QPointF first = picture.placeOf(QPointF(1, 1));
            const auto dot = std::find_if(picture.dots.begin(), picture.dots.end(),
                                          [&first](const Veltrane::ScatterPicture::Dot &dot) {
                                              return (dot.at - first).manhattanLength() <= 3;
                                          });
            return std::pair(dot != picture.dots.end() ? dot->colour : QColor(),
                             picture.colour
                                 ? std::pair(picture.colour->axis.low, picture.colour->axis.high)
                                 : std::pair(0.0, 0.0));
        };
        const std::vector<float> lean = {14, 18};
        const std::vector<float> rich = {14, 10};
        QVERIFY(colourAt(lean, std::nullopt).first != colourAt(rich, std::nullopt).first);
        const Veltrane::ColourScale kept{14.7, 3};
        const auto [leanColour, leanAxis] = colourAt(lean, kept);
        const auto [richColour, richAxis] = colourAt(rich, kept);
        QVERIFY(leanColour.isValid());
        QCOMPARE(leanColour, richColour);
        QCOMPARE(leanAxis.first, 11.7);
        QCOMPARE(leanAxis.second, 17.7);
        QCOMPARE(richAxis, leanAxis);
    }

    // Each page saves what it shows; the table exports as CSV.
    void thePagesSaveWhatTheyShow()
    {
        WindowRig rig;
        DriveWindow &drive = shownDriveWindow(rig, m_log);
        for (const auto &[page, name, magic] :
             {std::tuple(1, "table.png", QByteArray("\x89PNG")),
              std::tuple(2, "scatter.svg", QByteArray("<?xml")),
              std::tuple(0, "strips.png", QByteArray("\x89PNG"))}) {
            drive.pages().setCurrentIndex(page);
            drive.recordFilter().finishReading();
            const QString path = m_dir.filePath(QLatin1String(name));
            const Veltrane::Result<> saved = drive.savePicture(path);
            QVERIFY2(saved, qPrintable(saved.error()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.read(5).startsWith(magic), name);
        }
        const QString csv = m_dir.filePath(QStringLiteral("table.csv"));
        drive.pages().setCurrentIndex(1);
        drive.tableView().findChild<QComboBox *>(QStringLiteral("cellValue"))->setCurrentIndex(0);
        drive.tableView().setPlan(1, QStringLiteral("800 2000 5000"), 3, QStringLiteral("5 8 11"),
                                  12);
        // A Y the records were not kept with is read for them first.
        drive.recordFilter().finishReading();
        QVERIFY(drive.tableView().exportCsv(csv));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QCOMPARE(lines.first(),
                 QStringLiteral("A/F mean: MAF by RPM,from 800 to 2000,from 2000 to 5000"));
        QVERIFY(lines.contains(
            QStringLiteral("records: MAF by RPM,from 800 to 2000,from 2000 to 5000")));
        QSettings().remove(QStringLiteral("drive"));
    }

    void theReadingsChosenAreKept()
    {
        {
            WindowRig rig;
            rig.window.showDriveWindow();
            QListWidget *list =
                rig.window.driveWindow()->findChild<QListWidget *>(QStringLiteral("readingList"));
            QVERIFY(list != nullptr);
            // Speed checked, RPM unchecked, Speed dragged first.
            for (int row = 0; row < list->count(); ++row) {
                QListWidgetItem *item = list->item(row);
                if (item->text().startsWith(QLatin1String("Speed"))) {
                    item->setCheckState(Qt::Checked);
                    list->insertItem(0, list->takeItem(row));
                    list->model()->moveRow({}, 0, {}, 0);
                } else if (item->text().startsWith(QLatin1String("RPM"))) {
                    item->setCheckState(Qt::Unchecked);
                }
            }
            rig.window.driveWindow()->close();
        }
        WindowRig rig;
        rig.window.showDriveWindow();
        QCOMPARE(rig.window.driveWindow()->strips().choice().readings,
                 std::vector<int>({0, 2, 9, 12}));
        QSettings().remove(QStringLiteral("drive"));
    }

    // A layout saved on a larger screen, or with the readings' list squeezed, is not brought
    // back as it was: the window opens whole on this screen, and no reading's name is cut.
    void aSavedLayoutThatNoLongerFitsIsNotRestored()
    {
        {
            WindowRig rig;
            rig.window.showDriveWindow();
            DriveWindow *drive = rig.window.driveWindow();
            QVERIFY(QTest::qWaitForWindowExposed(drive));
            auto *dock = drive->findChild<QDockWidget *>(QStringLiteral("readingsDock"));
            QVERIFY(dock != nullptr);
            drive->resizeDocks({dock}, {10}, Qt::Horizontal);
            // As a screen of 1920 by 1080 left it.
            drive->setGeometry(900, 100, 1900, 1000);
            drive->close();
        }
        WindowRig rig;
        rig.window.showDriveWindow();
        DriveWindow *drive = rig.window.driveWindow();
        QVERIFY(QTest::qWaitForWindowExposed(drive));
        const QRect screen = drive->screen()->availableGeometry();
        QVERIFY2(screen.contains(drive->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(drive->x())
                                                                    .arg(drive->y())
                                                                    .arg(drive->width())
                                                                    .arg(drive->height())));
        const auto *list = drive->findChild<QListWidget *>(QStringLiteral("readingList"));
        QVERIFY(list->width() >=
                list->fontMetrics().horizontalAdvance(QStringLiteral("A/F (A/F × 10)")) + 40);
        QSettings().remove(QStringLiteral("drive"));
    }

private:
    QString leanerLog() const { return m_dir.filePath(QStringLiteral("leaner.log")); }

    QTemporaryDir m_dir;
    QString m_log;
};

QTEST_MAIN(TestDriveWindow)
#include "tst_drivewindow.moc"
