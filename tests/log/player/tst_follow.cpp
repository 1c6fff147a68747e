// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Following a log that a logger is still writing, driven by the tick handlers and by a watch
// that a test fires: each record is shown once it is whole, and the same as a fresh reading of
// the file shows it; a log that changes underneath is reported as a step reports it.
#include "log/file/LogRecord.h"
#include "log/file/LogWatch.h"
#include "log/player/LogPlayer.h"
#include "support/Fixtures.h"
#include "support/LogPlayerTestAccess.h"
#include "support/PlayerRig.h"

#include <QTemporaryDir>
#include <QTest>

using Veltrane::LogPlayer;
using Veltrane::LogRecord::FirstValueLabel;
using Veltrane::LogRecord::LineCount;

namespace {

// Stands in for the system's notification: the test says when the log was written.
class FiredWatch final : public Veltrane::LogWatch {
public:
    void watch(const QString &path) override { watched = path; }
    void stop() override { watched.clear(); }
    void fire() { Q_EMIT changed(); }

    QString watched;
};

// Record number's fourteen lines, each ended.
QByteArray record(int number)
{
    QByteArray lines = QStringLiteral("2026/11/14 08:00:%1.000\n")
                           .arg(number % 60, 2, 10, QLatin1Char('0'))
                           .toLatin1();
    for (int line = 2; line <= LineCount; ++line) {
        lines += QByteArray::number(number * 100 + line) + '\n';
    }
    return lines;
}

QByteArray records(int from, int to)
{
    QByteArray lines;
    for (int number = from; number <= to; ++number) {
        lines += record(number);
    }
    return lines;
}

struct Rig : PlayerRig {
    FiredWatch watch;

    Rig() { player.setLogWatch(&watch); }
    void load(const QString &path) { choose(path); }
    // Opens path, follows it and goes to its end (End), where the player waits.
    void followFromTheEnd(const QString &path)
    {
        choose(path);
        player.setFollowing(true);
        player.jumpToLastRecord();
    }
    // The first value line of the record shown: the record's number times 100, plus 2.
    QString shown() const { return player.caption(FirstValueLabel); }
};

// What opening the log as it now is and stepping to record shows there.
QString freshReading(const QString &path, qint64 record)
{
    Rig fresh;
    fresh.load(path);
    for (qint64 i = 1; i < record; ++i) {
        fresh.player.readNext();
    }
    return fresh.shown();
}

} // namespace

class TestFollow final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString logWith(const char *name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        return writeFile(path, content) ? path : QString();
    }

private Q_SLOTS:
    // Play at the end of a followed log waits, shows a record appended whole at once, and one
    // written in parts only once its last line has ended.
    void playShowsEachRecordOnceWhole_data()
    {
        QTest::addColumn<QList<QByteArray>>("parts"); // written one after the other, each fired
        const QByteArray next = record(4);
        QTest::newRow("appended whole") << QList<QByteArray>{next};
        QTest::newRow("in two halves") << QList<QByteArray>{next.left(40), next.mid(40)};
        QTest::newRow("the last line cut inside its end")
            << QList<QByteArray>{next.chopped(1), QByteArray("\n")};
        QTest::newRow("nothing, then the record") << QList<QByteArray>{QByteArray(), next};
    }

    void playShowsEachRecordOnceWhole()
    {
        QFETCH(QList<QByteArray>, parts);
        const QString path = logWith("follow.log", records(1, 3));
        Rig rig;
        rig.load(path);
        rig.player.setFollowing(true);
        rig.player.play();
        rig.player.onPlayLogTimerTick();
        rig.player.onPlayLogTimerTick();
        QCOMPARE(rig.shown(), QStringLiteral("302"));
        rig.player.onPlayLogTimerTick(); // the end: it waits, and says nothing
        QVERIFY(rig.player.waitingAtEnd());
        QVERIFY(!rig.player.PlayLogTimer().isActive());
        QCOMPARE(rig.watch.watched, path);
        QVERIFY(rig.player.playSettings().contains(u"waiting for the logger"));

        for (qsizetype part = 0; part < parts.size(); ++part) {
            QVERIFY(writeFile(path, parts[part], QIODevice::Append));
            rig.watch.fire();
            const bool last = part == parts.size() - 1;
            QCOMPARE(rig.shown(), last ? QStringLiteral("402") : QStringLiteral("302"));
            QCOMPARE(rig.player.waitingAtEnd(), !last);
        }
        QCOMPARE(rig.player.LinePos(), 4 * LineCount);
        QCOMPARE(rig.shown(), freshReading(path, 4));
        // Play goes on at its pace, and waits again at the new end.
        QVERIFY(rig.player.PlayLogTimer().isActive());
        rig.player.onPlayLogTimerTick();
        QVERIFY(rig.player.waitingAtEnd());
        const QStringList said = rig.messages.take();
        QVERIFY2(said.isEmpty(), qPrintable(said.join(u'|')));
    }

    // Following means waiting: a log the logger has not started (empty, not made yet, or its
    // first record still being written) shows no box and no torn record; its first record shows
    // once whole, and Play given before then plays from it.
    void aLogNotStartedYetIsWaitedFor_data()
    {
        QTest::addColumn<QString>("start"); // "empty", "missing" or "torn"
        QTest::addColumn<bool>("play");
        for (const char *start : {"empty", "missing", "torn"}) {
            QTest::addRow("%s, then End", start) << QString::fromLatin1(start) << false;
            QTest::addRow("%s, then Play", start) << QString::fromLatin1(start) << true;
        }
    }

    void aLogNotStartedYetIsWaitedFor()
    {
        QFETCH(QString, start);
        QFETCH(bool, play);
        const QString path = m_dir.filePath(
            start + (play ? QStringLiteral("-play.log") : QStringLiteral("-end.log")));
        QFile::remove(path);
        // Six lines and the first character of the seventh, as a logger leaves them mid-write.
        const QByteArray torn = record(1).left(record(1).indexOf("107") + 1);
        if (start != u"missing") {
            QVERIFY(writeFile(path, start == u"torn" ? torn : QByteArray()));
        }
        Rig rig;
        rig.player.setFollowing(true);
        rig.load(path);
        if (play) {
            rig.player.play();
            rig.player.onPlayLogTimerTick();
        }
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(rig.player.shownRecord(), qint64(0));
        QVERIFY(rig.player.waitingAtEnd());
        QCOMPARE(rig.watch.watched, path);

        const QByteArray first = record(1);
        QVERIFY(
            writeFile(path, start == u"torn" ? first.mid(torn.size()) : first, QIODevice::Append));
        rig.watch.fire();
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(rig.player.shownRecord(), qint64(1));
        QCOMPARE(rig.shown(), QStringLiteral("102"));
        QCOMPARE(rig.shown(), freshReading(path, 1));

        // The next record follows at once at the end, or at Play's pace.
        QVERIFY(writeFile(path, record(2), QIODevice::Append));
        if (play) {
            QVERIFY(rig.player.PlayLogTimer().isActive());
            rig.player.onPlayLogTimerTick();
        } else {
            rig.watch.fire();
        }
        QCOMPARE(rig.shown(), QStringLiteral("202"));
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // Not following, an empty log says so, as it always has.
    void anEmptyLogNotFollowedSaysSo()
    {
        const QString path = logWith("empty-unfollowed.log", QByteArray());
        Rig rig;
        rig.load(path);
        QCOMPARE(rig.messages.take().size(), 1);
        QVERIFY(!rig.player.waitingAtEnd());
    }

    // Fast Forward and End show the newest whole record at once, skipping those between.
    void fastForwardAndEndShowTheNewest()
    {
        const QString path = logWith("newest.log", records(1, 2) + record(3).left(30));
        Rig rig;
        rig.load(path);
        rig.player.setFollowing(true);
        rig.player.jumpToLastRecord();
        QCOMPARE(rig.shown(), QStringLiteral("202")); // not the record still being written
        QVERIFY(rig.player.waitingAtEnd());

        QVERIFY(writeFile(path, record(3).mid(30) + records(4, 6) + record(7).left(10),
                          QIODevice::Append));
        rig.watch.fire();
        QCOMPARE(rig.shown(), QStringLiteral("602"));
        QCOMPARE(rig.shown(), freshReading(path, 6));
        QVERIFY(rig.player.waitingAtEnd());

        rig.player.pause(); // leaves the end; Play does not start
        QVERIFY(!rig.player.waitingAtEnd());
        QVERIFY(!rig.player.PlayLogTimer().isActive());
        QVERIFY(rig.watch.watched.isEmpty());

        rig.player.fastForward();
        rig.player.onPlayLogTimerTick();
        QVERIFY(rig.player.waitingAtEnd());
        QVERIFY(writeFile(path, record(7).mid(10) + records(8, 9), QIODevice::Append));
        rig.watch.fire();
        QCOMPARE(rig.shown(), QStringLiteral("902"));
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // A log cut or replaced while the player waits is reported as a step reports it.
    void changesWhileWaitingAreReported_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("said");
        QTest::newRow("cut") << "cut"
                             << "has become shorter than the record shown";
        QTest::newRow("replaced") << "replaced"
                                  << "has been replaced by another file";
        // Checked on a worker, so that a long log's new records show at once: the change is
        // said when that check ends.
        QTest::newRow("written over, then appended") << "rewritten"
                                                     << "has been written over";
    }

    void changesWhileWaitingAreReported()
    {
        QFETCH(QString, change);
        QFETCH(QString, said);
        const QString path = logWith("changed.log", records(1, 3));
        Rig rig;
        rig.followFromTheEnd(path);
        QVERIFY(rig.player.waitingAtEnd());
        if (change == u"cut") {
            QVERIFY(QFile::resize(path, LineCount * 8));
        } else if (change == u"rewritten") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.write(record(9).left(20)) == 20); // in place: the same file, as long
            QVERIFY(file.seek(file.size()) && file.write(record(4)) > 0);
            file.close();
        } else {
            QVERIFY(replaceFile(path, records(1, 5)));
        }
        rig.watch.fire();
        Veltrane::LogPlayerTestAccess::finishLogChecks(rig.player);
        const QStringList messages = rig.messages.take();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.constFirst().contains(said), qPrintable(messages.constFirst()));
        QVERIFY(!rig.player.waitingAtEnd());
        QVERIFY(!rig.player.PlayLogTimer().isActive());
    }

    // Read previous, a jump back and another log each leave the end: a record written then is
    // not shown, and the watch is given up.
    void otherCommandsLeaveTheEnd_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Read previous") << "previous";
        QTest::newRow("a jump back") << "back";
        QTest::newRow("another log") << "open";
    }

    void otherCommandsLeaveTheEnd()
    {
        QFETCH(QString, command);
        const QString path = logWith("leave.log", records(1, 3));
        const QString other = logWith("other.log", records(11, 12));
        Rig rig;
        rig.followFromTheEnd(path);
        QVERIFY(rig.player.waitingAtEnd());
        if (command == u"previous") {
            rig.player.readPrevious();
        } else if (command == u"back") {
            rig.player.jumpBy(-2);
        } else {
            rig.load(other);
        }
        QVERIFY(!rig.player.waitingAtEnd());
        QVERIFY(rig.watch.watched.isEmpty());
        const QString shown = rig.shown();
        QVERIFY(writeFile(path, record(4), QIODevice::Append));
        rig.watch.fire();
        QCOMPARE(rig.shown(), shown);
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // Switched off at the end, the player is as it is without following: Read next says so.
    void switchedOffReadNextSaysTheEnd()
    {
        const QString path = logWith("off.log", records(1, 2));
        Rig rig;
        rig.load(path);
        rig.player.setFollowing(true);
        rig.player.play();
        rig.player.onPlayLogTimerTick();
        rig.player.onPlayLogTimerTick();
        QVERIFY(rig.player.waitingAtEnd());
        QCOMPARE(rig.messages.take(), QStringList());
        rig.player.setFollowing(false);
        QVERIFY(!rig.player.waitingAtEnd());
        rig.player.readNext();
        QCOMPARE(rig.messages.take(), QStringList{LogPlayer::endOfLogMessage()});

        // A record written now is not shown until asked for.
        QVERIFY(writeFile(path, record(3), QIODevice::Append));
        rig.watch.fire();
        QCOMPARE(rig.shown(), QStringLiteral("202"));
    }
};

QTEST_GUILESS_MAIN(TestFollow)
#include "tst_follow.moc"
