// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/DriveComparison.h"
#include "support/FuelDrive.h"

#include <QTemporaryDir>
#include <QTest>

using Veltrane::AlignmentChoice;
using Veltrane::DriveAlignment;
using Veltrane::LogTimeline;

namespace {

// A drive of 1,000 records 100 ms apart, RPM 1000 + k at the k-th (from 0); the reference is the
// same drive after 375 records at idle (RPM 0): 37.5 s later.
std::vector<FuelDrive::Record> driveOf(int leadIn)
{
    std::vector<FuelDrive::Record> drive;
    for (int k = 0; k < leadIn + 1000; ++k) {
        const double rpm = k < leadIn ? 0 : 1000 + (k - leadIn);
        drive.push_back({qint64(k) * 100, FuelDrive::steadyReadings(rpm, 20, 1.0)});
    }
    return drive;
}

Veltrane::ScanStart whole(const QString &path)
{
    return {path, 1, std::numeric_limits<qint64>::max(), std::nullopt, Veltrane::EveryReading};
}

} // namespace

class TestDriveComparison final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(FuelDrive::writeDrive(m_dir.filePath(QStringLiteral("this.log")), driveOf(0)));
        QVERIFY(FuelDrive::writeDrive(m_dir.filePath(QStringLiteral("ref.log")), driveOf(375)));
        QVERIFY(m_shown.update(m_dir.filePath(QStringLiteral("this.log"))));
        QVERIFY(m_reference.update(m_dir.filePath(QStringLiteral("ref.log"))));
    }

    // Each way of aligning the same drive shifted by 37.5 s: the reference's record at a time
    // into this drive is the one of the same RPM, or, starting together, the one as far in.
    void alignmentsFindTheSameRecord_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<qint64>("shownRecord");
        QTest::addColumn<qint64>("referenceRecord");
        QTest::newRow("start") << "start" << qint64(0) << qint64(200) << qint64(200);
        QTest::newRow("offset") << "offset:37.5" << qint64(37500) << qint64(200) << qint64(575);
        QTest::newRow("marks") << "mark:2,2" << qint64(37500) << qint64(1) << qint64(376);
        QTest::newRow("a negative offset")
            << "offset:-10" << qint64(-10000) << qint64(150) << qint64(50);
        QTest::newRow("before the reference starts")
            << "offset:-20" << qint64(-20000) << qint64(150) << qint64(0);
    }

    void alignmentsFindTheSameRecord()
    {
        QFETCH(QString, choice);
        QFETCH(qint64, offsetMs);
        QFETCH(qint64, shownRecord);
        QFETCH(qint64, referenceRecord);
        const Veltrane::Result<AlignmentChoice> read = AlignmentChoice::read(choice);
        QVERIFY2(read, qPrintable(read.error()));
        // Marks of this drive at records 51 and 101; of the reference at 426 and 476.
        const Veltrane::Result<DriveAlignment> alignment =
            read->resolve(m_shown, {51, 101}, m_reference, {426, 476});
        QVERIFY2(alignment, qPrintable(alignment.error()));
        QCOMPARE(alignment->offsetMs, offsetMs);
        const std::optional<qint64> found =
            alignment->referenceRecordAt(m_reference, m_shown.driveMs(shownRecord));
        QCOMPARE(found.value_or(0), referenceRecord);
        // At the cursor: the record shown against the one chosen, the same offset.
        if (referenceRecord > 0) {
            QCOMPARE(DriveAlignment::ofRecords(m_shown, shownRecord, m_reference, referenceRecord)
                         .offsetMs,
                     offsetMs);
        }
    }

    void whatCannotAlignIsSaid_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("error");
        QTest::newRow("no such form") << "middle"
                                      << "no alignment";
        QTest::newRow("an offset of no number") << "offset:soon"
                                                << "number of seconds";
        QTest::newRow("a mark 0") << "mark:0,1"
                                  << "from 1";
        QTest::newRow("a mark past the marks") << "mark:3,1"
                                               << "This drive has 2 marks";
        QTest::newRow("a reference mark past its marks") << "mark:1,5"
                                                         << "reference has 2 marks";
    }

    void whatCannotAlignIsSaid()
    {
        QFETCH(QString, choice);
        QFETCH(QString, error);
        const Veltrane::Result<AlignmentChoice> read = AlignmentChoice::read(choice);
        QString said = read ? QString() : read.error();
        if (read) {
            const auto alignment = read->resolve(m_shown, {51, 101}, m_reference, {426, 476});
            QVERIFY(!alignment);
            said = alignment.error();
        }
        QVERIFY2(said.contains(error), qPrintable(said));
    }

    // The difference table against a plain fold of each drive and a subtraction: the drive and
    // the same drive with the A/F of one span leaner; a cell that only one drive reaches is
    // empty in the difference, and counted in that drive's table.
    void theDifferenceIsOfTheTwoFolds()
    {
        std::vector<FuelDrive::Record> before = FuelDrive::leanCellsDrive();
        std::vector<FuelDrive::Record> after = before;
        for (FuelDrive::Record &record : after) {
            // Richer everywhere but in the lean cells, which the change left lean.
            const double lambda = *record.readings[FuelDrive::AirFuel] / 147;
            record.readings[FuelDrive::AirFuel] =
                std::round((lambda > 1.04 ? lambda : lambda * 0.95) * 147 * 1000) / 1000;
        }
        // Only the drive after reaches 6000 rpm.
        after.push_back({after.back().ms + 100, FuelDrive::steadyReadings(6000, 20, 1.0)});
        const QString shownPath = m_dir.filePath(QStringLiteral("after.log"));
        const QString referencePath = m_dir.filePath(QStringLiteral("before.log"));
        QVERIFY(FuelDrive::writeDrive(shownPath, after));
        QVERIFY(FuelDrive::writeDrive(referencePath, before));
        Veltrane::FoldPlan plan;
        plan.x = FuelDrive::Rpm;
        plan.y = FuelDrive::Maf;
        plan.z = FuelDrive::AirFuel;
        plan.xEdges = *Veltrane::CellEdges::read(QStringLiteral("500 1500 2500 3500 4500 6500"));
        plan.yEdges = *Veltrane::CellEdges::read(QStringLiteral("10 30 50 70 90 110"));
        const auto always = [](int) { return true; };
        const Veltrane::Result<Veltrane::ReadingFold> shown =
            Veltrane::foldRecords(whole(shownPath), plan, always);
        const Veltrane::Result<Veltrane::ReadingFold> reference =
            Veltrane::foldRecords(whole(referencePath), plan, always);
        QVERIFY(shown && reference);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                const std::optional<double> a = shown->cell(x, y).mean();
                const std::optional<double> b = reference->cell(x, y).mean();
                const std::optional<double> difference = Veltrane::comparedValue(
                    shown->cell(x, y), reference->cell(x, y), Veltrane::CellValue::Mean,
                    Veltrane::ComparedValue::Difference);
                QCOMPARE(difference.has_value(), a.has_value() && b.has_value());
                if (difference) {
                    QVERIFY(std::abs(*difference - (*a - *b)) < 1e-9);
                }
            }
        }
        // The cell of 4500 to 6500 rpm at MAF 10 to 30: the record at 6000 is only after.
        QVERIFY(shown->cell(4, 0).mean() && !reference->cell(4, 0).mean());
        const QString text = Veltrane::comparisonTableText(*shown, *reference,
                                                           Veltrane::CellValue::Mean, u',', false);
        QVERIFY2(text.startsWith(QStringLiteral(
                     "A/F mean, this drive less the reference: MAF by RPM,from 500 to 1500")),
                 qPrintable(text));
        // The lowest row last: its last cell empty, the others 5 % richer (about -7.4).
        const QStringList lowest = text.trimmed().split(u'\n').last().split(u',');
        QCOMPARE(lowest.size(), 6);
        QCOMPARE(lowest.last(), QString());
        QVERIFY2(lowest[1].startsWith(QStringLiteral("-7.")), qPrintable(lowest[1]));
        const QString all = Veltrane::comparisonTableText(*shown, *reference,
                                                          Veltrane::CellValue::Mean, u',', true);
        QVERIFY(all.startsWith(QStringLiteral("this drive\n")));
        QVERIFY(all.contains(QStringLiteral("\nthe reference\n")));
        QVERIFY(all.endsWith(text));
    }

private:
    QTemporaryDir m_dir;
    LogTimeline m_shown;
    LogTimeline m_reference;
};

QTEST_GUILESS_MAIN(TestDriveComparison)
#include "tst_drivecomparison.moc"
