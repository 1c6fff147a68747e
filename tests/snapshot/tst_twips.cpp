// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "snapshot/Twips.h"

#include <QTest>

using namespace Veltrane::Twips;

class TestTwips final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundsHalfToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        // A tie goes to the even neighbour, so 0.5 gives 0 and 2.5 gives 2, while 1.5 gives 2.
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        // Values just off a half round to the nearest integer as usual.
        QTest::newRow("2.4999") << 2.4999 << qint64(2);
        QTest::newRow("2.5001") << 2.5001 << qint64(3);
        // Negative ties go to the even neighbour as well: -0.5 gives 0 and -1.5 gives -2.
        QTest::newRow("-0.5") << -0.5 << qint64(0);
        QTest::newRow("-1.5") << -1.5 << qint64(-2);
        QTest::newRow("-2.6") << -2.6 << qint64(-3);
    }

    void roundsHalfToEven()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        QCOMPARE(roundHalfToEven(value), rounded);
    }

    void twipsBecomePixels_data()
    {
        QTest::addColumn<qint64>("twips");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<qint64>("pixels");
        // Pixels are twips times dpi divided by 1440, the twips in an inch: 11355 × 96 / 1440 =
        // 757.
        QTest::newRow("window width at 96 dpi") << qint64(11355) << 96.0 << qint64(757);
        QTest::newRow("window height at 96 dpi") << qint64(5760) << 96.0 << qint64(384);
        // At 120 dpi, 11355 twips is 946.25 pixels, which rounds down to 946.
        QTest::newRow("window width at 120 dpi") << qint64(11355) << 120.0 << qint64(946);
        // At 144 dpi, 5 twips is exactly half a pixel, and the tie goes to the even 0.
        QTest::newRow("half a pixel rounds to even, down") << qint64(5) << 144.0 << qint64(0);
        // At 144 dpi, 15 twips is 1.5 pixels, and the tie goes to the even 2.
        QTest::newRow("a pixel and a half rounds to even, up") << qint64(15) << 144.0 << qint64(2);
    }

    void twipsBecomePixels()
    {
        QFETCH(qint64, twips);
        QFETCH(double, dpi);
        QFETCH(qint64, pixels);
        QCOMPARE(toPixels(twips, dpi), pixels);
    }

    void pixelsBecomeTwips()
    {
        // The reverse is pixels × 1440 / dpi: 757 × 1440 / 96 = 11355, and one pixel at 96 dpi is
        // 15 twips.
        QCOMPARE(fromPixels(757, 96), qint64(11355));
        QCOMPARE(fromPixels(1, 96), qint64(15));
    }
};

QTEST_GUILESS_MAIN(TestTwips)
#include "tst_twips.moc"
