// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The summary of a reading over a span: extremes at their first record, a mean that keeps its
// digits over millions of readings, and lines that hold no number counted apart.
#include "log/player/LogPlayer.h"
#include "log/query/ReadingStatistics.h"
#include "log/query/RecordScan.h"
#include "log/query/StatisticsPass.h"
#include "support/Fixtures.h"
#include "support/PlayerRig.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

using Veltrane::ReadingStatistics;
using Veltrane::ReadingSummary;
using Veltrane::StatisticsPass;
using Veltrane::LogRecord::LineCount;
using Veltrane::LogRecord::ReadingCount;

namespace {

// Reading i of record r: no number on every fifth record's third reading and on record 7's
// first; the others spread and repeated, so that extremes occur more than once.
std::optional<double> reading(int record, int i)
{
    if ((i == 2 && record % 5 == 0) || (i == 0 && record == 7)) {
        return std::nullopt;
    }
    return double((record * (i + 7) * 37) % 101) / 4.0 - 5.0;
}

// records whole records, then shortLines lines of one more.
QByteArray statisticsLog(int records, int shortLines)
{
    QByteArray content;
    for (int record = 1; record <= records + (shortLines > 0 ? 1 : 0); ++record) {
        const int lines = record <= records ? LineCount : shortLines;
        for (int line = 0; line < lines; ++line) {
            if (line == 0) {
                content += "2026/11/14 08:00:00.000\n";
                continue;
            }
            const std::optional<double> value = reading(record, line - 1);
            content += (value ? QByteArray::number(*value) : QByteArray(" -- ")) + '\n';
        }
    }
    return content;
}

// What the statistics of such a log are, summed the plain way.
ReadingStatistics expectedStatistics(int records, int shortLines)
{
    ReadingStatistics statistics;
    for (int record = 1; record <= records + (shortLines > 0 ? 1 : 0); ++record) {
        const int lines = record <= records ? ReadingCount : std::max(shortLines - 1, 0);
        Veltrane::ReadingValues values;
        for (int i = 0; i < ReadingCount; ++i) {
            values[std::size_t(i)] = reading(record, i);
        }
        statistics.add(record, values, lines);
    }
    return statistics;
}

} // namespace

class TestReadingStatistics final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    // A pass over a log read in pieces, by one thread or two, gives what a plain sum of the
    // readings the test wrote gives: lines that hold no number, a short final record whose
    // missing lines are no lines, a single record, an empty log.
    void aPassSumsTheLogAsWritten_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("shortLines");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("worker");
        QTest::newRow("non-numbers, one piece") << 300 << 0 << 1 << false;
        QTest::newRow("non-numbers, seven pieces, two threads") << 300 << 0 << 7 << true;
        QTest::newRow("a short final record") << 40 << 5 << 1 << false;
        QTest::newRow("a short final record, two threads") << 40 << 5 << 3 << true;
        QTest::newRow("a date/time line alone at the end") << 40 << 1 << 2 << true;
        QTest::newRow("a single record") << 1 << 0 << 1 << false;
        QTest::newRow("an empty log") << 0 << 0 << 1 << false;
    }

    void aPassSumsTheLogAsWritten()
    {
        QFETCH(int, records);
        QFETCH(int, shortLines);
        QFETCH(int, pieces);
        QFETCH(bool, worker);
        const QString path = m_dir.filePath(QStringLiteral("statistics.log"));
        QVERIFY(writeFile(path, statisticsLog(records, shortLines)));
        PlayerRig rig;
        rig.choose(path);
        rig.messages.take();
        const qint64 all = records + (shortLines > 0 ? 1 : 0);
        std::vector<Veltrane::ScanStart> scans;
        for (int piece = 0; piece < pieces; ++piece) {
            const qint64 to = piece + 1 < pieces ? 1 + all * (piece + 1) / pieces
                                                 : std::numeric_limits<qint64>::max();
            const auto start = rig.player.shownLog().scanStart(1 + all * piece / pieces, to);
            QVERIFY(start.has_value());
            scans.push_back(*start);
        }
        StatisticsPass pass(std::move(scans), worker);
        while (!pass.step(5)) {
            QVERIFY(pass.percent() >= 0 && pass.percent() <= 99);
        }
        QCOMPARE(pass.errorString(), QString());
        const ReadingStatistics expected = expectedStatistics(records, shortLines);
        QCOMPARE(pass.statistics().records(), expected.records());
        for (std::size_t i = 0; i < std::size_t(ReadingCount); ++i) {
            const ReadingSummary &got = pass.statistics().readings()[i];
            const ReadingSummary &want = expected.readings()[i];
            const QByteArray where = "reading " + QByteArray::number(qulonglong(i));
            QVERIFY2(got.numbers == want.numbers && got.notNumbers == want.notNumbers,
                     where.constData());
            QVERIFY2(got.minimum == want.minimum && got.minimumRecord == want.minimumRecord,
                     where.constData());
            QVERIFY2(got.maximum == want.maximum && got.maximumRecord == want.maximumRecord,
                     where.constData());
            QCOMPARE(got.mean().has_value(), want.mean().has_value());
            if (want.mean()) {
                QVERIFY2(std::abs(*got.mean() - *want.mean()) <=
                             1e-12 * (1 + std::abs(*want.mean())),
                         where.constData());
            }
        }
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // A pass dropped halfway, as when its dialog closes, stops its worker and ends.
    void aPassDroppedHalfwayStops()
    {
        const QString path = m_dir.filePath(QStringLiteral("long-statistics.log"));
        QVERIFY(writeFile(path, statisticsLog(20000, 0)));
        PlayerRig rig;
        rig.choose(path);
        std::vector<Veltrane::ScanStart> scans;
        for (int piece = 0; piece < 4; ++piece) {
            scans.push_back(
                *rig.player.shownLog().scanStart(1 + 5000 * piece, 1 + 5000 * (piece + 1)));
        }
        auto pass = std::make_unique<StatisticsPass>(std::move(scans), true);
        pass->step(0);
        pass.reset();
        QCOMPARE(rig.messages.take(), QStringList());
    }

    void summarisesAReading()
    {
        ReadingSummary summary;
        const std::optional<double> values[] = {5, std::nullopt, 2, 9, 2, 9, std::nullopt, 4};
        qint64 record = 0;
        for (const std::optional<double> value : values) {
            summary.add(++record, value);
        }
        QCOMPARE(summary.numbers, qint64(6));
        QCOMPARE(summary.notNumbers, qint64(2));
        QCOMPARE(summary.minimum, 2.0);
        QCOMPARE(summary.minimumRecord, qint64(3)); // the first of the two
        QCOMPARE(summary.maximum, 9.0);
        QCOMPARE(summary.maximumRecord, qint64(4));
        QCOMPARE(summary.mean(), std::optional<double>(31.0 / 6));
    }

    void noNumberNoMean()
    {
        ReadingSummary summary;
        summary.add(1, std::nullopt);
        QCOMPARE(summary.mean(), std::optional<double>());
        QCOMPARE(summary.notNumbers, qint64(1));
    }

    // Lines past the range of a number are read as the largest double: their sum must not
    // overflow, so the mean of finite readings stays finite, split into pieces or not.
    void theMeanOfTheLargestNumbersStaysFinite()
    {
        constexpr double Largest = std::numeric_limits<double>::max();
        ReadingSummary whole;
        ReadingSummary first;
        ReadingSummary second;
        const double values[] = {Largest, Largest, -Largest, Largest, 1.0};
        for (int i = 0; i < 5; ++i) {
            whole.add(i + 1, values[i]);
            (i < 3 ? first : second).add(i + 1, values[i]);
        }
        first.takeIn(second);
        for (const ReadingSummary *summary : {&whole, &first}) {
            QVERIFY(summary->mean() && std::isfinite(*summary->mean()));
            QVERIFY2(std::abs(*summary->mean() - 2 * (Largest / 5)) <= 1e-12 * Largest,
                     qPrintable(QString::number(*summary->mean(), 'g', 17)));
        }
    }

    // A battery voltage logged ten million times: a plain sum drifts in the tenth digit, the
    // compensated one does not.
    void theMeanOfMillionsKeepsItsDigits()
    {
        ReadingSummary summary;
        summary.add(1, 1e8); // a large first value makes the drift of a plain sum show at once
        for (qint64 record = 2; record <= 10'000'000; ++record) {
            summary.add(record, 13.7);
        }
        const double exact = (1e8 + 13.7 * 9'999'999) / 10'000'000;
        QVERIFY2(std::abs(*summary.mean() - exact) < 1e-13 * exact,
                 qPrintable(QString::number(*summary.mean(), 'g', 17)));
    }
};

QTEST_GUILESS_MAIN(TestReadingStatistics)
#include "tst_readingstatistics.moc"
