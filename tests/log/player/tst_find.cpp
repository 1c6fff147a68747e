// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Find: a reading's line read as a number, and Find next and previous from the first, a middle
// and the last record, against a plain scan of the readings the test wrote itself.
#include "log/file/ReadingValue.h"
#include "log/player/LogPlayer.h"
#include "log/player/RecordFinder.h"
#include "log/query/FindCondition.h"
#include "support/Fixtures.h"
#include "support/PlayerRig.h"
#include "support/ScriptedProgressWait.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <optional>
#include <utility>

using Veltrane::FindCondition;
using Veltrane::LogPlayer;
using Veltrane::ReadingValues;
using Veltrane::SearchResult;

namespace {

constexpr int Records = 30;

// Reading i of record r, or none where the logger wrote no number: the RPM of every seventh.
std::optional<double> reading(int record, std::size_t i)
{
    if (i == 1 && record % 7 == 0) {
        return std::nullopt;
    }
    return double((record * int(i + 3) * 13) % 200) / 2.0;
}

QByteArray findLog()
{
    QByteArray content;
    for (int record = 1; record <= Records; ++record) {
        content += QByteArray("2026/11/14 08:00:") + QByteArray::number(record + 10) + ".000\r\n";
        for (std::size_t i = 0; i < std::size_t(Veltrane::LogRecord::ReadingCount); ++i) {
            const std::optional<double> value = reading(record, i);
            content += (value ? QByteArray::number(*value) : QByteArray("n/a")) + "\r\n";
        }
    }
    return content;
}

ReadingValues valuesOf(int record)
{
    ReadingValues values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = reading(record, i);
    }
    return values;
}

} // namespace

class TestFind final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void readsALineAsTheGaugesDo_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        const double most = std::numeric_limits<double>::max();
        QTest::newRow("decimal") << QByteArray("12.5") << true << 12.5;
        QTest::newRow("blanks and a sign") << QByteArray(" \t-3 ") << true << -3.0;
        QTest::newRow("plus") << QByteArray("+4") << true << 4.0;
        QTest::newRow("no whole part") << QByteArray(".5") << true << 0.5;
        QTest::newRow("no fraction") << QByteArray("5.") << true << 5.0;
        QTest::newRow("exponent") << QByteArray("1E+3") << true << 1000.0;
        QTest::newRow("beyond a double") << QByteArray("-1e400") << true << -most;
        QTest::newRow("below a double") << QByteArray("1e-400") << true << 0.0;
        QTest::newRow("below a double, without an exponent")
            << QByteArray("0." + QByteArray(400, '0') + "1") << true << 0.0;
        QTest::newRow("beyond a double, without an exponent")
            << QByteArray("9" + QByteArray(400, '0')) << true << most;
        QTest::newRow("comma") << QByteArray("1,5") << false << 0.0;
        QTest::newRow("empty") << QByteArray("") << false << 0.0;
        QTest::newRow("blanks") << QByteArray("  ") << false << 0.0;
        QTest::newRow("bare exponent") << QByteArray("1e") << false << 0.0;
        QTest::newRow("two signs") << QByteArray("--1") << false << 0.0;
        QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0.0;
        QTest::newRow("nan") << QByteArray("nan") << false << 0.0;
        QTest::newRow("inf") << QByteArray("inf") << false << 0.0;
        QTest::newRow("a point alone") << QByteArray(".") << false << 0.0;
    }

    void readsALineAsTheGaugesDo()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> read = Veltrane::readingValue(line);
        QCOMPARE(read.has_value(), isNumber);
        if (isNumber) {
            QCOMPARE(*read, value);
        }
    }

    void findsTheNearestRecordThatHolds_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("forward");
        for (const char *condition :
             {"RPM > 80", "Water between 50 and 60", "not RPM > 0", "A/F = 3", "Speed > 1000"}) {
            for (const int from : {1, 15, Records}) {
                for (const bool forward : {true, false}) {
                    QTest::addRow("%s from %d %s", condition, from, forward ? "next" : "previous")
                        << QString::fromUtf8(condition) << from << forward;
                }
            }
        }
    }

    void findsTheNearestRecordThatHolds()
    {
        QFETCH(QString, condition);
        QFETCH(int, from);
        QFETCH(bool, forward);
        const auto parsed = FindCondition::parse(condition);
        QVERIFY2(parsed, qPrintable(parsed.error()));
        std::optional<qint64> expected;
        for (int record = from + (forward ? 1 : -1); record >= 1 && record <= Records;
             record += forward ? 1 : -1) {
            if (parsed->matches(valuesOf(record))) {
                expected = record;
                break;
            }
        }

        const QString path = m_dir.filePath(QStringLiteral("find.log"));
        if (!QFile::exists(path)) {
            QVERIFY(writeFile(path, findLog()));
        }
        PlayerRig rig;
        rig.choose(path);
        rig.player.jumpTo(from);
        QCOMPARE(rig.player.shownRecord(), qint64(from));
        rig.messages.take();
        const bool found = Veltrane::RecordFinder(rig.player).findNext(*parsed, forward) ==
                           SearchResult::End::Found;
        QCOMPARE(found, expected.has_value());
        QCOMPARE(rig.player.shownRecord(), expected.value_or(from)); // nothing moves without a hit
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // The date/time lines that marks are checked against, read in one pass: records in order,
    // one twice, none before the first or past the last.
    void readsDateLinesOfRecordsInOnePass()
    {
        const QString path = m_dir.filePath(QStringLiteral("find.log"));
        if (!QFile::exists(path)) {
            QVERIFY(writeFile(path, findLog()));
        }
        PlayerRig rig;
        rig.choose(path);
        const auto line = [](int record) {
            return std::optional(QStringLiteral("2026/11/14 08:00:%1.000").arg(record + 10));
        };
        const std::vector<std::optional<QString>> lines =
            rig.player.shownLog().recordDateLines({0, 1, 2, 2, 17, Records, Records + 1});
        const std::vector<std::optional<QString>> wanted = {
            std::nullopt, line(1), line(2), line(2), line(17), line(Records), std::nullopt};
        QCOMPARE(lines, wanted);
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // A search that outlasts the quiet moment goes on with its progress shown, and can be
    // cancelled: then nothing moves and nothing is said, as for a search that was never made.
    void longSearchShowsProgressAndCanBeCancelled_data()
    {
        QTest::addColumn<int>("cancelAfterPolls");
        QTest::addColumn<bool>("forward");
        QTest::newRow("to the end, next") << -1 << true;
        QTest::newRow("to the start, previous") << -1 << false;
        QTest::newRow("cancelled, next") << 0 << true;
        QTest::newRow("cancelled, previous") << 0 << false;
    }

    void longSearchShowsProgressAndCanBeCancelled()
    {
        QFETCH(int, cancelAfterPolls);
        QFETCH(bool, forward);
        // Every reading 1, but Speed 9 in the first and the last record: the search crosses
        // the whole log.
        constexpr int LongRecords = 40000;
        const QString path = m_dir.filePath(QStringLiteral("long-find.log"));
        if (!QFile::exists(path)) {
            QByteArray content;
            for (int record = 1; record <= LongRecords; ++record) {
                content += "2026/11/14 08:00:00.000\r\n";
                const bool edge = record == 1 || record == LongRecords;
                content += edge ? "9\r\n" : "1\r\n";
                for (int i = 1; i < Veltrane::LogRecord::ReadingCount; ++i) {
                    content += "1\r\n";
                }
            }
            QVERIFY(writeFile(path, content));
        }
        PlayerRig rig;
        ScriptedProgressWait wait;
        wait.cancelAfterPolls = cancelAfterPolls;
        rig.choose(path);
        const qint64 from = forward ? 1 : LongRecords;
        rig.player.jumpTo(from);
        rig.player.setProgressWait(&wait, 0);
        rig.messages.take();
        const auto condition = FindCondition::parse(QStringLiteral("Speed = 9"));
        Veltrane::RecordFinder finder(rig.player);
        // While the search waits, the window answers its events: playback's ticks are held, and
        // a search started meanwhile (F3 pressed again) stops at once instead of nesting.
        bool playbackHeld = false;
        bool searchedAgain = false;
        std::optional<SearchResult::End> nested;
        wait.beforeFirstPoll = [&] {
            if (std::exchange(searchedAgain, true)) {
                return;
            }
            playbackHeld = rig.player.PlayLogTimer().signalsBlocked() &&
                           rig.player.FastReverseTimer().signalsBlocked();
            nested = finder.findNext(*condition, forward);
        };
        const SearchResult::End end = finder.findNext(*condition, forward);
        const bool cancelled = cancelAfterPolls >= 0;
        if (!cancelled) { // a wait cancelled before its first poll never asks the window
            QVERIFY(playbackHeld);
            QCOMPARE(nested, std::optional(SearchResult::End::Stopped));
        }

        // The jump to what was found may wait for the indexer too, on a busy machine.
        QVERIFY(!wait.allShown.isEmpty());
        QCOMPARE(wait.allShown.front(), QStringLiteral("Searching long-find.log"));
        QCOMPARE(wait.allShown.count(QStringLiteral("Searching long-find.log")), 1);
        QVERIFY(!wait.percentWrong);
        QCOMPARE(end, cancelled ? SearchResult::End::Stopped : SearchResult::End::Found);
        QCOMPARE(rig.player.shownRecord(), cancelled ? from : LongRecords + 1 - from);
        QCOMPARE(rig.messages.take(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFind)
#include "tst_find.moc"
