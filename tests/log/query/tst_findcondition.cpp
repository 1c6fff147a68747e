// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The conditions Find reads: which of a few records each one holds for, and for text it cannot
// read, the reason and the place it gives.
#include "log/query/FindCondition.h"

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
};

QTEST_APPLESS_MAIN(TestFindCondition)
#include "tst_findcondition.moc"
