// SPDX-License-Identifier: MIT
// The summary of a reading over a span: extremes at their first record, a mean that keeps its
// digits over millions of readings, and lines that hold no number counted apart.
#include "log/ReadingStatistics.h"

#include <QTest>

using Veltrane::ReadingSummary;

class TestReadingStatistics final : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
