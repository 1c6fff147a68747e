// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Play's pace and the log's own timing: the interval Play's timer gets from each pace, kept over
// Pause and another log, never given to Fast Forward or Fast Reverse; and with logged timing,
// the wait before each record as its logged times say, within bounds.
#include "log/file/LogRecord.h"
#include "log/player/LogPlayer.h"
#include "log/player/PlayPace.h"
#include "support/Fixtures.h"
#include "support/PlayerRig.h"

#include <QTemporaryDir>
#include <QTest>

using Veltrane::LogPlayer;
using Veltrane::PlayPace;
using Veltrane::LogRecord::LineCount;

namespace {

// A log whose records have the given date/time lines.
QByteArray logWithTimes(const QStringList &times)
{
    QByteArray content;
    for (const QString &time : times) {
        content += time.toLatin1() + '\n';
        for (int line = 2; line <= LineCount; ++line) {
            content += "1.0\n";
        }
    }
    return content;
}

// Logged timing reads the whole log's times: they are counted before a test goes on.
struct Rig : PlayerRig {
    void load(const QString &path)
    {
        choose(path);
        player.shownLog().waitForCounting();
    }
};

} // namespace

class TestPace final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Each press moves one pace, and stops at either end.
    void keysStepThroughThePaces_data()
    {
        QTest::addColumn<QString>("presses"); // '+' faster, '-' slower, from ×1
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("factor");
        QTest::newRow("x1") << "" << 225 << "\u00d71";
        QTest::newRow("x2") << "+" << 113 << "\u00d72";
        QTest::newRow("x4") << "++" << 56 << "\u00d74";
        QTest::newRow("x8") << "+++" << 28 << "\u00d78";
        QTest::newRow("x8 and no further") << "+++++" << 28 << "\u00d78";
        QTest::newRow("x1/2") << "-" << 450 << "\u00d71/2";
        QTest::newRow("x1/4") << "--" << 900 << "\u00d71/4";
        QTest::newRow("x1/8") << "---" << 1800 << "\u00d71/8";
        QTest::newRow("x1/8 and no further, then up") << "-----+" << 900 << "\u00d71/4";
    }

    void keysStepThroughThePaces()
    {
        QFETCH(QString, presses);
        QFETCH(int, interval);
        QFETCH(QString, factor);
        Rig rig;
        rig.load(fixture("five-records.log"));
        rig.player.play();
        for (const QChar press : presses) {
            press == u'+' ? rig.player.playFaster() : rig.player.playSlower();
        }
        QCOMPARE(rig.player.pace().factorText(), factor);
        // While Play runs the new pace applies at once, to the next record.
        QVERIFY(rig.player.PlayLogTimer().isActive());
        QCOMPARE(rig.player.PlayLogTimer().interval(), interval);

        // Pause keeps it, and resumes at it.
        rig.player.pause();
        QVERIFY(!rig.player.PlayLogTimer().isActive());
        rig.player.pause();
        QVERIFY(rig.player.PlayLogTimer().isActive());
        QCOMPARE(rig.player.PlayLogTimer().interval(), interval);

        // Fast Forward and Fast Reverse keep their own; Play takes the pace up again.
        rig.player.fastForward();
        QCOMPARE(rig.player.PlayLogTimer().interval(), LogPlayer::FastInterval);
        const int chosen = rig.player.pace().index();
        rig.player.setPace(chosen == 0 ? 1 : 0);
        QCOMPARE(rig.player.PlayLogTimer().interval(), LogPlayer::FastInterval);
        rig.player.setPace(chosen);
        rig.player.fastReverse();
        QCOMPARE(rig.player.FastReverseTimer().interval(), LogPlayer::FastInterval);
        rig.player.play();
        QCOMPARE(rig.player.PlayLogTimer().interval(), interval);

        // Another log keeps it.
        rig.load(fixture("three-records.log"));
        rig.player.play();
        QCOMPARE(rig.player.PlayLogTimer().interval(), interval);
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // P plays when nothing runs, and pauses what runs.
    void playOrPause()
    {
        Rig rig;
        rig.load(fixture("five-records.log"));
        rig.player.playOrPause();
        QVERIFY(rig.player.PlayLogTimer().isActive());
        QCOMPARE(rig.player.PlayLogTimer().interval(), PlayPace::FixedIntervalMs);
        rig.player.playOrPause();
        QVERIFY(!rig.player.PlayLogTimer().isActive());
        rig.player.fastReverse();
        rig.player.playOrPause();
        QVERIFY(!rig.player.FastReverseTimer().isActive());
        QVERIFY(!rig.player.PlayLogTimer().isActive());
    }

    // With logged timing each record waits its logged step divided by the pace, between 10 ms
    // and 5 s; a step that cannot be told from the times waits the fixed interval.
    void loggedTimingWaitsAsTheLogSays_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("faster");       // presses of +; negative for -
        QTest::addColumn<QList<int>>("waits"); // the interval after each record from the first
        QTest::newRow("regular steps")
            << QStringList{"08:00:00.000", "08:00:00.500", "08:00:01.000", "08:00:02.000"} << 0
            << QList<int>{500, 500, 1000};
        QTest::newRow("at x2") << QStringList{"08:00:00.000", "08:00:00.500", "08:00:01.500"} << 1
                               << QList<int>{250, 500};
        QTest::newRow("at x1/2") << QStringList{"08:00:00.000", "08:00:00.500", "08:00:01.500"}
                                 << -1 << QList<int>{1000, 2000};
        QTest::newRow("a logger that paused for an hour, and a burst")
            << QStringList{"08:00:00.000", "09:00:00.000", "09:00:00.001", "09:00:00.002"} << 0
            << QList<int>{5000, 10, 10};
        QTest::newRow("times that go backwards: the fixed interval")
            << QStringList{"2026/11/14 08:00:10.000", "2026/11/14 08:00:05.000",
                           "2026/11/14 08:00:06.000"}
            << 0 << QList<int>{225, 1000};
        QTest::newRow("a line that does not read: the fixed interval, at the pace")
            << QStringList{"08:00:00.000", "garbled", "08:00:01.000"} << 1 << QList<int>{113, 388};
        QTest::newRow("the last record: nothing after it")
            << QStringList{"08:00:00.000", "08:00:00.300"} << 0 << QList<int>{300, 225};
    }

    void loggedTimingWaitsAsTheLogSays()
    {
        QFETCH(QStringList, times);
        QFETCH(int, faster);
        QFETCH(QList<int>, waits);
        const QString path =
            m_dir.filePath(QString::fromUtf8(QTest::currentDataTag()).replace(u'/', u'-') +
                           QStringLiteral(".log"));
        QVERIFY(writeFile(path, logWithTimes(times)));
        Rig rig;
        rig.load(path);
        for (int i = 0; i < std::abs(faster); ++i) {
            faster > 0 ? rig.player.playFaster() : rig.player.playSlower();
        }
        rig.player.toggleLoggedTiming();
        QVERIFY(rig.player.pace().loggedTiming());
        rig.player.play();
        QList<int> seen{rig.player.PlayLogTimer().interval()};
        while (seen.size() < waits.size()) {
            rig.player.onPlayLogTimerTick();
            seen.append(rig.player.PlayLogTimer().interval());
        }
        QCOMPARE(seen, waits);

        // Off again: the fixed interval at the pace.
        rig.player.toggleLoggedTiming();
        QCOMPARE(rig.player.PlayLogTimer().interval(), rig.player.pace().fixedIntervalMs());
    }

    void factorsAsTheCommandLineWritesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index"); // -1: not one of the seven
        QTest::newRow("1/8") << "1/8" << 0;
        QTest::newRow("0.25") << "0.25" << 1;
        QTest::newRow("x1/2") << "x1/2" << 2;
        QTest::newRow("1") << "1" << 3;
        QTest::newRow("times sign") << "\u00d72" << 4;
        QTest::newRow("X4") << "X4" << 5;
        QTest::newRow(" 8 ") << " 8 " << 6;
        QTest::newRow("3") << "3" << -1;
        QTest::newRow("16") << "16" << -1;
        QTest::newRow("1/0") << "1/0" << -1;
        QTest::newRow("fast") << "fast" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void factorsAsTheCommandLineWritesThem()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(PlayPace::readFactor(text).value_or(-1), index);
    }
};

QTEST_GUILESS_MAIN(TestPace)
#include "tst_pace.moc"
