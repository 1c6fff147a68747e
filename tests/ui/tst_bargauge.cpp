// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/BarGauge.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using Veltrane::BarGauge;

namespace {

// The gauge as it draws itself, 16 x 118 pixels like the window's.
QImage drawn(const BarGauge &gauge)
{
    // The whole image is passed as the drawing rectangle, so the gauge covers columns 0 to 15 and
    // rows 0 to 117, and any frame it draws lies on those outer pixels.
    QImage image(16, 118, QImage::Format_RGB32);
    QPainter painter(&image);
    gauge.draw(painter, image.rect());
    return image;
}

bool isBlue(QRgb pixel)
{
    // Only an exact match counts. The default bar colour and the blue set in some tests must
    // therefore land on column 8 as pure blue, with no blending.
    return pixel == qRgb(0, 0, 255);
}

} // namespace

class TestBarGauge final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void barGrowsUpFromTheBottom_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("filledRows"); // of the 116 inside the frame
        QTest::newRow("empty") << 0 << 100 << 0;
        // The 116 rows inside a one-pixel frame give 50 / 100 * 116 = 58 filled rows.
        QTest::newRow("half") << 50 << 100 << 58;
        // A value equal to the maximum fills all 116 inner rows, whatever the maximum is.
        QTest::newRow("full") << 160 << 160 << 116;
        QTest::newRow("above the maximum is pegged full") << 500 << 160 << 116;
        QTest::newRow("below the minimum is pegged empty") << -20 << 160 << 0;
    }

    void barGrowsUpFromTheBottom()
    {
        QFETCH(int, value);
        QFETCH(int, maximum);
        QFETCH(int, filledRows);
        BarGauge gauge;
        gauge.setBorderStyle(BarGauge::BorderStyle::FixedSingle);
        gauge.setSmooth(true);
        gauge.setBarDirection(BarGauge::Direction::Up);
        gauge.setMaximum(maximum);
        gauge.setValue(value);
        QCOMPARE(gauge.value(), value); // the value is kept as given, only the drawing is pegged
        const QImage image = drawn(gauge);
        int blueRows = 0;
        // Rows 1 to 116 are the inside of the frame. Column 8 is the middle of the 16-pixel width.
        for (int y = 1; y < 117; ++y) {
            if (isBlue(image.pixel(8, y))) {
                ++blueRows;
                // A bar grown from the bottom may only use the last filledRows rows. For "half"
                // these are rows 59 to 116, so y must exceed 58.
                QVERIFY2(y > 116 - filledRows, "bar not at the bottom");
            }
        }
        QCOMPARE(blueRows, filledRows);
        // The bottom-left corner lies on the FixedSingle frame, which must never be drawn in the
        // bar colour.
        QVERIFY(!isBlue(image.pixel(0, 117))); // the frame
    }

    // The window's gauges are upright, smooth and of one colour; the other settings a gauge
    // stores still draw as they say, so a gauge set to them shows no silently wrong bar. A half
    // bar fills from where the bar starts; a full bar's gradient runs from its start colour
    // there to its end colour at the far end.
    void barFillsAndShadesFromWhereItStarts_data()
    {
        QTest::addColumn<BarGauge::Direction>("direction");
        QTest::addColumn<QPoint>("filled");
        QTest::addColumn<QPoint>("empty");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("end");
        // No border style is set, so the bar reaches the image's edges. Start and end are the
        // outermost pixels at each end of the bar.
        QTest::newRow("up") << BarGauge::Direction::Up << QPoint(8, 110) << QPoint(8, 8)
                            << QPoint(8, 117) << QPoint(8, 0);
        QTest::newRow("down") << BarGauge::Direction::Down << QPoint(8, 8) << QPoint(8, 110)
                              << QPoint(8, 0) << QPoint(8, 117);
        QTest::newRow("right") << BarGauge::Direction::Right << QPoint(2, 59) << QPoint(13, 59)
                               << QPoint(0, 59) << QPoint(15, 59);
        QTest::newRow("left") << BarGauge::Direction::Left << QPoint(13, 59) << QPoint(2, 59)
                              << QPoint(15, 59) << QPoint(0, 59);
    }

    void barFillsAndShadesFromWhereItStarts()
    {
        QFETCH(BarGauge::Direction, direction);
        QFETCH(QPoint, filled);
        QFETCH(QPoint, empty);
        QFETCH(QPoint, start);
        QFETCH(QPoint, end);
        BarGauge gauge;
        gauge.setSmooth(true);
        gauge.setBarDirection(direction);
        // This test relies on the default maximum being 100, so 50 is half a bar and 100 is a full
        // bar.
        gauge.setValue(50);
        const QImage half = drawn(gauge);
        QVERIFY(isBlue(half.pixel(filled)));
        QVERIFY(!isBlue(half.pixel(empty)));

        gauge.setBarStartColor(Qt::red);
        gauge.setBarEndColor(Qt::blue);
        gauge.setValue(100);
        const QImage full = drawn(gauge);
        // The loose limits allow a gradient that only approaches its end colours at the outermost
        // pixels.
        QVERIFY(qRed(full.pixel(start)) > 200 && qBlue(full.pixel(start)) < 55);
        QVERIFY(qBlue(full.pixel(end)) > 200 && qRed(full.pixel(end)) < 55);
    }

    void steppedBarFillsWholeBlocks_data()
    {
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<int>("value");
        // Integer division gives 16 / 3 = 5, so each block is 7 rows. In "rounded up", 10 rows
        // need two blocks, which is 14 rows. In "never past the end", 118 rows would need 17
        // blocks, or 119 rows, so the last block must be cut at 118.
        QTest::addColumn<int>("filledRows"); // of 118, in blocks of 16 / 3 + 2 = 7 rows
        QTest::newRow("smooth") << true << 10 << 10;
        QTest::newRow("stepped, rounded up to a block") << false << 10 << 14;
        QTest::newRow("stepped, a whole block") << false << 7 << 7;
        QTest::newRow("stepped, empty") << false << 0 << 0;
        QTest::newRow("stepped, never past the end") << false << 118 << 118;
    }

    void steppedBarFillsWholeBlocks()
    {
        QFETCH(bool, smooth);
        QFETCH(int, value);
        QFETCH(int, filledRows);
        BarGauge gauge;
        gauge.setSmooth(smooth);
        gauge.setBarDirection(BarGauge::Direction::Up);
        gauge.setMaximum(118);
        gauge.setValue(value);
        const QImage image = drawn(gauge);
        int blueRows = 0;
        // No border style is set here, so every row of the image can hold the bar.
        for (int y = 0; y < image.height(); ++y) {
            blueRows += isBlue(image.pixel(8, y)) ? 1 : 0;
        }
        QCOMPARE(blueRows, filledRows);
    }

    void valueIsTheUserProperty()
    {
        BarGauge gauge;
        // userProperty() returns the property marked USER in the class's Q_PROPERTY declarations.
        // Editors and mappers bind to that property.
        const QMetaProperty user = gauge.metaObject()->userProperty();
        QCOMPARE(user.name(), "value");
        // write() returns true only if the property is writable and the int converts to its type.
        QVERIFY(user.write(&gauge, 77));
        QCOMPARE(gauge.value(), 77);
    }

    // The control's stored keys and values load through its properties, never as dynamic ones.
    void storedKeysAreItsProperties_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("borderstyle") << QByteArray("borderstyle") << QVariant(1);
        QTest::newRow("captiontype") << QByteArray("captiontype") << QVariant(0);
        QTest::newRow("bardirection") << QByteArray("bardirection") << QVariant(2);
        QTest::newRow("smooth") << QByteArray("smooth") << QVariant(true);
        QTest::newRow("max") << QByteArray("max") << QVariant(160);
        QTest::newRow("barstartcolor") << QByteArray("barstartcolor") << QVariant(QColor(Qt::blue));
        QTest::newRow("barendcolor") << QByteArray("barendcolor") << QVariant(QColor(Qt::blue));
        QTest::newRow("textcolor") << QByteArray("textcolor") << QVariant(QColor(Qt::white));
    }

    void storedKeysAreItsProperties()
    {
        QFETCH(QByteArray, key);
        QFETCH(QVariant, stored);
        BarGauge gauge;
        // QObject::setProperty returns true only for a name declared in the meta-object. An
        // unknown name becomes a dynamic property and returns false, which the next check would
        // also catch.
        QVERIFY(gauge.setProperty(key.constData(), stored));
        QVERIFY(gauge.dynamicPropertyNames().isEmpty());
        // A stored int may read back as an enum or another type. Converting both sides compares
        // only the number.
        if (stored.typeId() == QMetaType::Int) {
            QCOMPARE(gauge.property(key.constData()).toInt(), stored.toInt());
        } else {
            QCOMPARE(gauge.property(key.constData()), stored);
        }
    }

    void storedColoursAreBlueGreenRed()
    {
        // A stored colour holds red in its low byte and blue in its third byte. So 0x00FF0000
        // reads as pure blue and 0x000000FF as pure red.
        QCOMPARE(BarGauge::colorFromStored(0x00FF0000), QColor(0, 0, 255));
        QCOMPARE(BarGauge::colorFromStored(0x000000FF), QColor(255, 0, 0));
        QCOMPARE(BarGauge::colorFromStored(0x00FFFFFF), QColor(255, 255, 255));
    }
};

// QTEST_MAIN builds the application object that QPainter and QImage need, then runs each private
// slot. The .moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestBarGauge)
#include "tst_bargauge.moc"
