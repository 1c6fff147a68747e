// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// What the Drive window draws from, driven without a widget: it follows the player's log, reads on
// what the logger adds, says when the log is replaced, reads a close span and finds records.
// Run under ThreadSanitizer as well.
#include "ui/drive/data/DriveData.h"
#include "ui/drive/data/ReferenceDrive.h"

#include "support/PlayerRig.h"
#include "support/TimedLogs.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Veltrane::DriveData;
using Veltrane::RecordSpans;

namespace {

constexpr int Records = 300;

// RPM climbs by ten a record from 810; the other readings are their line numbers.
QByteArray driveLog(int count = Records, int rpmFrom = 810)
{
    return TimedLog().records(count, 8 * 3600000, 225, [rpmFrom](int record, int line) {
        return QByteArray::number(line == 3 ? rpmFrom + 10 * (record - 1) : line);
    });
}

bool writeFile(const QString &path, const QByteArray &content, QIODevice::OpenMode mode)
{
    QFile file(path);
    return file.open(mode) && file.write(content) == content.size();
}

// The sample drive opened in a player, and the data of its Drive window with its summary built.
struct SummedDrive {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("drive.log"));
    PlayerRig rig;
    DriveData data{rig.player};

    bool open()
    {
        if (!writeFile(path, driveLog(), QIODevice::WriteOnly)) {
            return false;
        }
        rig.choose(path);
        const bool summedUp = data.follow(path);
        data.finishSummary();
        return summedUp;
    }
};

} // namespace

class TestDriveData final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheLogAsItGrowsAndIsReplaced()
    {
        SummedDrive drive;
        DriveData &data = drive.data;
        const QString &path = drive.path;
        QSignalSpy lost(&data, &DriveData::logLost);
        QVERIFY(drive.open());
        QCOMPARE(data.summary().recordCount(), qint64(Records));
        QCOMPARE(data.summary().range(1, 1, Records + 1).high, float(810 + 10 * (Records - 1)));
        // Opened again unchanged: what was read stands.
        QVERIFY(!data.follow(path));

        QVERIFY(writeFile(path, driveLog(50, 9000), QIODevice::Append));
        data.lookAtTheLog();
        data.finishSummary();
        QCOMPARE(data.summary().recordCount(), qint64(Records + 50));
        QCOMPARE(data.summary().range(1, 1, Records + 51).high, float(9000 + 10 * 49));
        QCOMPARE(lost.size(), 0);

        // Cut shorter: not the log that was drawn.
        QVERIFY(writeFile(path, driveLog(10), QIODevice::WriteOnly | QIODevice::Truncate));
        data.lookAtTheLog();
        QCOMPARE(lost.size(), 1);
    }

    // Written over in place, the log the strips draw stays the version the player shows, and
    // nothing is read of the new one until the player opens it again.
    void keepsTheVersionShownWhenWrittenOver()
    {
        SummedDrive drive;
        DriveData &data = drive.data;
        QVERIFY(drive.open());
        QSignalSpy writtenOver(&data, &DriveData::writtenOver);
        QSignalSpy arrived(&data, &DriveData::fineReadArrived);
        // The same file, longer, and other from its first record on.
        QVERIFY(writeFile(drive.path, driveLog(Records + 10, 5000), QIODevice::ReadWrite));
        data.lookAtTheLog();
        data.finishSummary();
        QCOMPARE(writtenOver.size(), 1);
        QCOMPARE(data.summary().recordCount(), qint64(Records));
        QCOMPARE(data.summary().range(1, 1, Records + 1).high, float(810 + 10 * (Records - 1)));
        data.readFiner(100, 120, 1u << 1);
        data.finishFineRead();
        QCOMPARE(arrived.size(), 0);
        data.recordShown(Records + 5);
        data.lookAtTheLog();
        data.finishSummary();
        QCOMPARE(data.summary().recordCount(), qint64(Records));

        // Opened again by the player: the new version is drawn.
        drive.rig.choose(drive.path);
        QVERIFY(data.follow(drive.path));
        data.finishSummary();
        QCOMPARE(data.summary().recordCount(), qint64(Records + 10));
        QCOMPARE(data.summary().range(1, 1, Records + 11).high, float(5000 + 10 * (Records + 9)));
    }

    // The records of a close span are read from the log, and the records a condition holds for
    // are found as spans; a new condition supersedes the last.
    void readsACloseSpanAndFindsRecords()
    {
        SummedDrive drive;
        DriveData &data = drive.data;
        QVERIFY(drive.open());

        QVERIFY(data.fine() == nullptr);
        QSignalSpy arrived(&data, &DriveData::fineReadArrived);
        data.readFiner(100, 120, 1u << 1); // RPM is the second reading
        data.finishFineRead();
        QCOMPARE(arrived.size(), 1);
        QVERIFY(data.fine() != nullptr);
        QVERIFY(data.fine()->holds(100, 120, 1u << 1));
        QCOMPARE(data.fine()->at(1, 100), float(810 + 10 * 99));

        data.setFindCondition(QStringLiteral("RPM > 3500"));
        data.setFindCondition(QStringLiteral("RPM < 830"));
        data.finishFinding();
        QCOMPARE(data.found(), RecordSpans({{1, 2}}));
    }
    // A second drive, the reference, is read on its own: what is no log is refused with why;
    // its summary, times and a close span are read; a log that grew is read on, one replaced is
    // read again and said to be, one gone is said once.
    void aReferenceIsReadOnItsOwn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("reference.log"));
        QVERIFY(writeFile(path, driveLog(), QIODevice::WriteOnly));
        const QString fifo = dir.filePath(QStringLiteral("fifo.log"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Veltrane::ReferenceDrive reference;
        for (const auto &[notALog, why] :
             {std::pair(dir.path(), "it is a folder"), std::pair(fifo, "not a regular file"),
              std::pair(dir.filePath(QStringLiteral("none.log")), "it does not exist")}) {
            const Veltrane::Result<> opened = reference.open(notALog);
            QVERIFY(!opened);
            QVERIFY2(opened.error().contains(QLatin1String(why)), qPrintable(opened.error()));
        }
        QVERIFY(!reference.isOpen());
        QVERIFY(reference.open(path));
        reference.finish();
        QCOMPARE(reference.summary().recordCount(), qint64(Records));
        QVERIFY(reference.timeline() != nullptr);
        QCOMPARE(reference.timeline()->recordCount(), qint64(Records));
        // A close read starts near its first record, through the places noted with the times.
        reference.readFiner(250, 260, 1u << 1);
        reference.finishFineRead();
        QVERIFY(reference.fine() != nullptr && reference.fine()->holds(250, 260, 1u << 1));
        QCOMPARE(reference.fine()->at(1, 255), float(810 + 10 * 254));

        QSignalSpy changed(&reference, &Veltrane::ReferenceDrive::changed);
        QSignalSpy failed(&reference, &Veltrane::ReferenceDrive::failed);
        QVERIFY(writeFile(path, driveLog(Records + 40), QIODevice::WriteOnly));
        reference.lookAtTheFile();
        reference.finish();
        QCOMPARE(reference.summary().recordCount(), qint64(Records + 40));
        QCOMPARE(changed.count(), 0);

        const QString other = dir.filePath(QStringLiteral("other.log"));
        QVERIFY(writeFile(other, driveLog(100, 3000), QIODevice::WriteOnly));
        QVERIFY(QFile::remove(path) && QFile::rename(other, path));
        reference.lookAtTheFile();
        reference.finish();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(reference.summary().recordCount(), qint64(100));
        QCOMPARE(reference.summary().range(1, 1, 2).low, 3000.0f);

        QVERIFY(QFile::remove(path));
        reference.lookAtTheFile();
        reference.lookAtTheFile();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(reference.summary().recordCount(), qint64(100));
    }
};

QTEST_GUILESS_MAIN(TestDriveData)
#include "tst_drivedata.moc"
