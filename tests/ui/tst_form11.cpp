// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "snapshot/PictureBox.h"
#include "support/Fixtures.h"
#include "support/LogPlayerTestAccess.h"
#include "support/WindowRig.h"
#include "ui/BarGauge.h"
#include "ui/ChannelTable.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"
#include "ui/MessageBoxSink.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Veltrane::BarGauge;
using Veltrane::Form11;
using Veltrane::LogRecord::DateTimeLabel;
using Veltrane::LogRecord::FirstValueLabel;
using Veltrane::LogRecord::LabelCount;
using Veltrane::LogRecord::LastValueLabel;
using Veltrane::LogRecord::LineCount;
using Veltrane::LogRecord::ReadingCount;

namespace {

using Rig = WindowRig;

// A one-record log whose readings are the given captions, Speed first.
QByteArray record(const QStringList &readings)
{
    QByteArray content = "2026/11/14 08:12:03.000\r\n";
    for (const QString &reading : readings) {
        content += reading.toUtf8() + "\r\n";
    }
    return content;
}

} // namespace

class TestForm11 final : public QObject {
    Q_OBJECT
private:
    // One temporary directory serves every test function, so a log written by an earlier test
    // stays on disk until the test object is destroyed, and writing the same name again targets
    // the same path.
    QTemporaryDir m_dir;

    // Returns the path of a new log inside the temporary directory; a failed write stops the whole
    // run with qFatal, because no test that follows can open a log that is not there.
    QString writeLog(const char *name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        if (!writeFile(path, content)) {
            qFatal("cannot write %s", name);
        }
        return path;
    }

private Q_SLOTS:
    // Runs once before the first test function, so every window built later is laid out with the
    // same font substitutions that the size and font checks below depend on.
    void initTestCase() { Veltrane::installFontSubstitutions(); }

    // The window has a fixed size: equal minimum and maximum sizes mean the user cannot resize it,
    // and the icon must offer both the 16 and 32 pixel sizes.
    void windowTakesItsLoadTimeSize()
    {
        Rig rig;
        QCOMPARE(rig.window.windowTitle(), "Veltrane Log Player");
        QCOMPARE(rig.window.objectName(), "Form11");
        QCOMPARE(rig.window.size(), QSize(757, 384));
        QCOMPARE(rig.window.minimumSize(), rig.window.maximumSize());
        const QList<QSize> iconSizes = rig.window.windowIcon().availableSizes();
        QVERIFY(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(32, 32)));
    }

    // Positions are given in twips and converted with integer division by 15, e.g. Command9 at
    // 225, 3600, 1230 x 375 becomes QRect(15, 240, 82, 25), and Text1's height of 285 becomes 19.
    void controlsStandWhereDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // twips / 15
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, int left, int top, int width, int height,
                            const char *text) {
            QTest::newRow(name) << name << QRect(left / 15, top / 15, width / 15, height / 15)
                                << text;
        };
        row("Label16", 3780, 180, 1545, 240, "Logged Time :");
        row("Command9", 225, 3600, 1230, 375, "Reload");
        row("Command12", 1575, 3600, 1230, 375, "Fast Reverse");
        row("Command5", 2925, 3600, 1230, 375, "Read previous");
        row("Command6", 4275, 3600, 1230, 375, "Pause");
        row("Command7", 5625, 3600, 1230, 375, "Play");
        row("Command4", 6975, 3600, 1230, 375, "Read next");
        row("Command11", 8325, 3600, 1230, 375, "Fast Forward");
        row("Command8", 9675, 3600, 1230, 375, "Snapshot");
        row("Command10", 9675, 4275, 1230, 375, "Load File");
        row("Text1", 630, 4320, 8790, 285, "C:\\");
        // Each channel adds two rows: its gauge at the channel's left, top 1125 and 240 x 1770
        // twips (QRect(left / 15, 75, 16, 118)) with no text, and its name label at top 3015 (y
        // 201), 16 pixels high, showing the channel's caption.
        for (const Veltrane::Channel &channel : Veltrane::Channels) {
            row(channel.gaugeName, channel.gaugeLeft, 1125, 240, 1770, "");
            row(channel.nameLabel, channel.nameLeft, 3015, channel.nameWidth, 240, channel.caption);
        }
    }

    // Controls are found by object name under the central widget; a gauge has no "text" property,
    // so property() gives an invalid QVariant whose toString() is the empty text expected for it.
    // isVisibleTo checks visibility relative to the window without showing it.
    void controlsStandWhereDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        Rig rig;
        QWidget *control = rig.window.centralWidget()->findChild<QWidget *>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->property("text").toString(), text);
        QVERIFY(control->isVisibleTo(&rig.window));
    }

    // Every record label is named "Label1" and told apart by its "Index" property; the count check
    // proves there are exactly LabelCount of them. Value labels start as a bold 9.75 point "0", 11
    // pixels wide at y 48, with left = valueLeft / 15.
    void recordLabelsStartAsDesigned()
    {
        Rig rig;
        QLabel *dateTime = rig.window.Label1(DateTimeLabel);
        QCOMPARE(dateTime->text(), "Date / Time");
        QCOMPARE(dateTime->geometry(), QRect(360, 12, 227, 16));
        QCOMPARE(dateTime->property("Index").toInt(), DateTimeLabel);
        for (const Veltrane::Channel &channel : Veltrane::Channels) {
            QLabel *value = rig.window.Label1(channel.labelIndex);
            QCOMPARE(value->text(), "0");
            QCOMPARE(value->geometry(), QRect(channel.valueLeft / 15, 48, 11, 16));
            QCOMPARE(value->property("Index").toInt(), channel.labelIndex);
            QCOMPARE(value->font().bold(), true);
            QCOMPARE(value->font().pointSizeF(), 9.75);
        }
        QCOMPARE(rig.window.findChildren<QLabel *>(QStringLiteral("Label1")).size(), LabelCount);
        QCOMPARE(rig.control<QLabel>("Label2")->text(), "File :");
        QCOMPARE(rig.control<QLabel>("Label2")->pos(), QPoint(15, 291));
    }

    // The File menu holds exactly two actions, in the order Open Log File then Exit, and neither
    // has a keyboard shortcut.
    void menuHoldsOpenAndExit()
    {
        Rig rig;
        auto *file = rig.window.menuBar()->findChild<QMenu *>(QStringLiteral("File"));
        QVERIFY(file != nullptr);
        QCOMPARE(file->title(), "File");
        const QList<QAction *> items = file->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->objectName(), "OpenLogFile");
        QCOMPARE(items[0]->text(), "Open Log File");
        QCOMPARE(items[1]->objectName(), "Exit");
        QCOMPARE(items[1]->text(), "Exit");
        QVERIFY(items[0]->shortcut().isEmpty() && items[1]->shortcut().isEmpty());
    }

    // The window is shown first because isVisible() only reports the real state of a shown window;
    // Picture1, Text14 and Text15 must stay hidden and never take focus, and the two boxes keep
    // their own names as text.
    void hiddenControlsStayOutOfSightAndFocus()
    {
        Rig rig;
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        for (const char *name : {"Picture1", "Text14", "Text15"}) {
            QWidget *hidden = rig.control(name);
            QVERIFY2(!hidden->isVisible(), name);
            QCOMPARE(hidden->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(rig.control<QLineEdit>("Text14")->text(), "Text14");
        QCOMPARE(rig.control<QLineEdit>("Text15")->text(), "Text15");
    }

    // Starting from the control focused on activation, ten Tab presses give eleven names; the last
    // wraps back to Command10, so these ten controls form the whole focus cycle, and Command11 and
    // Command12 come after Text1.
    void tabVisitsTheControlsInDesignOrder()
    {
        Rig rig;
        rig.window.show();
        rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int press = 0; press < 10; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, (QStringList{"Command10", "Command9", "Command5", "Command6", "Command7",
                                       "Command4", "Command8", "Text1", "Command11", "Command12",
                                       "Command10"}));
    }

    // Loading through the rig puts the log's path into the read-only box, unlike OpenLogFileNow
    // below.
    void pathBoxIsReadOnlyAndNamedFile()
    {
        Rig rig;
        auto *text1 = rig.control<QLineEdit>("Text1");
        QVERIFY(text1->isReadOnly());
        QCOMPARE(text1->accessibleName(), "File");
        rig.load(fixture("three-records.log"));
        QCOMPARE(text1->text(), fixture("three-records.log"));
    }

    // In the three-records fixture each line's text names its line, so a record is 14 lines: the
    // date/time label shows L1, the value labels L2 to L14, and Read next starts at L15. The test
    // expects Text14 to hold 28 after one Read next and Text15 to hold 0 after Read previous.
    void labelsShowTheRecordAndCountersFollow()
    {
        Rig rig;
        rig.load(fixture("three-records.log"));
        QCOMPARE(rig.window.Label1(DateTimeLabel)->text(), "L1");
        QCOMPARE(rig.window.Label1(FirstValueLabel)->text(), "L2");
        QCOMPARE(rig.window.Label1(LastValueLabel)->text(), "L14");
        rig.click("Command4");
        QCOMPARE(rig.window.Label1(DateTimeLabel)->text(), "L15");
        QCOMPARE(rig.control<QLineEdit>("Text14")->text(), "28");
        rig.click("Command5");
        QCOMPARE(rig.control<QLineEdit>("Text15")->text(), "0");
    }

    // Reading n is "n.4", which rounds to n, so the gauge for each index shows index -
    // FirstValueLabel + 1; the second record of all 9s proves that only the first record is shown.
    void openLogFileNowShowsTheFirstRecord()
    {
        Rig rig;
        QStringList readings;
        for (int channel = 1; channel <= ReadingCount; ++channel) {
            readings.append(QString::number(channel) + ".4");
        }
        rig.window.OpenLogFileNow(
            writeLog("first.log", record(readings) + record(QStringList(ReadingCount, "9"))));
        QCOMPARE(rig.window.Label1(DateTimeLabel)->text(), "2026/11/14 08:12:03.000");
        for (int index = FirstValueLabel; index <= LastValueLabel; ++index) {
            QCOMPARE(rig.window.Label1(index)->text(), readings.at(index - FirstValueLabel));
            QCOMPARE(rig.window.gaugeFor(index)->value(), index - FirstValueLabel + 1);
        }
        // OpenLogFileNow leaves the path box at its designed "C:\", and Text14 keeps its initial
        // text.
        QCOMPARE(rig.control<QLineEdit>("Text1")->text(), "C:\\"); // the path box is the caller's
        QCOMPARE(rig.control<QLineEdit>("Text14")->text(), "Text14");
        QVERIFY(rig.messages.messages.isEmpty());
    }

    // The first reading is wide and the last negative, and the date line is lengthened; the value
    // labels must widen to at least their size hint, stay centred within one pixel of their gauge
    // and stay at y 48, while the date/time label and Label3 keep their geometry.
    void valueLabelGrowsCentredOverItsGauge()
    {
        Rig rig;
        QStringList readings(ReadingCount, "0");
        readings[0] = "123456.789";
        readings[ReadingCount - 1] = "-147.25";
        QByteArray content = record(readings);
        content.replace("2026/11/14 08:12:03.000",
                        "2026/11/14 08:12:03.000 and a long remark that the logger added");
        const QRect dateTimeBefore = rig.window.Label1(DateTimeLabel)->geometry();
        const QRect channelNameBefore = rig.control("Label3")->geometry();
        rig.load(writeLog("wide.log", content));
        for (const int index : {FirstValueLabel, LastValueLabel}) {
            QLabel *label = rig.window.Label1(index);
            QVERIFY(label->width() > 11);
            QVERIFY(label->width() >= label->sizeHint().width());
            const int gaugeCentre = rig.window.gaugeFor(index)->geometry().center().x();
            QVERIFY2(qAbs(label->geometry().center().x() - gaugeCentre) <= 1,
                     qPrintable(QString::number(label->geometry().center().x())));
            QCOMPARE(label->y(), 48);
        }
        QCOMPARE(rig.window.Label1(DateTimeLabel)->geometry(), dateTimeBefore);
        QCOMPARE(rig.control("Label3")->geometry(), channelNameBefore);
    }

    // Sizes are kept by text: a text shown again, after others, takes the size it took first.
    void valueLabelTakesItsTextsSizeAtEveryStep()
    {
        Rig rig;
        // The sequence grows, shrinks and grows the label; steps 3 and 4 repeat earlier texts, so
        // they check that a size depends only on the text. readNext is called on the player
        // directly rather than through a button.
        const QStringList shown = {"1", "123456.789", "-1", "1", "123456.789"};
        QByteArray content;
        for (const QString &reading : shown) {
            QStringList readings(ReadingCount, "0");
            readings[0] = reading;
            content += record(readings);
        }
        rig.load(writeLog("widths.log", content));
        QLabel *const label = rig.window.Label1(FirstValueLabel);
        for (qsizetype step = 0; step < shown.size(); ++step) {
            if (step > 0) {
                rig.window.player().readNext();
            }
            QCOMPARE(label->text(), shown.at(step));
            QCOMPARE(label->size(), label->sizeHint());
        }
    }

    // A line of a binary file is cut at 64 KiB by the reader; a label shows only its start, so
    // that laying it out costs no noticeable time.
    void overlongLinesShowShortened()
    {
        // Every one of the LineCount lines is 70000 NUL bytes; the player keeps 65536 characters
        // of each caption, while both the value label and the date/time label show 1001
        // characters, and no message is raised.
        Rig rig;
        QByteArray content;
        for (int line = 0; line < LineCount; ++line) {
            content += QByteArray(70000, '\0') + '\n';
        }
        rig.load(writeLog("binary.log", content));
        QCOMPARE(rig.window.player().caption(FirstValueLabel).size(), 65536);
        QCOMPARE(rig.window.Label1(FirstValueLabel)->text().size(), 1001);
        QCOMPARE(rig.window.Label1(DateTimeLabel)->text().size(), 1001);
        QVERIFY(rig.messages.messages.isEmpty());
    }

    // Halves round to even, e.g. 12.5 to 12, 13.5 to 14 and -7.5 to -8; a number outside the
    // 32-bit range, text that is not wholly a number, or an empty caption keeps the previous
    // value, 42. An underflow to zero gives 0, and values above the gauge's maximum are kept
    // unchanged.
    void gaugesFollowTheirLabels_data()
    {
        QTest::addColumn<QString>("caption");
        // 42, the record before's value, when the caption does not convert.
        QTest::addColumn<int>("value");
        QTest::newRow("whole") << "12" << 12;
        QTest::newRow("fraction below half") << "12.4" << 12;
        QTest::newRow("half rounds to even, down") << "12.5" << 12;
        QTest::newRow("half rounds to even, up") << "13.5" << 14;
        QTest::newRow("negative fraction") << "-7.5" << -8;
        QTest::newRow("blanks around") << "  33 " << 33;
        QTest::newRow("plus sign") << "+4" << 4;
        QTest::newRow("exponent") << "1.5e2" << 150;
        QTest::newRow("above the maximum") << "500" << 500;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // The value is written as a 64-bit literal cast to int, because 2147483648 alone does not
        // fit in an int.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("beyond 32 bits") << "2147483648" << 42;
        QTest::newRow("far beyond 32 bits") << "99999999999999999999" << 42;
        QTest::newRow("beyond a double") << "2e999" << 42;
        QTest::newRow("below a double rounds to 0") << "2e-999" << 0;
        QTest::newRow("below a double, negative, rounds to 0") << "-0.0003e-400" << 0;
        QTest::newRow("empty") << "" << 42;
        QTest::newRow("letters") << "abc" << 42;
        QTest::newRow("number then letters") << "12abc" << 42;
        QTest::newRow("comma as decimal point") << "1,5" << 42;
        QTest::newRow("sign alone") << "-" << 42;
        QTest::newRow("blank between sign and digits") << "- 5" << 42;
    }

    // The first record sets every gauge to 42, and the second changes only the first reading, with
    // 7 for every other one; after readNext the other gauges must read 7, so a caption that fails
    // to convert affects only its own gauge.
    void gaugesFollowTheirLabels()
    {
        QFETCH(QString, caption);
        QFETCH(int, value);
        Rig rig;
        QStringList readings(ReadingCount, "7");
        readings[0] = caption;
        rig.load(writeLog("steps.log", record(QStringList(ReadingCount, "42")) + record(readings)));
        rig.window.player().readNext();
        QCOMPARE(rig.window.gaugeFor(FirstValueLabel)->value(), value);
        // The text stays visible as it is.
        QCOMPARE(rig.window.Label1(FirstValueLabel)->text(), caption);
        for (int index = FirstValueLabel + 1; index <= LastValueLabel; ++index) {
            QCOMPARE(rig.window.gaugeFor(index)->value(), 7);
        }
    }

    // A gauge never shows a reading of another log: opening one, or Reload, empties every gauge
    // before its first record shows, so that a reading the log does not have shows as empty.
    void openingALogEmptiesTheGauges()
    {
        // In the sparse log every reading is "-" except the second, which is 7; because opening a
        // log empties the gauges first, the "-" readings give 0 instead of the 42 left by the
        // previous log. A gauge set to 30 by hand returns to 0 after Reload.
        Rig rig;
        rig.load(writeLog("full.log", record(QStringList(ReadingCount, "42"))));
        QStringList readings(ReadingCount, "-");
        readings[1] = QStringLiteral("7");
        const QString sparse = writeLog("sparse.log", record(readings));
        rig.load(sparse);
        for (int index = FirstValueLabel; index <= LastValueLabel; ++index) {
            QCOMPARE(rig.window.gaugeFor(index)->value(), index == FirstValueLabel + 1 ? 7 : 0);
        }
        rig.window.gaugeFor(FirstValueLabel)->setValue(30);
        rig.window.player().reload();
        QCOMPARE(rig.window.gaugeFor(FirstValueLabel)->value(), 0);
        QCOMPARE(rig.window.gaugeFor(FirstValueLabel + 1)->value(), 7);
    }

    // With no log loaded every value label still reads "0", and the signal names only the
    // date/time label, yet every gauge drops from 99 to 0, so any one caption change refreshes all
    // gauges from their labels.
    void anyCaptionChangeRefreshesEveryGauge()
    {
        Rig rig;
        for (const Veltrane::Channel &channel : Veltrane::Channels) {
            rig.window.gaugeFor(channel.labelIndex)->setValue(99);
        }
        Veltrane::LogPlayer &player = rig.window.player();
        Q_EMIT player.captionChanged(DateTimeLabel, player.caption(DateTimeLabel));
        for (const Veltrane::Channel &channel : Veltrane::Channels) {
            QCOMPARE(rig.window.gaugeFor(channel.labelIndex)->value(), 0);
        }
    }

    // Each gauge takes its channel's maximum, or BarGauge::DefaultMaximum when the channel sets
    // none, and all share the same minimum, direction, border, colours, font and focus policy;
    // only the gauge for label index 17 is checked for white text.
    void gaugesCarryTheirStoredSettings()
    {
        Rig rig;
        for (const Veltrane::Channel &channel : Veltrane::Channels) {
            BarGauge *gauge = rig.window.gaugeFor(channel.labelIndex);
            QCOMPARE(gauge->objectName(), channel.gaugeName);
            QCOMPARE(gauge->maximum(), channel.max.value_or(BarGauge::DefaultMaximum));
            QCOMPARE(gauge->minimum(), 0);
            QCOMPARE(gauge->barDirection(), BarGauge::Direction::Up);
            QCOMPARE(gauge->borderStyle(), BarGauge::BorderStyle::FixedSingle);
            QCOMPARE(gauge->captionType(), BarGauge::CaptionType::None);
            QVERIFY(gauge->isSmooth());
            QCOMPARE(gauge->barStartColor(), QColor(0, 0, 255));
            QCOMPARE(gauge->barEndColor(), QColor(0, 0, 255));
            QCOMPARE(gauge->focusPolicy(), Qt::NoFocus);
            QCOMPARE(gauge->font().pointSizeF(), 8.25);
        }
        QCOMPARE(rig.window.gaugeFor(17)->textColor(), QColor(255, 255, 255));
    }

    // Screen readers see each gauge as a progress bar named after its channel caption, with the
    // value 3 read from the log, a minimum of 0 and the channel's maximum.
    void gaugesAppearAsProgressBarsToScreenReaders()
    {
        Rig rig;
        rig.load(writeLog("values.log", record(QStringList(ReadingCount, "3"))));
        for (const Veltrane::Channel &channel : Veltrane::Channels) {
            QAccessibleInterface *accessible =
                QAccessible::queryAccessibleInterface(rig.window.gaugeFor(channel.labelIndex));
            QVERIFY(accessible != nullptr);
            QCOMPARE(accessible->role(), QAccessible::ProgressBar);
            QCOMPARE(accessible->text(QAccessible::Name), channel.caption);
            QAccessibleValueInterface *value = accessible->valueInterface();
            QVERIFY(value != nullptr);
            QCOMPARE(value->currentValue().toInt(), 3);
            QCOMPARE(value->minimumValue().toInt(), 0);
            QCOMPARE(value->maximumValue().toInt(), channel.max.value_or(100));
        }
    }

    void exitStopsPlaybackClosesTheLogOnceAndEnds_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("File > Exit") << true;
        QTest::newRow("closing the window") << false;
    }

    // Read next and then Play (menu route) or Fast Reverse (close route) leave playback running
    // before the exit. The lambda records, each time the channel closes, whether both timers were
    // already stopped, so a list holding a single true proves the log closed exactly once and only
    // after playback stopped.
    void exitStopsPlaybackClosesTheLogOnceAndEnds()
    {
        QFETCH(bool, fromMenu);
        Rig rig;
        rig.window.show();
        rig.load(fixture("five-records.log"));
        rig.click("Command4");
        rig.click(fromMenu ? "Command7" : "Command12");
        Veltrane::LogPlayer &player = rig.window.player();
        QList<bool> timersOffAtClose;
        connect(&Veltrane::LogPlayerTestAccess::channels(player),
                &Veltrane::TextChannels::channelClosed, this, [&] {
                    timersOffAtClose.append(!player.PlayLogTimer().isActive() &&
                                            !player.FastReverseTimer().isActive());
                });
        if (fromMenu) {
            rig.window.findChild<QAction *>(QStringLiteral("Exit"))->trigger();
        } else {
            QVERIFY(rig.window.close());
        }
        QVERIFY(!rig.window.isVisible());
        QCOMPARE(timersOffAtClose, QList<bool>{true});
    }

    // showMessage blocks in a modal box; the zero-delay timer fires inside that box's event loop,
    // records its title, text, icon and buttons, and clicks Ok so that showMessage returns. The
    // icon starts as Warning so that NoIcon shows it was really read, and the text's trailing
    // blanks must survive unchanged.
    void messagesAreVeltraneBoxesWithOkOnly()
    {
        QWidget owner;
        Veltrane::MessageBoxSink sink;
        sink.setOwner(&owner);
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::Warning;
        QList<QAbstractButton *> buttons;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons();
            box->button(QMessageBox::Ok)->click();
        });
        sink.showMessage(QStringLiteral("End of log file.        "));
        QCOMPARE(title, "Veltrane");
        QCOMPARE(text, "End of log file.        ");
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons.size(), 1);
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot in order; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestForm11)
#include "tst_form11.moc"
