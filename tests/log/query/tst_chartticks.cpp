// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Round tick values for the axes of a chart: the value axes, rounded out to their ticks, and the
// time axis, on round times of the drive or of the day.
#include "log/query/ChartTicks.h"

#include <QTest>

using Veltrane::timeTicks;
using Veltrane::timeTickText;
using Veltrane::valueAxis;

// Each row is checked by the text of its ticks, in the form tickText gives for the axis step.
class TestChartTicks final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valueAxes_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("ticks");
        // At most pixels / 28 intervals fit, so 7 at 200 pixels. A step of 1000 covers 780 to 6420
        // in 7 intervals from 0 to 7000. At 400 pixels up to 14 fit, so a step of 500 gives 12
        // intervals from 500 to 6500.
        QTest::newRow("rpm") << 780.0 << 6420.0 << 200 << "0 1000 2000 3000 4000 5000 6000 7000";
        QTest::newRow("rpm, taller")
            << 780.0 << 6420.0 << 400
            << "500 1000 1500 2000 2500 3000 3500 4000 4500 5000 5500 6000 6500";
        QTest::newRow("a/f") << 118.0 << 163.0 << 120 << "100 120 140 160 180";
        QTest::newRow("volts") << 0.02 << 0.87 << 140 << "0.0 0.2 0.4 0.6 0.8 1.0";
        QTest::newRow("negative") << -12.5 << 3.0 << 100 << "-20 -10 0 10";
        // An axis of one value is widened by one step either side; at zero the axis runs from -1
        // to 1.
        QTest::newRow("one value") << 90.0 << 90.0 << 100 << "80 90 100";
        QTest::newRow("zero") << 0.0 << 0.0 << 100 << "-1 0 1";
        // At 10 pixels pixels / 28 is 0, but at least one interval is kept, so the axis is just 0
        // and 100.
        QTest::newRow("tiny strip") << 0.0 << 100.0 << 10 << "0 100";
        QTest::newRow("huge") << 0.0 << 3e38 << 100 << "0 1e+38 2e+38 3e+38";
        // With no values at all, the axis falls back to 0 to 1.
        QTest::newRow("nothing") << qQNaN() << qQNaN() << 100 << "0 1";
    }

    void valueAxes()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, pixels);
        QFETCH(QString, ticks);
        const Veltrane::ValueAxis axis = valueAxis(low, high, pixels);
        QStringList texts;
        for (const double tick : axis.ticks) {
            texts << Veltrane::tickText(tick, axis.step);
        }
        QCOMPARE(texts.join(QLatin1Char(' ')), ticks);
        // A NaN bound is checked as 0 for the low end and 1 for the high end, matching the axis
        // that row expects.
        QVERIFY(axis.low <= (std::isnan(low) ? 0 : low));
        QVERIFY(axis.high >= (std::isnan(high) ? 1 : high));
        QVERIFY(int(axis.ticks.size()) - 1 <= std::max(1, pixels / 28));
    }

    void timeAxes_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("ticks");
        // Times are in milliseconds. With no offset, ticks read as drive time h:mm:ss; with an
        // offset, they read as the time of day, hh:mm:ss.
        QTest::newRow("a drive") << 0LL << 3600000LL << 600 << 0LL
                                 << "0:00:00 0:10:00 0:20:00 0:30:00 0:40:00 0:50:00 1:00:00";
        QTest::newRow("of the day")
            << 0LL << 100000LL << 400 << (8 * 3600000LL + 12000) << "08:00:30 08:01:00 08:01:30";
        QTest::newRow("seconds") << 1200LL << 5000LL << 400 << 0LL
                                 << "0:00:02 0:00:03 0:00:04 0:00:05";
        // Steps under a second add tenths to the text.
        QTest::newRow("fractions") << 0LL << 900LL << 400 << 0LL << "0:00:00.0 0:00:00.5";
        QTest::newRow("past midnight")
            << 0LL << 7200000LL << 200 << (23 * 3600000LL) << "23:00:00 00:00:00 01:00:00";
    }

    void timeAxes()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, pixels);
        QFETCH(qint64, offset);
        QFETCH(QString, ticks);
        const Veltrane::TimeTicks axis = timeTicks(from, to, pixels, 90, offset);
        QStringList texts;
        for (const qint64 tick : axis.ticks) {
            // Each tick is a drive time; adding the offset gives the time of day that is shown.
            texts << timeTickText(tick + offset, axis.stepMs, offset != 0);
        }
        QCOMPARE(texts.join(QLatin1Char(' ')), ticks);
    }
};

QTEST_GUILESS_MAIN(TestChartTicks)
#include "tst_chartticks.moc"
