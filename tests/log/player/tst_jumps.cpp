// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Jumps: to the last record, by 10, 100 and 1,000 records either way, and to a record by its
// number. A jump leaves the player as opening the log and stepping forward to the record would,
// playback going on; one that cannot move does what Read next or Read previous does there.
#include "log/file/LogRecord.h"
#include "log/player/LogPlayer.h"
#include "support/Fixtures.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedChooser.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Veltrane::LogPlayer;
using Veltrane::LogRecord::DateTimeLabel;
using Veltrane::LogRecord::LineCount;

namespace {

using Jump = std::function<void(LogPlayer &)>;

struct Rig {
    RecordingMessages messages;
    ScriptedChooser chooser;
    // Declared after messages because members are built in declaration order, so the recorder
    // exists when the player is constructed with it.
    LogPlayer player{messages};

    // With the chooser set, loadFile opens whatever path the test confirmed beforehand.
    Rig() { player.setLogFileChooser(&chooser); }

    // Record 1 only loads the log; record r adds r - 1 forward steps, so 11 means ten Read next
    // calls.
    void open(const QString &path, qint64 record)
    {
        chooser.confirm(path);
        player.loadFile();
        for (qint64 step = 1; step < record; ++step) {
            player.readNext();
        }
        // Messages from getting there are dropped, so a test sees only what its jump says;
        // stepping onto record 250 of records250 already reports the end.
        messages.take();
    }

    // Captions come in LabelOrder, the order a step fills them, so they line up with
    // expectedRecord.
    QStringList captions() const
    {
        QStringList shown;
        for (const int index : Veltrane::LogRecord::LabelOrder) {
            shown.append(player.caption(index));
        }
        return shown;
    }
};

// The captions of record `record` of a log of `lines` numbered lines, as a step forward shows it.
QStringList expectedRecord(int record, int lines)
{
    QStringList shown;
    QString last;
    // Record r covers lines LineCount * (r - 1) + 1 to LineCount * r; with LineCount 14, record 3
    // is L29 to L42.
    for (int line = LineCount * (record - 1) + 1; line <= LineCount * record; ++line) {
        // Lines past the end of the log repeat the last line that exists: record 3 of shortLast
        // shows L29 to L33, then L33 nine more times.
        if (line <= lines) {
            last = QStringLiteral("L%1").arg(line);
        }
        shown.append(last);
    }
    return shown;
}

} // namespace

// QTest columns and QFETCH need a registered metatype to hold the std::function.
Q_DECLARE_METATYPE(Jump)

class TestJumps final : public QObject {
    Q_OBJECT
private:
    // One directory serves every data row, so logOf writes each log only once.
    QTemporaryDir m_dir;

    QString logOf(int lines)
    {
        const QString path = m_dir.filePath(QStringLiteral("lines-%1.log").arg(lines));
        // Rows that share a line count reuse the file already written.
        if (!QFile::exists(path)) {
            writeFile(path, numberedLines(lines, "\n"));
        }
        return path;
    }

private Q_SLOTS:
    void jumpsLandWhereSteppingWould_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("playing"); // "", "play" or "fr": what runs before the jump
        QTest::addColumn<Jump>("jump");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("message"); // "", "end" or "beginning"

        // Each Jump calls one player command, so one test body can cover every jump.
        const Jump end = [](LogPlayer &player) { player.jumpToLastRecord(); };
        const auto by = [](qint64 records) {
            return Jump([records](LogPlayer &player) { player.jumpBy(records); });
        };
        const auto to = [](qint64 record) {
            return Jump([record](LogPlayer &player) { player.jumpTo(record); });
        };
        const int records250 = 250 * LineCount;
        const int shortLast = 2 * LineCount + 5; // two records and five lines of a third
        const auto row = [](const char *name, int lines, int from, const char *playing,
                            const Jump &jump, int to, const char *message) {
            QTest::newRow(name) << lines << from << QString::fromLatin1(playing) << jump << to
                                << QString::fromLatin1(message);
        };
        row("End from the first", records250, 1, "", end, 250, "");
        row("End on the last: as Read next", records250, 250, "play", end, 250, "end");
        row("Ctrl+Right", records250, 1, "", by(10), 11, "");
        row("Ctrl+Left", records250, 11, "", by(-10), 1, "");
        // From record 5, ten back would pass the start; it stops on record 1 with no message,
        // unlike the Page Up row below that starts on record 1.
        row("Ctrl+Left near the start: the first", records250, 5, "", by(-10), 1, "");
        row("Page Down near the end: the last", records250, 200, "", by(100), 250, "");
        // Already on the last record, so the jump cannot move and reports the end as Read next
        // does.
        row("Page Down on the last: as Read next", records250, 250, "", by(100), 250, "end");
        // Fast Reverse is running, so this also checks that a jump that cannot move stops it.
        row("Page Up on the first: as Read previous", records250, 1, "fr", by(-100), 1,
            "beginning");
        row("Ctrl+Page Down", records250, 1, "", by(1000), 250, "");
        row("Ctrl+Page Up", records250, 250, "", by(-1000), 1, "");
        row("Play goes on after a jump", records250, 1, "play", by(10), 11, "");
        row("Fast Reverse goes on after a jump", records250, 100, "fr", by(-10), 90, "");
        row("to a record", records250, 3, "", to(123), 123, "");
        // A number past the end lands on the last record, with no message.
        row("to a record past the end", records250, 3, "", to(9999), 250, "");
        row("to record 0", records250, 30, "", to(0), 1, "");
        row("End on a short final record", shortLast, 1, "", end, 3, "");
        // On a one-line log the first record is also the last, so End cannot move.
        row("End on a one-line log: as Read next", 1, 1, "", end, 1, "end");
    }

    void jumpsLandWhereSteppingWould()
    {
        QFETCH(int, lines);
        QFETCH(int, from);
        QFETCH(QString, playing);
        QFETCH(Jump, jump);
        QFETCH(int, to);
        QFETCH(QString, message);

        Rig rig;
        rig.open(logOf(lines), from);
        // Checks that the setup stands on record from before anything is measured.
        QCOMPARE(rig.player.shownRecord(), qint64(from));
        // Kept so the check below can show that a jump that moves leaves text15 as it was.
        const QString text15 = rig.player.text15();
        if (playing == u"play") {
            rig.player.play();
        } else if (playing == u"fr") {
            rig.player.fastReverse();
        }
        jump(rig.player);

        QCOMPARE(rig.captions(), expectedRecord(to, lines));
        // LinePos is always the whole record count times LineCount, even for the short third
        // record of shortLast.
        QCOMPARE(rig.player.LinePos(), qint64(to) * LineCount);
        const QStringList messages = rig.messages.take();
        if (message.isEmpty()) {
            QCOMPARE(messages, QStringList());
            // text14 shows the line count, as a forward step shows it.
            QCOMPARE(rig.player.text14(), QString::number(qint64(to) * LineCount));
            QCOMPARE(rig.player.text15(), text15);
            // Playback goes on from the record jumped to.
            QCOMPARE(rig.player.PlayLogTimer().isActive(), playing == u"play");
            QCOMPARE(rig.player.FastReverseTimer().isActive(), playing == u"fr");
        } else {
            // Exactly one message, naming the end or the beginning.
            QCOMPARE(messages, QStringList{message == u"end" ? LogPlayer::endOfLogMessage()
                                                             : LogPlayer::beginningOfLogMessage()});
            // A jump that cannot move stops both timers, as the step it acts like does.
            QVERIFY(!rig.player.PlayLogTimer().isActive());
            QVERIFY(!rig.player.FastReverseTimer().isActive());
        }

        // The log stands right after the record, as stepping forward to it leaves it.
        Rig walked;
        walked.open(logOf(lines), to);
        // One more step on each player shows where the read position in the file stands, which the
        // captions alone do not.
        rig.player.readNext();
        walked.player.readNext();
        QCOMPARE(rig.captions(), walked.captions());
        QCOMPARE(rig.player.LinePos(), walked.player.LinePos());
        QCOMPARE(rig.messages.take(), walked.messages.take());
    }

    // With no log chosen none of the three jumps may read, report or change the defaults.
    void jumpWithNoLogDoesNothing()
    {
        Rig rig;
        rig.player.jumpToLastRecord();
        rig.player.jumpBy(10);
        rig.player.jumpTo(5);
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(rig.player.LinePos(), qint64(0));
        QCOMPARE(rig.player.caption(DateTimeLabel), "Date / Time");
    }

    // A log still being written: End shows the record a step forward would show now.
    void endReachesWhatTheLoggerWroteSince()
    {
        const QString path = m_dir.filePath(QStringLiteral("growing.log"));
        QVERIFY(writeFile(path, numberedLines(3 * LineCount, "\n")));
        Rig rig;
        rig.open(path, 1);
        rig.player.jumpToLastRecord();
        QCOMPARE(rig.captions(), expectedRecord(3, 3 * LineCount));
        QVERIFY(writeFile(
            path,
            numberedLines(6 * LineCount + 3, "\n").mid(numberedLines(3 * LineCount, "\n").size()),
            QIODevice::Append));
        rig.player.jumpToLastRecord();
        // Six whole records and three lines make record 7 the last; its missing lines repeat its
        // third line.
        QCOMPARE(rig.captions(), expectedRecord(7, 6 * LineCount + 3));
        QCOMPARE(rig.messages.take(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestJumps)
#include "tst_jumps.moc"
