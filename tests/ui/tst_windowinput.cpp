// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// What reaches the window besides its buttons and menu: logs dropped from a file manager, and
// the window-wide keys.
#include "support/Fixtures.h"
#include "support/WindowRig.h"
#include "ui/DialogSizing.h"
#include "ui/FindDialog.h"
#include "ui/Fonts.h"
#include "ui/GoToDialog.h"
#include "ui/KeysDialog.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <tuple>

using Veltrane::LogPlayer;
using Veltrane::LogRecord::DateTimeLabel;
using Veltrane::LogRecord::LineCount;

namespace {

// Everything a command can change that a user or a test can see.
struct Observed {
    QString dateTime;
    qint64 linePos;
    bool playing;
    bool reversing;
    int playInterval;
    QString playSettings;
    qsizetype dialogsShown;
    QStringList messages;
    bool windowVisible;

    // Defaulted, so every field takes part, messages included.
    bool operator==(const Observed &) const = default;
};

// Placeholders are filled lowest number first, not by position: dateTime to %1, linePos %2,
// playing %3, playInterval %4, reversing %5, dialogs %6, messages %7, visible %8, playSettings %9.
QString describe(const Observed &o)
{
    return QStringLiteral("date %1, LinePos %2, play %3/%4 ms (%9), reverse %5, dialogs %6, "
                          "messages [%7], visible %8")
        .arg(o.dateTime)
        .arg(o.linePos)
        .arg(o.playing)
        .arg(o.playInterval)
        .arg(o.reversing)
        .arg(o.dialogsShown)
        .arg(o.messages.join(u'|'))
        .arg(o.windowVisible)
        .arg(o.playSettings);
}

// Taking the messages empties the rig's list, so each observe sees only the messages since the
// last one.
Observed observe(WindowRig &rig)
{
    const LogPlayer &player = rig.window.player();
    return {player.caption(DateTimeLabel),
            player.LinePos(),
            player.PlayLogTimer().isActive(),
            player.FastReverseTimer().isActive(),
            player.PlayLogTimer().interval(),
            player.playSettings(),
            rig.dialogs.requests.size(),
            rig.messages.take(),
            rig.window.isVisible()};
}

// The third record of a five-record log, running fast backward: every command leaves a
// different mark from here.
void bringToStart(WindowRig &rig)
{
    // Each call reloads the log, so calling it again on the same rig starts over from the same
    // place.
    rig.load(fixture("five-records.log"));
    rig.click("Command4");
    rig.click("Command4");
    rig.click("Command12");
    // Messages from the load are dropped so the first observe starts with none.
    rig.messages.take();
}

using Command = std::function<void(WindowRig &)>;

// Wraps a parameterless LogPlayer slot as a Command that calls it on the rig's player.
Command playerCommand(void (LogPlayer::*slot)())
{
    return [slot](WindowRig &rig) { (rig.window.player().*slot)(); };
}

// Returns a new object that the caller owns; dropsOpenTheFirstLocalFile holds it in a unique_ptr
// because the drag events do not take it.
QMimeData *urlsData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

} // namespace

// Needed so Command can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Command)

class TestWindowInput final : public QObject {
    Q_OBJECT
private:
    // Shared by logNamed and the tests that write their own logs; its files last as long as the
    // test object.
    QTemporaryDir m_dir;

    // A three-record log under the given name.
    QString logNamed(const char *name)
    {
        return copyOfFixture("three-records.log", m_dir.filePath(QLatin1String(name)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Veltrane::installFontSubstitutions();
    }

    // A key does what the command it stands for does, and nothing where it belongs to the
    // focused control. The command is run on a second window for the expected outcome.
    void keysRunTheirCommands_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<Command>("command"); // null: the key changes nothing

        // Adds one row: the key, the object name of the control to focus, and the expected
        // command, where null means the key changes nothing.
        const auto row = [](const char *name, QKeyCombination key, const char *focus,
                            const Command &command) {
            QTest::newRow(name) << key << QString::fromLatin1(focus) << command;
        };
        const Command snapshot = [](WindowRig &rig) { rig.window.snapshot(); };
        const Command exit = [](WindowRig &rig) { rig.window.exitProgram(); };
        const Command clickReadNext = [](WindowRig &rig) { rig.click("Command4"); };

        row("Right", Qt::Key_Right, "Command10", playerCommand(&LogPlayer::readNext));
        row("Left", Qt::Key_Left, "Command10", playerCommand(&LogPlayer::readPrevious));
        row("Home", Qt::Key_Home, "Command10", playerCommand(&LogPlayer::reload));
        row("F5", Qt::Key_F5, "Command7", playerCommand(&LogPlayer::reload));
        row("Ctrl+O", Qt::CTRL | Qt::Key_O, "Command10", playerCommand(&LogPlayer::openLogFile));
        row("Ctrl+S", Qt::CTRL | Qt::Key_S, "Command10", snapshot);
        row("Ctrl+Q", Qt::CTRL | Qt::Key_Q, "Command10", exit);
        row("media Play", Qt::Key_MediaPlay, "Command10", playerCommand(&LogPlayer::play));
        row("media Pause", Qt::Key_MediaPause, "Command10", playerCommand(&LogPlayer::pause));
        row("media Play/Pause", Qt::Key_MediaTogglePlayPause, "Command10",
            playerCommand(&LogPlayer::pause));
        row("media Next", Qt::Key_MediaNext, "Command10", playerCommand(&LogPlayer::readNext));
        row("media Previous", Qt::Key_MediaPrevious, "Command10",
            playerCommand(&LogPlayer::readPrevious));
        // Arrow keys still step through the log while a button has the focus.
        row("Right on a button", Qt::Key_Right, "Command5", playerCommand(&LogPlayer::readNext));
        // Space and Return go to the focused button, so they click it, whatever command that
        // button runs.
        row("Space clicks the focused button", Qt::Key_Space, "Command4", clickReadNext);
        row("Return clicks the focused button", Qt::Key_Return, "Command4", clickReadNext);
        // Text1 keeps the keys a line edit moves its cursor with, so these rows expect no change.
        row("Left in the path box", Qt::Key_Left, "Text1", nullptr);
        row("Right in the path box", Qt::Key_Right, "Text1", nullptr);
        row("Home in the path box", Qt::Key_Home, "Text1", nullptr);
        // F5, Ctrl+Q and Page Down are not line-edit keys, so they act even in the path box.
        row("F5 in the path box", Qt::Key_F5, "Text1", playerCommand(&LogPlayer::reload));
        row("Ctrl+Q in the path box", Qt::CTRL | Qt::Key_Q, "Text1", exit);
        // Builds a Command that jumps by the captured number of records, negative for backward.
        const auto jumpBy = [](qint64 records) {
            return Command([records](WindowRig &rig) { rig.window.player().jumpBy(records); });
        };
        const Command last = [](WindowRig &rig) { rig.window.player().jumpToLastRecord(); };
        row("End", Qt::Key_End, "Command10", last);
        row("Ctrl+End", Qt::CTRL | Qt::Key_End, "Command7", last);
        row("Ctrl+Right", Qt::CTRL | Qt::Key_Right, "Command10", jumpBy(10));
        row("Ctrl+Left", Qt::CTRL | Qt::Key_Left, "Command10", jumpBy(-10));
        row("Page Down", Qt::Key_PageDown, "Command10", jumpBy(100));
        row("Page Up", Qt::Key_PageUp, "Command10", jumpBy(-100));
        row("Ctrl+Page Down", Qt::CTRL | Qt::Key_PageDown, "Command10", jumpBy(1000));
        row("Ctrl+Page Up", Qt::CTRL | Qt::Key_PageUp, "Command10", jumpBy(-1000));
        row("End in the path box", Qt::Key_End, "Text1", nullptr);
        row("Ctrl+Right in the path box", Qt::CTRL | Qt::Key_Right, "Text1", nullptr);
        row("Page Down in the path box", Qt::Key_PageDown, "Text1", jumpBy(100));
        row("P", Qt::Key_P, "Command10", playerCommand(&LogPlayer::playOrPause));
        row("+", Qt::Key_Plus, "Command10", playerCommand(&LogPlayer::playFaster));
        row("keypad +", Qt::KeypadModifier | Qt::Key_Plus, "Command10",
            playerCommand(&LogPlayer::playFaster));
        // Key_Equal plays faster like Key_Plus, so + works without Shift.
        row("=, the unshifted +", Qt::Key_Equal, "Command10",
            playerCommand(&LogPlayer::playFaster));
        row("-", Qt::Key_Minus, "Command10", playerCommand(&LogPlayer::playSlower));
        row("keypad -", Qt::KeypadModifier | Qt::Key_Minus, "Command10",
            playerCommand(&LogPlayer::playSlower));
        row("T", Qt::Key_T, "Command10", playerCommand(&LogPlayer::toggleLoggedTiming));
        row("F", Qt::Key_F, "Command10", playerCommand(&LogPlayer::toggleFollowing));
        // The path box is read-only: a letter typed there edits nothing, so it runs its command.
        row("P in the path box", Qt::Key_P, "Text1", playerCommand(&LogPlayer::playOrPause));
        row("- in the path box", Qt::Key_Minus, "Text1", playerCommand(&LogPlayer::playSlower));
    }

    void keysRunTheirCommands()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, focus);
        QFETCH(Command, command);

        // The first rig only proves the command changes something visible; a command with no
        // visible effect could not be told from a key that does nothing.
        WindowRig expected;
        bringToStart(expected);
        const Observed start = observe(expected);
        if (command) {
            command(expected);
            QVERIFY2(observe(expected) != start, "the command leaves no mark to tell it by");
        }
        bringToStart(expected); // the same start again for a fair comparison of what is seen
        // This rig is shut down after its use.
        expected.window.player().shutDown();

        WindowRig rig;
        // The window must be shown and active so focus and key events reach the controls.
        QVERIFY(rig.showActive());
        bringToStart(rig);
        QWidget *const focused = rig.control(focus.toLatin1().constData());
        focused->setFocus();
        // Guards the row: if the named control cannot take focus, the key would go elsewhere.
        QCOMPARE(QApplication::focusWidget(), focused);
        const Observed before = observe(rig);

        // The text a keyboard gives with a printable key, which the path box takes for itself;
        // QTest has none for the media keys, and no command needs one.
        const bool printable = key.key() >= Qt::Key_Space && key.key() <= Qt::Key_AsciiTilde;
        // QChar of the key code, lowered: Qt::Key_P gives "p", and Qt::Key_Plus gives "+".
        const QString text = printable ? QString(QChar(key.key())).toLower() : QString();
        // A Click is a press and a release, sent straight to the focused control as a keyboard
        // would.
        QTest::sendKeyEvent(QTest::Click, focused, key.key(), text, key.keyboardModifiers());
        // Seen at once: a command of the reference below may wait with progress, answering
        // events meanwhile, and this window's playback would tick on.
        const Observed seen = observe(rig);

        // The reference is shown but gets no keys; the command is called directly and what it
        // shows is the expected outcome.
        WindowRig reference;
        bringToStart(reference);
        reference.window.show();
        if (command) {
            command(reference);
        }
        const Observed wanted = observe(reference);
        // On a mismatch, the message prints what was seen, what was wanted and the start, field by
        // field.
        QVERIFY2(seen == wanted,
                 qPrintable(QStringLiteral("\n seen:   %1\n wanted: %2\n start:  %3")
                                .arg(describe(seen), describe(wanted), describe(before))));
    }

    // Find (Ctrl+F): what the line cannot be read as is said under it; Find next and previous
    // show the nearest record that holds, or say there is none and leave the record shown; F3
    // and Shift+F3 then search again without the dialog.
    void findDialogSearchesAndF3Repeats()
    {
        QByteArray content;
        for (int record = 1; record <= 12; ++record) {
            content += "2026/11/14 08:00:" + QByteArray::number(10 + record) + ".000\n";
            for (int line = 2; line <= LineCount; ++line) {
                // RPM 7000 on records 3, 6, 9 and 12.
                content += (line == 3 ? QByteArray::number(record % 3 == 0 ? 7000 : 900)
                                      : QByteArray::number(record)) +
                           '\n';
            }
        }
        const QString path = m_dir.filePath(QStringLiteral("find.log"));
        QVERIFY(writeFile(path, content));
        WindowRig rig;
        QVERIFY(rig.showActive());
        rig.load(path);
        LogPlayer &player = rig.window.player();

        QTest::keyClick(&rig.window, Qt::Key_F, Qt::ControlModifier);
        auto *dialog = rig.window.findChild<Veltrane::FindDialog *>();
        QVERIFY(dialog != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("condition"));
        auto *feedback = dialog->findChild<QLabel *>(QStringLiteral("feedback"));
        line->setText(QStringLiteral("RMP > 5000"));
        // The misspelt reading is reported under the line, at column 1, before any search.
        QCOMPARE(feedback->text(), QStringLiteral("unknown reading 'RMP' at 1"));
        // With the condition unreadable, find fails and record 1 stays shown.
        QVERIFY(!dialog->find(true));
        QCOMPARE(player.shownRecord(), qint64(1));

        line->setText(QStringLiteral("RPM > 5000"));
        QCOMPARE(feedback->text(), QString());
        // Forward from 1: 3, then 6; backward from 6: 3; backward from 3 finds nothing and 3 stays
        // shown.
        QVERIFY(dialog->find(true));
        QCOMPARE(player.shownRecord(), qint64(3));
        QVERIFY(dialog->find(true));
        QCOMPARE(player.shownRecord(), qint64(6));
        QVERIFY(dialog->find(false));
        QCOMPARE(player.shownRecord(), qint64(3));
        QVERIFY(!dialog->find(false));
        QCOMPARE(feedback->text(),
                 QStringLiteral("No record before record 3 meets the condition."));
        QCOMPARE(player.shownRecord(), qint64(3));
        dialog->reject();
        // F3 is pressed in the player's window, active again once the dialog has gone.
        QApplication::setActiveWindow(&rig.window);
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));

        // F3 searches forward from 3 with the last condition: 6, then 9 and 12.
        QTest::keyClick(&rig.window, Qt::Key_F3);
        QCOMPARE(player.shownRecord(), qint64(6));
        QTest::keyClick(&rig.window, Qt::Key_F3);
        QTest::keyClick(&rig.window, Qt::Key_F3);
        QCOMPARE(player.shownRecord(), qint64(12));
        QTest::keyClick(&rig.window, Qt::Key_F3); // no record after the last: nothing moves
        QCOMPARE(player.shownRecord(), qint64(12));
        // With nothing after 12, the answer appears as a tooltip, not as a message.
        QCOMPARE(QToolTip::text(),
                 QStringLiteral("No record after record 12 meets the condition."));
        // Shift+F3 searches backward from 12, landing on 9.
        QTest::keyClick(&rig.window, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(player.shownRecord(), qint64(9));
        // The search answers went to the feedback label and the tooltip, not to the rig's message
        // list.
        QCOMPARE(rig.messages.take(), QStringList());

        // The command line's --find is the last search: F3 goes on with it, no dialog asked.
        WindowRig started;
        started.load(path);
        started.window.rememberFind(QStringLiteral("RPM > 5000"));
        started.window.findAgain(true);
        QCOMPARE(started.window.player().shownRecord(), qint64(3));
        QVERIFY(started.window.findChild<Veltrane::FindDialog *>() == nullptr);
    }

    // No menu item carries a shortcut and no button caption has an ampersand mnemonic, so no key
    // is bound outside the window's actions.
    void keysAppearOnNoMenuItemOrCaption()
    {
        WindowRig rig;
        for (const QAction *action : rig.window.menuBar()->findChildren<QAction *>()) {
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
        }
        for (const QPushButton *button : rig.window.findChildren<QPushButton *>()) {
            QVERIFY2(!button->text().contains(u'&'), qPrintable(button->text()));
        }
    }

    // The keys are bound from the one table, and the Keys dialog lists that table.
    void actionsComeFromTheOneTable()
    {
        WindowRig rig;
        const auto &actions = Veltrane::windowActions();
        for (const Veltrane::WindowAction &entry : actions) {
            // Each table entry must name an action by object name, added to the window with the
            // entry's text and keys.
            auto *action = rig.window.findChild<QAction *>(QLatin1String(entry.name));
            QVERIFY2(action != nullptr, entry.name);
            QVERIFY(rig.window.actions().contains(action));
            QCOMPARE(action->text(), entry.text());
            QCOMPARE(action->shortcuts(),
                     QList<QKeySequence>(entry.keys.begin(), entry.keys.end()));
            // WindowShortcut lets the key work whichever control of the window has the focus.
            QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        }

        rig.show();
        QTest::keyClick(&rig.window, Qt::Key_F1);
        auto *keys = rig.window.findChild<Veltrane::KeysDialog *>();
        QVERIFY(keys != nullptr);
        QTRY_VERIFY(keys->isVisible());
        const QTableWidget &table = keys->table();
        // The dialog lists every table entry and then the other inputs; the first rows follow the
        // table in order.
        QCOMPARE(table.rowCount(), int(actions.size() + Veltrane::otherInputs().size()));
        for (int row = 0; row < int(actions.size()); ++row) {
            const Veltrane::WindowAction &entry = actions[std::size_t(row)];
            QCOMPARE(table.item(row, 1)->text(), entry.text());
            QStringList keyNames;
            for (const QKeyCombination key : entry.keys) {
                keyNames.append(Veltrane::readableKeyName(key));
            }
            // Column 0 names the row's keys, readable names joined by ", ".
            QCOMPARE(table.item(row, 0)->text(), keyNames.join(QStringLiteral(", ")));
            // Keypad keys must be named without "Num", as readableKeyName gives them.
            QVERIFY2(!table.item(row, 0)->text().contains(u"Num"), qPrintable(keyNames.join(u',')));
        }
        // Sized to show the whole table, as far as the screen allows; the columns never cut.
        const QSize content = Veltrane::tableContentSize(table);
        // Nine tenths of the screen's available size: a 1920 by 1080 area gives 1728 by 972.
        const QSize room = keys->screen()->availableGeometry().size() * 9 / 10;
        // Width may fall 40 pixels short of the content or of the room, whichever is less; height
        // may fall 80 pixels short of the room.
        QVERIFY2(
            table.viewport()->width() >= std::min(content.width(), room.width()) - 40,
            qPrintable(
                QStringLiteral("%1 < %2").arg(table.viewport()->width()).arg(content.width())));
        QVERIFY(keys->height() >= std::min(content.height(), room.height() - 80));
        QVERIFY(keys->isSizeGripEnabled());
        // The dialog also shows the current play settings and the application version.
        QCOMPARE(keys->findChild<QLabel *>(QStringLiteral("playSettings"))->text(),
                 rig.window.player().playSettings());
        QVERIFY(keys->findChild<QLabel *>(QStringLiteral("version"))
                    ->text()
                    .contains(QCoreApplication::applicationVersion()));
        keys->reject();
    }

    // A table too long for the screen scrolls its rows, and only them: the dialog is wide enough
    // for the columns and the rows' scroll bar, so that no sideways scroll bar hides the last
    // row. The last column, stretched over what is left, counts by its text.
    void aDialogIsSizedToShowItsTableWhole()
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        constexpr int Rows = 100;
        auto *table = new QTableWidget(Rows, 2, &dialog);
        table->verticalHeader()->hide();
        for (int row = 0; row < Rows; ++row) {
            // 100 rows of wide text make the table taller than the screen and wider than a narrow
            // default.
            table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Ctrl+Page Down")));
            table->setItem(row, 1, new QTableWidgetItem(QString(35, u'w')));
        }
        // Columns are sized to their text before the last one stretches, so the size hints below
        // count the text.
        table->resizeColumnsToContents();
        table->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(table);
#if defined(__SANITIZE_THREAD__)
        // Its first paint, a large one, runs on Qt's own threads, whose locks Debian's Qt does
        // not show the thread checker; no code of this program runs on a thread here.
        QSKIP("a large first paint runs on Qt's uninstrumented threads");
#endif
        Veltrane::sizeToContent(dialog, table);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QAbstractItemView &view = *table;
        // The viewport must hold both columns' size hints, so no sideways scrolling is needed.
        QVERIFY2(table->viewport()->width() >=
                     view.sizeHintForColumn(0) + view.sizeHintForColumn(1),
                 qPrintable(QString::number(table->viewport()->width())));
        // Only the rows scroll: a vertical bar and no horizontal one.
        QVERIFY(table->verticalScrollBar()->isVisible());
        QVERIFY(!table->horizontalScrollBar()->isVisible());
    }

    void keysReadAsAPersonReadsThem_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("keypad plus")
            << QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus) << QStringLiteral("Keypad +");
        QTest::newRow("keypad minus")
            << QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus) << QStringLiteral("Keypad -");
        QTest::newRow("page up") << QKeyCombination(Qt::Key_PageUp) << QStringLiteral("Page Up");
        QTest::newRow("ctrl page down") << QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown)
                                        << QStringLiteral("Ctrl+Page Down");
        QTest::newRow("shift F3") << QKeyCombination(Qt::ShiftModifier, Qt::Key_F3)
                                  << QStringLiteral("Shift+F3");
        QTest::newRow("ctrl shift E")
            << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_E)
            << QStringLiteral("Ctrl+Shift+E");
    }

    void keysReadAsAPersonReadsThem()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, name);
        // readableKeyName must give exactly the name in the row.
        QCOMPARE(Veltrane::readableKeyName(key), name);
    }

    // The wheel steps a record a notch, forward towards the user; ten with Ctrl; fine wheels
    // add up to a notch.
    void wheelStepsThroughTheLog_data()
    {
        QTest::addColumn<QList<int>>("angles");
        QTest::addColumn<bool>("control");
        QTest::addColumn<qint64>("record"); // from record 3 of 5
        // angleDelta 120 is one notch; negative is towards the user, a record forward.
        QTest::newRow("a notch towards the user") << QList<int>{-120} << false << qint64(4);
        QTest::newRow("a notch away") << QList<int>{120} << false << qint64(2);
        QTest::newRow("two notches at once") << QList<int>{-240} << false << qint64(5);
        // Two thirds of a notch, -80, stays below a notch, so record 3 stays; a third -40 makes
        // -120 and steps to 4.
        QTest::newRow("a third of a notch, twice") << QList<int>{-40, -40} << false << qint64(3);
        QTest::newRow("a third of a notch, three times")
            << QList<int>{-40, -40, -40} << false << qint64(4);
        // Ctrl steps ten back from 3, stopping at the first record.
        QTest::newRow("with Ctrl: ten, up to the first") << QList<int>{120} << true << qint64(1);
    }

    void wheelStepsThroughTheLog()
    {
        QFETCH(QList<int>, angles);
        QFETCH(bool, control);
        QFETCH(qint64, record);
        WindowRig rig;
        rig.show();
        rig.load(fixture("five-records.log"));
        // Two clicks on Command4 bring the log from record 1 to record 3, where every row starts.
        rig.click("Command4");
        rig.click("Command4");
        const QPointF inside(100, 100);
        for (const int angle : angles) {
            // Pixel delta zero and angle delta vertical only, so only notches count.
            QWheelEvent wheel(inside, rig.window.mapToGlobal(inside), QPoint(0, 0),
                              QPoint(0, angle), Qt::NoButton,
                              control ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            // Sent over a button, not the window, so the wheel is taken over the controls too.
            QApplication::sendEvent(rig.control("Command4"), &wheel);
        }
        QCOMPARE(rig.window.player().shownRecord(), record);
        // Not even the clamped Ctrl step reports a message.
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // Go to (Ctrl+G): where the log stands, what the line reads as, a jump on OK; the dialog
    // stays open for a line that names no place. The date/time line's tooltip says where the
    // record shown lies.
    void goToJumpsWhereItsLineSays()
    {
        QByteArray content;
        for (int record = 0; record < 40; ++record) {
            // Records 15 seconds apart: minute record*15/60, second record*15%60; the 40th record,
            // index 39, lies 585 seconds in, 0:09:45.
            content += QStringLiteral("2026/11/14 08:%1:%2.000\n")
                           .arg(record * 15 / 60, 2, 10, QLatin1Char('0'))
                           .arg(record * 15 % 60, 2, 10, QLatin1Char('0'))
                           .toLatin1();
            for (int line = 2; line <= LineCount; ++line) {
                content += QByteArray::number(record) + '\n';
            }
        }
        const QString path = m_dir.filePath(QStringLiteral("timed.log"));
        QVERIFY(writeFile(path, content));
        WindowRig rig;
        QVERIFY(rig.showActive());
        rig.load(path);
        // The totals read "counting…" until the background count is through.
        QTRY_VERIFY(rig.window.player().shownLog().timelineSoFar()->complete());
        // Playing before Go to shows the jump leaves playback running.
        rig.window.player().play();

        const auto goTo = [&rig](const QString &text) {
            // The dialog of the last Go to goes once it is closed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::keyClick(&rig.window, Qt::Key_G, Qt::ControlModifier);
            auto *dialog = rig.window.findChild<Veltrane::GoToDialog *>();
            if (dialog == nullptr || !dialog->isVisible() ||
                dialog->windowTitle() != QStringLiteral("Go to")) {
                // QVERIFY returns from its function, which this lambda's tuple return type does
                // not allow, so failures here end the run with qFatal.
                qFatal("no Go to dialog");
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("place"))->setText(text);
            const QLabel *const said = dialog->findChild<QLabel *>(QStringLiteral("feedback"));
            const QString feedback = said->text();
            // What it says wraps, and the dialog grows to show every line of it.
            if (said->height() < said->heightForWidth(said->width())) {
                qFatal("the Go to dialog cuts what it says: %s", qPrintable(feedback));
            }
            const QString where = dialog->findChild<QLabel *>(QStringLiteral("where"))->text();
            dialog->accept();
            // Still visible after accept means the dialog refused the line and stayed open; it is
            // then rejected for the next call.
            const bool open = dialog->isVisible();
            if (open) {
                dialog->reject();
            }
            return std::make_tuple(where, feedback, open);
        };

        auto [where, feedback, open] = goTo(QStringLiteral("50%"));
        // 50% of 40 records gives record 20; where still reads record 1, shown before the jump.
        QCOMPARE(where, QStringLiteral("Record 1 of 40 \u00b7 0:00:00 of 0:09:45"));
        QCOMPARE(feedback, QStringLiteral("Record 20"));
        QVERIFY(!open);
        QCOMPARE(rig.window.player().shownRecord(), qint64(20));
        QVERIFY(rig.window.player().PlayLogTimer().isActive()); // playback goes on

        std::tie(where, feedback, open) = goTo(QStringLiteral("abc"));
        QVERIFY(open);
        QVERIFY2(feedback.contains(u"is no place in a log"), qPrintable(feedback));
        QCOMPARE(rig.window.player().shownRecord(), qint64(20));

        std::tie(where, feedback, open) = goTo(QStringLiteral("99"));
        QCOMPARE(where, QStringLiteral("Record 20 of 40 \u00b7 0:04:45 of 0:09:45"));
        // 99 lies past 40, so the jump lands on the last record and the feedback says so.
        QVERIFY2(feedback.contains(u"Past the last record, 40"), qPrintable(feedback));
        QCOMPARE(rig.window.player().shownRecord(), qint64(40));

        std::tie(where, feedback, open) = goTo(QStringLiteral("08:01"));
        // One minute in is record 5, index 4 at 60 seconds.
        QCOMPARE(rig.window.player().shownRecord(), qint64(5));
        QCOMPARE(rig.messages.take(), QStringList());

        QLabel *const dateTime = rig.window.Label1(DateTimeLabel);
        // A ToolTip help event at a point inside the date/time label asks it for its tooltip, as a
        // hover would.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), dateTime->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(dateTime, &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("Record 5 of 40 \u00b7 0:01:00 into the drive\n"
                                                  "Play \u00d71, one record every 225 ms\n"
                                                  "Not marked (M marks it)."));
    }

    void dropsOpenTheFirstLocalFile_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("opened"); // empty: refused

        // Each log is a three-record copy in the shared folder, so each URL names a real file.
        const QUrl a = QUrl::fromLocalFile(logNamed("a.log"));
        const QUrl upper = QUrl::fromLocalFile(logNamed("B.LOG"));
        const QUrl text = QUrl::fromLocalFile(logNamed("a.txt"));
        const QUrl web(QStringLiteral("https://example.com/drive.log"));
        QTest::newRow("a.log") << QList<QUrl>{a} << a.toLocalFile();
        QTest::newRow("B.LOG") << QList<QUrl>{upper} << upper.toLocalFile();
        // The extension is not checked: a dropped .txt is opened.
        QTest::newRow("a.txt: the user meant it") << QList<QUrl>{text} << text.toLocalFile();
        // Of two local files, only the first is opened.
        QTest::newRow("two files: the first") << QList<QUrl>{upper, a} << upper.toLocalFile();
        // URLs that are not local files are passed over for the next one.
        QTest::newRow("web address first, then a file") << QList<QUrl>{web, a} << a.toLocalFile();
        QTest::newRow("web address") << QList<QUrl>{web} << QString();
        QUrl localhost = a;
        localhost.setHost(QStringLiteral("localhost"));
        // A file URL whose host is localhost counts as local.
        QTest::newRow("file URL of localhost") << QList<QUrl>{localhost} << a.toLocalFile();
        QUrl otherHost = a;
        otherHost.setHost(QStringLiteral("tuner-pc"));
        // A file URL of another host is refused.
        QTest::newRow("file URL of another host") << QList<QUrl>{otherHost} << QString();
        // No URL at all, only text, is refused.
        QTest::newRow("no URL at all") << QList<QUrl>{} << QString();
    }

    void dropsOpenTheFirstLocalFile()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, opened);

        WindowRig rig;
        rig.show();
        bringToStart(rig);
        const Observed before = observe(rig);
        // The window's picture before the drop gives its size, to show the drop does not resize
        // the window.
        const QImage pictureBefore = rig.window.grab().toImage();
        QVERIFY(rig.window.acceptDrops());

        std::unique_ptr<QMimeData> data(urlsData(urls));
        if (urls.isEmpty()) {
            // Only text, so the data is not empty but names no file.
            data->setText(QStringLiteral("2026/11/14 08:12:03.000"));
        }
        const QPoint inside(100, 100);
        QDragEnterEvent enter(inside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&rig.window, &enter);
        // The drag is accepted on entering exactly when a local file is found; a refused drag
        // changes nothing seen.
        QCOMPARE(enter.isAccepted(), !opened.isEmpty());
        if (opened.isEmpty()) {
            QCOMPARE(observe(rig), before);
            return;
        }
        QDropEvent drop(inside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&rig.window, &drop);
        QVERIFY(drop.isAccepted());
        // Waited for: the log may open after the drop returns.
        QTRY_COMPARE(rig.window.player().LogPath(), opened);

        const LogPlayer &player = rig.window.player();
        QCOMPARE(player.DialogFileName(), opened);
        QCOMPARE(rig.control<QLineEdit>("Text1")->text(), opened);
        // Opening resets the view: the date/time caption reads "L1", LinePos stands at LineCount
        // and both timers are stopped, though the start ran fast backward.
        QCOMPARE(player.caption(DateTimeLabel), "L1");
        QCOMPARE(player.LinePos(), LineCount);
        QVERIFY(!player.PlayLogTimer().isActive() && !player.FastReverseTimer().isActive());
        QCOMPARE(rig.messages.take(), QStringList());
        // grab() is in device pixels, so its size is divided by the ratio: a 1600 by 1200 image at
        // ratio 2 gives 800 by 600.
        QCOMPARE(rig.window.size(), pictureBefore.size() / pictureBefore.devicePixelRatio());
    }
};

QTEST_MAIN(TestWindowInput)
#include "tst_windowinput.moc"
