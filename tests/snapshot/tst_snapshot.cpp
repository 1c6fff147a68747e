// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "snapshot/PictureBox.h"
#include "support/Fixtures.h"
#include "support/Unprivileged.h"
#include "support/WindowRig.h"
#include "ui/BarGauge.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"

#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <unistd.h>

using Veltrane::LogRecord::DateTimeLabel;
using Veltrane::LogRecord::FirstValueLabel;
using Veltrane::LogRecord::ReadingCount;
#endif

using Veltrane::Form11;

namespace {

// The window on the screen, ready for snapshots.
struct Rig : WindowRig {
    // Showing the window on construction means every test's snapshot grabs a window that is laid
    // out and on screen.
    Rig() { show(); }

    void snapshotAs(const QString &path)
    {
        // The answer is set before the click because the save dialog is asked for during the click
        // on Command8.
        dialogs.confirm(path);
        click("Command8");
    }

    // Where a point of a client-area control lies in the window's picture.
    QPoint inPicture(const QWidget *control, QPoint point) const
    {
        // These coordinates match the picture's pixels only while one window unit is one pixel, as
        // at the default scale factor these tests run at.
        return control->mapTo(&window, point);
    }
};

// BMP header fields are little-endian. The tests read the file size at offset 2, the width at 18
// and the height at 22. The caller must keep offset plus four within bytes.
quint32 littleEndian32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

} // namespace

class TestSnapshot final : public QObject {
    Q_OBJECT
private:
    // One folder serves every test of the object and is removed when the object goes. Tests that
    // need a folder of their own make one.
    QTemporaryDir m_dir;

    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private Q_SLOTS:
    // Substitutions go in before any window is made, so captions are drawn in the same fonts in
    // every test.
    void initTestCase() { Veltrane::installFontSubstitutions(); }

    void savesTheWholeWindowAsABitmap()
    {
        Rig rig;
        // One record follows: the date/time line, then ReadingCount readings. All are zero except
        // the first, which is 160, so the first gauge's bar and a zero gauge's bar can be told
        // apart.
        QStringList readings(ReadingCount, "0");
        readings[0] = "160";
        QByteArray log = "2026/11/14 08:12:03.000\r\n";
        for (const QString &reading : readings) {
            log += reading.toLatin1() + "\r\n";
        }
        QVERIFY(writeFile(path("full-speed.log"), log));
        rig.load(path("full-speed.log"));
        rig.click("Command7"); // playback runs on through the snapshot
        rig.snapshotAs(path("window.bmp"));

        // The last request records how the Snapshot button set up its save dialog.
        const Veltrane::FileDialogRequest &request = rig.dialogs.requests.last();
        QCOMPARE(request.acceptMode, QFileDialog::AcceptSave);
        QVERIFY(request.confirmOverwrite);
        QVERIFY(!request.readOnly);
        QCOMPARE(request.nameFilters, QStringList{"BMP Files (*.bmp)"});
        QCOMPARE(request.selectedNameFilter, 0);
        QCOMPARE(request.defaultSuffix, "bmp");
        // An empty file name means no name is suggested to the user.
        QCOMPARE(request.fileName, "");
        QCOMPARE(request.owner, &rig.window);
        QVERIFY(rig.window.player().PlayLogTimer().isActive());
        QVERIFY(rig.messages.messages.isEmpty());

        QFile file(path("window.bmp"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.left(2), "BM");
        // The header's file-size field must equal the bytes on disk, so a partly written file
        // fails here.
        QCOMPARE(littleEndian32(bytes, 2), quint32(bytes.size()));
        QCOMPARE(littleEndian32(bytes, 18), 757u);
        QCOMPARE(littleEndian32(bytes, 22), 384u);
        QCOMPARE(QImageReader(path("window.bmp")).format(), "bmp");

        const QImage image(path("window.bmp"));
        QCOMPARE(image.size(), QSize(757, 384));
        const QWidget *speed = rig.window.gaugeFor(FirstValueLabel);
        // Three rows above its bottom edge, the nonzero reading's gauge is pure blue. The zero
        // reading's gauge checked next is not.
        QCOMPARE(image.pixel(rig.inPicture(speed, QPoint(8, speed->height() - 3))),
                 qRgb(0, 0, 255));
        const QWidget *rpm = rig.window.gaugeFor(15);
        QVERIFY(image.pixel(rig.inPicture(rpm, QPoint(8, rpm->height() - 3))) != qRgb(0, 0, 255));
        // The caption "Logged Time :" is drawn where its label stands.
        const QLabel *title = rig.window.findChild<QLabel *>(QStringLiteral("Label16"));
        const QImage caption = image.copy(QRect(rig.inPicture(title, QPoint(0, 0)), title->size()));
        // A top-left pixel that is not black shows the label's background was drawn, not left
        // empty.
        QVERIFY(caption.pixel(0, 0) != qRgb(0, 0, 0));
        bool textDrawn = false;
        // Any pixel darker than gray level 64 is taken as caption text.
        for (int y = 0; y < caption.height() && !textDrawn; ++y) {
            for (int x = 0; x < caption.width() && !textDrawn; ++x) {
                textDrawn = qGray(caption.pixel(x, y)) < 64;
            }
        }
        QVERIFY(textDrawn);
    }

    // A name that asks for another format Qt writes gets that format; one it cannot write is
    // refused with its reason and nothing is written, rather than a bitmap under a .gif name.
    void writesTheFormatTheNameAsksFor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format"); // empty: refused
        QTest::newRow("bmp") << "a.bmp" << QByteArray("bmp");
        // With no suffix, the picture is still written as a bitmap. The format is read back from
        // the content by QImageReader, not from the name.
        QTest::newRow("no suffix") << "plain" << QByteArray("bmp");
        // The upper-case suffix must still select PNG, so the suffix is matched without regard to
        // case.
        QTest::newRow("png") << "a.PNG" << QByteArray("png");
        // QImageReader names both the .jpg and the .jpeg spellings "jpeg".
        QTest::newRow("jpg") << "a.jpg" << QByteArray("jpeg");
        QTest::newRow("jpeg") << "a.jpeg" << QByteArray("jpeg");
        QTest::newRow("gif") << "a.gif" << QByteArray();
    }

    void writesTheFormatTheNameAsksFor()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        Rig rig;
        const QString target = m_dir.filePath(name);
        rig.snapshotAs(target);
        if (format.isEmpty()) {
            QCOMPARE(rig.messages.messages.size(), 1);
            QVERIFY2(rig.messages.messages[0].contains(u"not a picture format"),
                     qPrintable(rig.messages.messages[0]));
            // A refused name must leave nothing behind, not even an empty file.
            QVERIFY(!QFileInfo::exists(target));
            return;
        }
        QVERIFY(rig.messages.messages.isEmpty());
        QCOMPARE(QImageReader(target).format(), format);
    }

    void secondSnapshotReplacesThePictureEvenWhenCancelled()
    {
        Rig rig;
        rig.load(fixture("five-records.log"));
        rig.snapshotAs(path("first.bmp"));
        const QImage first = rig.window.Picture1().picture().image();
        // Each image is converted to the held picture's format first, because QImage equality also
        // compares formats.
        QCOMPARE(first, QImage(path("first.bmp")).convertToFormat(first.format()));

        // Something must change the window between the two snapshots, or the second != first check
        // could not tell a fresh grab from the old one.
        rig.click("Command4");
        // The cancel is set before the click, so Command8's dialog is dismissed. The grab must
        // still replace the held picture.
        rig.dialogs.cancel();
        rig.click("Command8");
        const QImage second = rig.window.Picture1().picture().image();
        QVERIFY(second != first);
        QCOMPARE(second, rig.window.grab().toImage().convertToFormat(second.format()));
        QVERIFY(rig.messages.messages.isEmpty());
    }

    void failedSaveIsReportedAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder that does not exist") << path("no-such-folder/shot.bmp");
        // The temporary folder's own path names something that exists but is a folder.
        QTest::newRow("name of a folder") << m_dir.path();
#ifdef Q_OS_LINUX
        // /proc is used because new files cannot be made there, whatever the test's own
        // permissions.
        QTest::newRow("folder nobody can write") << QStringLiteral("/proc/veltrane-shot.bmp");
#endif
    }

    void failedSaveIsReportedAndLeavesNoFile()
    {
        QFETCH(QString, target);
        Rig rig;
        rig.snapshotAs(target);
        QCOMPARE(rig.messages.messages.size(), 1);
        QVERIFY2(rig.messages.messages[0].contains(target), qPrintable(rig.messages.messages[0]));
        // The check is isFile rather than exists, because in the folder row the target exists as a
        // folder.
        QVERIFY(!QFileInfo(target).isFile());
        // A failed save leaves the window open.
        QVERIFY(rig.window.isVisible());
    }

    // The log being played is never saved over, by whatever name it is chosen; nothing is written.
    void logBeingPlayedIsRefusedAsTarget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("its own path") << "played.log";
        // The sub folder is made below so that this spelling resolves to the played log.
        QTest::newRow("its path spelt another way") << "./sub/../played.log";
#ifdef Q_OS_UNIX
        QTest::newRow("a second hard link") << "hard-link.log";
        QTest::newRow("a symbolic link") << "symbolic-link.log";
#endif
    }

    void logBeingPlayedIsRefusedAsTarget()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString log = copyOfFixture("five-records.log", folder.filePath("played.log"));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
#ifdef Q_OS_UNIX
        // A hard link shares the log's inode under another name, and a symbolic link resolves to
        // it. Refusing both takes a comparison of the files themselves, not of their paths.
        QCOMPARE(::link(QFile::encodeName(log).constData(),
                        QFile::encodeName(folder.filePath("hard-link.log")).constData()),
                 0);
        QVERIFY(QFile::link(log, folder.filePath("symbolic-link.log")));
#endif
        QFile original(log);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray content = original.readAll();

        // Hidden and system entries are listed too, so any temporary file a refused save left
        // would change the list.
        const auto files = [&folder] {
            return QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
        };
        const QStringList filesBefore = files();

        Rig rig;
        rig.load(log);
        rig.click("Command4");
        rig.snapshotAs(folder.path() + u'/' + name);
        QCOMPARE(rig.messages.messages.size(), 1);
        QVERIFY2(
            rig.messages.messages[0].endsWith(u"is the log being played; choose another name."),
            qPrintable(rig.messages.messages[0]));
        // The already open original is read again from its start to prove its bytes are unchanged.
        QVERIFY(original.seek(0));
        QCOMPARE(original.readAll(), content);
        QCOMPARE(files(), filesBefore);
        rig.click("Command5"); // the log reads as it did
        // In a fixture log, line n reads "Ln", so the date/time caption shows L1, the first
        // record's first line.
        QCOMPARE(rig.window.player().caption(DateTimeLabel), "L1");
    }

    void failedSaveKeepsTheFileItWasToReplace()
    {
        QTemporaryDir locked;
        const QString target = locked.filePath(QStringLiteral("kept.bmp"));
        QVERIFY(writeFile(target, "earlier picture"));
        // Without write permission on the folder, no file can be made or renamed inside it. The
        // existing file itself stays writable, so a save that wrote over it in place would destroy
        // its content, and this test catches that.
        QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadOther | QFileDevice::ExeOther);
        Rig rig;
        // The window is made here; only the save runs unprivileged.
        VERIFY_UNPRIVILEGED([&] {
            rig.snapshotAs(target);
            // The closure reports 0 only when exactly one failure message came back.
            return rig.messages.messages.size() == 1 ? 0 : 1;
        });
        // Owner write permission is restored so the QTemporaryDir can remove the folder when it
        // goes out of scope.
        QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), "earlier picture");
    }
};

// QTEST_MAIN is used here because the window lives in this process, which needs an application
// that can make widgets.
QTEST_MAIN(TestSnapshot)
#include "tst_snapshot.moc"
