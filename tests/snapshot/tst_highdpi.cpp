// SPDX-License-Identifier: MIT
// On a dense screen the snapshot holds the window's device pixels, which is also what the
// window's size in twips gives at that density.
#include "CaptureGeometry.h"
#include "Form11.h"

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Veltrane::CaptureGeometry;
using Veltrane::Form11;

class TestHighDpi final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void snapshotHoldsTheDevicePixels_data()
    {
        QTest::addColumn<QString>("scaleFactor");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("100 %") << "1" << QSize(757, 384);
        QTest::newRow("150 %") << "1.5" << QSize(1136, 576);
        QTest::newRow("200 %") << "2" << QSize(1514, 768);
    }

    void snapshotHoldsTheDevicePixels()
    {
        QFETCH(QString, scaleFactor);
        QFETCH(QSize, pixels);

        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("window.bmp"));
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the probe make and grab its window with no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Qt reads the scale factor only at start-up, so each row needs a probe process of its
        // own.
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Given only the picture's path, the probe sets no file-size limit.
        probe.start(QStringLiteral(VELTRANE_SNAPSHOT_PROBE), {picture});
        QVERIFY(probe.waitForFinished(60000));
        // An exit status of 0 means the probe reported no failed save.
        QCOMPARE(probe.exitCode(), 0);

        QCOMPARE(QImageReader(picture).size(), pixels);
        // The scale factor multiplies the 96 dpi of a plain screen, so 1.5 gives 144 dpi.
        const double dotsPerInch = 96.0 * scaleFactor.toDouble();
        // The int() casts drop any fraction that pixelsFromTwips returns.
        QCOMPARE(QSize(int(pixelsFromTwips(Form11::LoadWidthTwips, dotsPerInch)),
                       int(pixelsFromTwips(Form11::LoadHeightTwips, dotsPerInch))),
                 pixels);
    }
};

// The window lives in the probe, so this test process needs no widgets.
QTEST_GUILESS_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
