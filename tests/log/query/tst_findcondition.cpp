// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The conditions Find reads: which of a few records each one holds for, and for text it cannot
// read, the reason and the place it gives.
#include "log/query/FindCondition.h"
#include "log/query/RecordFilter.h"
#include "support/LoggerChannelsFixture.h"

#include <QTemporaryDir>
#include <QTest>

using Veltrane::FindCondition;
using Veltrane::ReadingValues;

namespace {

// Speed, RPM, TPS, MAF, O2(L), O2(R), INJ, Timing, IACV, Water, Fuel, Battery, A/F.
ReadingValues readings(std::initializer_list<double> values)
{
    ReadingValues record;
    std::size_t i = 0;
    for (const double value : values) {
        record[i++] = value;
    }
    return record;
}

const std::vector<ReadingValues> &records()
{
    static const std::vector<ReadingValues> all = {
        readings({0, 800, 0.5, 1.1, 0.45, 0.45, 1.6, 15, 38, 90, 18, 13.6, 14.7}),
        readings({80, 6500, 1.5, 4.2, 0.8, 0.8, 4.1, 30, 22, 105, 18, 14.1, 10.5}),
        readings({120, 7000, 4, 4.9, 0.1, 0.1, 4.9, 42, 22, 121, 17, 14.2, 17}),
        ReadingValues{}, // no line is a number
    };
    return all;
}

// A log of 20 records and the channels of LoggerChannelsFixture beside it: record r holds
// logger RPM 799 + r, CLT (r - 341) / 10, MAP 94.5 + r but none where r % 7 == 4, and a lambda
// target of 0.84 + r / 100.
struct LogWithChannels {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("drive.log"));
    static constexpr int Records = 20;

    bool write()
    {
        const QByteArray log("2026/11/14 08:12:03.000\r\n");
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(log) == log.size() &&
               Veltrane::Testing::writeChannels(Veltrane::ChannelsFile::pathBeside(path), Records,
                                                log);
    }
};

} // namespace

class TestFindCondition final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsConditions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("matching"); // records from 1
        QTest::addColumn<QString>("error");       // empty when it reads
        const auto holds = [](const char *text, const QList<int> &matching) {
            QTest::newRow(text) << QString::fromUtf8(text) << matching << QString();
        };
        const auto refused = [](const char *text, const char *error) {
            QTest::newRow(text) << QString::fromUtf8(text) << QList<int>{}
                                << QString::fromUtf8(error);
        };
        holds("RPM > 6000 and TPS < 2", {2});
        holds("A/F < 11 or A/F > 16", {2, 3});
        holds("Water between 100 and 120", {2});
        holds("Water between 100 and 120 and RPM > 7000", {});
        holds("rpm>=7000", {3});
        holds("o2(l) = 0.45", {1});
        holds("A/F != 14.7", {2, 3});
        holds("not (RPM > 6000)", {1, 4});
        holds("not RPM > 6000 or Speed = 120", {1, 3, 4});
        holds("(RPM > 6000 or Water < 95) and not A/F > 16", {1, 2});
        holds("Battery <= 13.6 or Battery >= 14.2", {1, 3});
        holds("Timing < 1e2 and Timing > -.5", {1, 2, 3});
        holds("Speed = 0 or not Speed = 0", {1, 2, 3, 4});
        refused("RMP > 5", "unknown reading 'RMP' at 1");
        refused("RPM > 5 and Sped < 2", "unknown reading 'Sped' at 13");
        refused("RPM >", "a number is missing at the end");
        refused("RPM > fast", "expected a number at 7");
        refused("RPM 5", "expected <, <=, >, >=, =, != or 'between' at 5");
        refused("RPM", "a comparison is missing after 'RPM' at the end");
        refused("(RPM > 5", "no ')' for the '(' at 1");
        refused("RPM > 5 TPS < 2", "unexpected 'TPS' at 9");
        refused("RPM > 5)", "unexpected ')' at 8");
        refused("Water between 100 120", "'and' is missing at 19");
        refused("RPM > 5 and", "a reading is missing at the end");
        refused("   ", "The condition is empty.");
        refused("RPMS > 5", "unknown reading 'RPMS' at 1");
        // The user's own '%1' is quoted as typed, not taken for a place to fill.
        refused("%1 > 25", "unknown reading '%1' at 1");
        refused("RPM > 5 %2", "unexpected '%2' at 9");
    }

    void readsConditions()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, matching);
        QFETCH(QString, error);
        const auto condition = FindCondition::parse(text);
        if (!error.isEmpty()) {
            QVERIFY(!condition);
            QCOMPARE(condition.error(), error);
            return;
        }
        QVERIFY2(condition, qPrintable(condition.error()));
        QList<int> seen;
        for (std::size_t i = 0; i < records().size(); ++i) {
            if (condition->matches(records()[i])) {
                seen.append(int(i) + 1);
            }
        }
        QCOMPARE(seen, matching);
    }

    // The logger's channels are named bare where a name is one word, in brackets else, in any
    // letter case; a reading's name is the reading's. What names no channel is said with its
    // place.
    void readsConditionsOnLoggerChannels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("matching");
        QTest::addColumn<QString>("error");
        QTest::newRow("in brackets, none where it holds none")
            << "[MAP (kpa)] > 110" << QList<int>{16, 17, 19, 20} << "";
        QTest::newRow("what holds no value is no number")
            << "not [map (KPA)] > 0" << QList<int>{4, 11, 18} << "";
        QTest::newRow("with a reading")
            << "[Lambda Target] < 0.88 and RPM > 100" << QList<int>{1, 2, 3} << "";
        QTest::newRow("the logger's of a reading's name")
            << "[logger:RPM] between 810 and 812" << QList<int>{11, 12, 13} << "";
        QTest::newRow("one word, bare") << "clt < -33.45" << QList<int>{1, 2, 3, 4, 5, 6} << "";
        QTest::newRow("unknown in brackets")
            << "[Boost] > 1" << QList<int>{} << "unknown channel '[Boost]' at 1";
        QTest::newRow("a bracket left open")
            << "RPM > 1 or [MAP > 1" << QList<int>{} << "no ']' for the '[' at 12";
        QTest::newRow("unknown, bare")
            << "RPM > 1 and Knock > 2" << QList<int>{} << "unknown channel 'Knock' at 13";
    }

    void readsConditionsOnLoggerChannels()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, matching);
        QFETCH(QString, error);
        LogWithChannels log;
        QVERIFY(log.write());
        const Veltrane::LogChannels channels = Veltrane::LogChannels::of(log.path);
        QVERIFY2(channels.note().isEmpty(), qPrintable(channels.note()));
        const auto condition = FindCondition::parse(text, channels);
        if (!error.isEmpty()) {
            QVERIFY(!condition);
            QCOMPARE(condition.error(), error);
            return;
        }
        QVERIFY2(condition, qPrintable(condition.error()));
        // The log's readings: only RPM, at 1000.
        ReadingValues readings;
        readings[1] = 1000;
        QList<int> seen;
        for (int record = 1; record <= LogWithChannels::Records; ++record) {
            if (condition->matches(readings, record)) {
                seen.append(record);
            }
        }
        QCOMPARE(seen, matching);
        QVERIFY(condition->channelError().isEmpty());
        // Without the channels, a name of one of them is no name.
        QVERIFY(!FindCondition::parse(text));
    }

    // The transient rule measures a logger channel's change in its own unit: logger RPM steps
    // by 1 from one record to the next.
    void aTransientRuleMeasuresALoggerChannel_data()
    {
        QTest::addColumn<double>("maxChange");
        QTest::addColumn<int>("kept");
        QTest::newRow("each step is sudden") << 0.5 << 1;
        QTest::newRow("no step is") << 1.5 << 20;
    }

    void aTransientRuleMeasuresALoggerChannel()
    {
        QFETCH(double, maxChange);
        QFETCH(int, kept);
        LogWithChannels log;
        QVERIFY(log.write());
        const Veltrane::LogChannels channels = Veltrane::LogChannels::of(log.path);
        Veltrane::RecordFilter filter(
            std::nullopt,
            Veltrane::TransientRule{Veltrane::LogChannels::FirstLoggerChannel, maxChange, 0},
            channels);
        int seen = 0;
        for (int record = 1; record <= LogWithChannels::Records; ++record) {
            seen += filter.keep(ReadingValues{}, record) ? 1 : 0;
        }
        QCOMPARE(seen, kept);
    }
};

QTEST_APPLESS_MAIN(TestFindCondition)
#include "tst_findcondition.moc"
