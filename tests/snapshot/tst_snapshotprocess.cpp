// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Snapshots from a process of their own: on a dense screen the snapshot holds the window's device
// pixels, which is also what the window's size in twips gives at that density; and a save that
// the system refuses (a file-size limit, a full disk) says why and leaves the file it was to
// replace as it was.
#include "snapshot/Twips.h"
#include "ui/Form11.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace Twips = Veltrane::Twips;
using Veltrane::Form11;

class TestSnapshotProcess final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void snapshotHoldsTheDevicePixels_data()
    {
        QTest::addColumn<QString>("scaleFactor");
        QTest::addColumn<QSize>("pixels");
        // For example, a width of 11355 twips is 757 pixels at 96 dpi. At 144 dpi it is 1135.5
        // pixels, which rounds half to even to 1136.
        QTest::newRow("100 %") << "1" << QSize(757, 384);
        QTest::newRow("150 %") << "1.5" << QSize(1136, 576);
        QTest::newRow("200 %") << "2" << QSize(1514, 768);
    }

    // Each scale factor runs in a separate probe process, because Qt fixes the factor when a
    // process starts.
    void snapshotHoldsTheDevicePixels()
    {
        QFETCH(QString, scaleFactor);
        QFETCH(QSize, pixels);

        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("window.bmp"));
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The probe is expected beside this test program. It gets only the picture path, so no
        // file-size limit is set.
        probe.start((QCoreApplication::applicationDirPath() + QStringLiteral("/snapshot-probe")),
                    {picture});
        QVERIFY(probe.waitForFinished(60000));
        // An exit status of 0 means the probe reported no failed save.
        QCOMPARE(probe.exitCode(), 0);

        QCOMPARE(QImageReader(picture).size(), pixels);
        // A factor of 2 gives 192 dpi, and 5760 twips at 192 dpi is 768 pixels.
        const double dotsPerInch = 96.0 * scaleFactor.toDouble();
        QCOMPARE(QSize(int(Twips::toPixels(Form11::LoadWidthTwips, dotsPerInch)),
                       int(Twips::toPixels(Form11::LoadHeightTwips, dotsPerInch))),
                 pixels);
    }

    void systemRefusalIsReportedAndLeavesTheFile_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("reason");
        // The reasons are the system's texts for a file over the size limit and for a device with
        // no space left.
        QTest::newRow("file-size limit") << "file size"
                                         << "File too large";
        QTest::newRow("full disk") << "full disk"
                                   << "No space left on device";
    }

    void systemRefusalIsReportedAndLeavesTheFile()
    {
#ifndef Q_OS_LINUX
        // The skip is needed because the script below uses setrlimit, unshare and a tmpfs mount.
        QSKIP("file-size limits and tmpfs are tried on Linux only");
#else
        QFETCH(QString, limit);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("shots"));
        QVERIFY(QDir().mkpath(folder));
        const QString picture = folder + QStringLiteral("/window.bmp");
        const QString probe =
            (QCoreApplication::applicationDirPath() + QStringLiteral("/snapshot-probe"));

        // The script runs in a mount namespace of its own for the full disk, so that the small
        // tmpfs is seen by nobody else and goes with it.
        QString script = QStringLiteral("set -e; cd '%1'; ").arg(folder);
        QStringList command{QStringLiteral("sh"), QStringLiteral("-c")};
        if (limit == u"full disk") {
            // A trial mount in a throwaway namespace shows whether mounting is possible here.
            // Where it is not, the test is skipped rather than failed. The trial mount goes away
            // with its namespace.
            QProcess tryMount;
            tryMount.start(QStringLiteral("unshare"),
                           {"-m", "--propagation", "private", "mount", "-t", "tmpfs", "-o",
                            "size=200k", "none", folder});
            if (!tryMount.waitForFinished(10000) || tryMount.exitCode() != 0) {
                QSKIP("cannot mount a small tmpfs here (needs a mount namespace and root)");
            }
            // The shell itself runs inside the new namespace, so the script's mount and the probe
            // see the same small tmpfs.
            command = QStringList{"unshare", "-m", "--propagation", "private", "sh", "-c"};
            script +=
                QStringLiteral("mount -t tmpfs -o size=200k none '%1'; cd '%1'; ").arg(folder);
        }
        script +=
            QStringLiteral("printf 'earlier snapshot' > window.bmp; status=0; "
                           "'%1' '%2' %3 2>&1 || status=$?; echo \"status $status\"; "
                           "echo \"file $(cat window.bmp)\"; echo \"folder $(ls -A)\"")
                .arg(probe, picture, limit == u"file size" ? QStringLiteral("10000") : QString());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        // takeFirst() removes the program name, and the remaining words plus the script become its
        // arguments, ending in sh -c and the script.
        child.start(command.takeFirst(), command << script);
        QVERIFY(child.waitForFinished(60000));
        // The probe's standard error reaches this output through the script's 2>&1.
        const QString output = QString::fromUtf8(child.readAll());
        // Status 1 is the probe's exit status for a failed save.
        QVERIFY2(output.contains(QStringLiteral("status 1")), qPrintable(output));
        QVERIFY2(output.contains(reason), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("file earlier snapshot")), qPrintable(output));
        // The newline ends the listing's first entry, so a name that merely begins with window.bmp
        // does not match.
        QVERIFY2(output.contains(QStringLiteral("folder window.bmp\n")), qPrintable(output));
#endif
    }
};

QTEST_GUILESS_MAIN(TestSnapshotProcess)
#include "tst_snapshotprocess.moc"
