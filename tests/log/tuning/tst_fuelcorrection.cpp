// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/tuning/CorrectionRead.h"
#include "log/tuning/FuelCorrection.h"
#include "log/tuning/PastedTable.h"
#include "log/tuning/TableCorrection.h"
#include "support/FuelDrive.h"

#include <QTemporaryDir>
#include <QTest>

using Veltrane::CellCorrection;
using Veltrane::CorrectionFold;
using Veltrane::CorrectionLimits;
using Veltrane::CorrectionReader;
using Veltrane::CorrectionSetup;
using Veltrane::FindCondition;
using Veltrane::FuelTableKind;
using Veltrane::PastedTable;
using Veltrane::TableAxis;

namespace {

// The setup of the drive's fuel table: RPM across, MAF down, against 14.7.
CorrectionSetup driveSetup()
{
    CorrectionSetup setup;
    setup.x = FuelDrive::Rpm;
    setup.y = FuelDrive::Maf;
    // Four RPM and five MAF breakpoints give the 4 by 5 grid the tests walk as xi 0 to 3 and yi 0
    // to 4.
    setup.xAxis = TableAxis({1000, 2000, 3000, 4000});
    setup.yAxis = TableAxis({20, 40, 60, 80, 100});
    setup.measurement = FuelDrive::AirFuel;
    return setup;
}

// The defaults, record 1 up to the largest qint64, cover the whole log; the braced fields must
// keep the order of ScanStart's members.
Veltrane::ScanStart span(const QString &path, qint64 first = 1,
                         qint64 end = std::numeric_limits<qint64>::max())
{
    return Veltrane::ScanStart{path, first, end, std::nullopt, Veltrane::EveryReading};
}

// A new reader reads the whole log and its fold is returned; a failed read stops the test run with
// the reader's message, since nothing after it could be checked.
CorrectionFold foldOf(const QString &path, CorrectionSetup setup)
{
    CorrectionReader reader(std::move(setup), {});
    const Veltrane::Result<> read = reader.read(span(path), {});
    if (!read) {
        qFatal("%s", qPrintable(read.error()));
    }
    return reader.fold();
}

} // namespace

// Each test writes its drive into a temporary directory, so no test depends on another's files.
class TestFuelCorrection final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The shapes the tuning suites copy: axes above and before the values, or below, or none;
    // the rows in either order, RPM across or down, a decimal comma, lines ended either way.
    void pastedTablesAreReadAndWrittenBack_data()
    {
        // Each row states the shape a paste must be read as: counts of values without axes,
        // whether axes were found, their orientation, the decimals kept and the top-left value.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("axes");
        QTest::addColumn<bool>("rpmOnColumns");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("firstValue");
        // The drive's table puts the highest load first, so value (0, 0) is the MAF 100 row at
        // 1000 rpm, 80.0.
        QTest::newRow("axes with an empty corner, highest load on top")
            << FuelDrive::fuelTableText() << 5 << 4 << true << true << 1 << 80.0;
        // The escaped backslash makes one backslash in the corner cell; the CRLF endings must come
        // back unchanged from text().
        QTest::newRow("a named corner, CRLF")
            << QStringLiteral("kPa\\RPM\t500\t1000\r\n30\t40\t41\r\n60\t50\t52\r\n") << 2 << 2
            << true << true << 0 << 40.0;
        // The header has three numbers and each row four, so the axis row has no corner cell;
        // 40.25 gives the two decimals expected.
        QTest::newRow("the speed axis without a corner")
            << QStringLiteral("500\t1000\t1500\n30\t40.25\t41.5\t42\n60\t50\t52\t53\n") << 2 << 3
            << true << true << 2 << 40.25;
        // The axis row comes last, after an empty cell, so row 0 is the 60 line and its first
        // value is 50.
        QTest::newRow("the speed axis under the table")
            << QStringLiteral("60\t50\t52\n30\t40\t41\n\t800\t1600\n") << 2 << 2 << true << true
            << 0 << 50.0;
        // The numbers down the first column are 1000 and 2000, so RPM is read down the rows and
        // rpmOnColumns is false.
        QTest::newRow("RPM down the rows")
            << QStringLiteral("\t30\t60\t90\n1000\t40\t50\t60\n2000\t42\t52\t62\n") << 2 << 3
            << true << false << 0 << 40.0;
        // 3,25 must read as 3.25, and the comma must be kept when the text is written back.
        QTest::newRow("a decimal comma")
            << QStringLiteral("\t1000\t2000\n50\t3,25\t3,5\n100\t4,75\t5,0\n") << 2 << 2 << true
            << true << 2 << 3.25;
        // Without axes, columnAxis() is empty; the trailing tab on each line must survive the
        // round trip.
        QTest::newRow("values alone, trailing tabs")
            << QStringLiteral("1.5\t2.5\t\n3.5\t4.5\t\n") << 2 << 2 << false << true << 1 << 1.5;
    }

    void pastedTablesAreReadAndWrittenBack()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, axes);
        QFETCH(bool, rpmOnColumns);
        QFETCH(int, decimals);
        QFETCH(double, firstValue);
        const Veltrane::Result<PastedTable> table = PastedTable::read(text);
        QVERIFY2(table, qPrintable(table.error()));
        QCOMPARE(table->rows(), rows);
        QCOMPARE(table->columns(), columns);
        // Whether axes were found is judged by a non-empty column axis.
        QCOMPARE(!table->columnAxis().empty(), axes);
        QCOMPARE(table->rpmOnColumns(), rpmOnColumns);
        QCOMPARE(table->decimals(), decimals);
        QCOMPARE(table->value(0, 0), firstValue);
        // Copied back unchanged: the same text.
        QCOMPARE(table->text(), text);
        // A value changed is written in its cell, in the decimals and the mark pasted.
        std::vector<std::vector<double>> values{std::size_t(rows),
                                                std::vector<double>(std::size_t(columns))};
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                values[std::size_t(r)][std::size_t(c)] = table->value(r, c);
            }
        }
        // Adding a third forces rounding: 80 + 1/3 at one decimal must come back as 80.3, and
        // 40.25 + 1/3 at two as 40.58.
        values[0][0] = firstValue + 1.0 / 3;
        const Veltrane::Result<PastedTable> again = PastedTable::read(table->textWith(values));
        QVERIFY2(again, qPrintable(again.error()));
        QCOMPARE(again->value(0, 0), std::round((firstValue + 1.0 / 3) * std::pow(10, decimals)) /
                                         std::pow(10, decimals));
        // The last cell is left as read, so only the changed cell may differ after the rewrite.
        QCOMPARE(again->value(rows - 1, columns - 1), table->value(rows - 1, columns - 1));
    }

    // Each bad paste must fail, and its message must name the place, matched as a substring.
    void whatCannotBeReadIsSaidWithItsPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << QStringLiteral(" \n") << QStringLiteral("Nothing is pasted");
        QTest::newRow("a word among the values")
            << QStringLiteral("\t1000\t2000\n50\t3\tn/a\n") << QStringLiteral("Line 2, cell 3");
        QTest::newRow("a short row")
            << QStringLiteral("\t1000\t2000\n50\t3\t4\n100\t5\n") << QStringLiteral("Line 3");
        // The third breakpoint, 2000, is below the 3000 before it, and the message names it by its
        // place, counted from 1.
        QTest::newRow("an axis that turns") << QStringLiteral("\t1000\t3000\t2000\n50\t3\t4\t5\n")
                                            << QStringLiteral("breakpoint 3");
    }

    void whatCannotBeReadIsSaidWithItsPlace()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        const Veltrane::Result<PastedTable> table = PastedTable::read(text);
        QVERIFY(!table);
        QVERIFY2(table.error().contains(error), qPrintable(table.error()));
    }

    // Bilinear weights: a record between four breakpoints counts toward each as the ECU
    // interpolates; one beyond an end is held at it.
    void recordsCountTowardTheCellsAroundThem()
    {
        CorrectionFold fold(TableAxis({1000, 2000}), TableAxis({20, 40}));
        // 1250 is 0.25 of the way from 1000 to 2000, and 35 is 0.75 of the way from 20 to 40. So x
        // index 0 gets 0.75, x index 1 gets 0.25, y index 0 gets 0.25 and y index 1 gets 0.75.
        fold.take(1250, 35, 1.1);
        QCOMPARE(fold.cell(0, 0).weight, 0.75 * 0.25);
        QCOMPARE(fold.cell(1, 0).weight, 0.25 * 0.25);
        QCOMPARE(fold.cell(0, 1).weight, 0.75 * 0.75);
        QCOMPARE(fold.cell(1, 1).weight, 0.25 * 0.75);
        // 9000 is past the last RPM and 10 is below the first MAF, so the whole weight of 1 goes
        // to corner cell (1, 0).
        fold.take(9000, 10, 1.0);
        QCOMPARE(fold.cell(1, 0).weight, 0.25 * 0.25 + 1);
        // ratio sums weight times value: 0.0625 times 1.1 from the first record, plus 1 times 1.0.
        QCOMPARE(fold.cell(1, 0).ratio, 0.25 * 0.25 * 1.1 + 1);
    }

    // The drive with four cells 8 % lean: those cells say +8 %, the others 0, within 0.1 %.
    void theKnownDriveGivesItsCorrection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lean.log"));
        QVERIFY(FuelDrive::writeDrive(path, FuelDrive::leanCellsDrive()));
        const CorrectionFold fold = foldOf(path, driveSetup());
        // No filters are set, so every one of the drive's 600 records is taken.
        QCOMPARE(fold.recordsTaken(), qint64(600));
        for (int yi = 0; yi < 5; ++yi) {
            for (int xi = 0; xi < 4; ++xi) {
                // Default limits are used; a trusted cell needs enough weight, which each cell of
                // this drive has.
                const CellCorrection cell = correctionOf(fold.cell(xi, yi), {});
                QVERIFY(cell.percent);
                const double expected = FuelDrive::isLean(xi, yi) ? 8 : 0;
                QVERIFY2(std::abs(*cell.percent - expected) < 0.1,
                         qPrintable(
                             QStringLiteral("cell %1,%2: %3").arg(xi).arg(yi).arg(*cell.percent)));
                QVERIFY(cell.trusted);
            }
        }
        // Read in two pieces, as following reads the records added: the same fold.
        CorrectionReader reader(driveSetup(), {});
        // The second read starts at nextRecord(), here 137, the end given to the first read. Equal
        // weights afterwards show no record is counted twice or skipped across the split.
        QVERIFY(reader.read(span(path, 1, 137), {}));
        QCOMPARE(reader.nextRecord(), qint64(137));
        QVERIFY(reader.read(span(path, reader.nextRecord()), {}));
        for (int yi = 0; yi < 5; ++yi) {
            for (int xi = 0; xi < 4; ++xi) {
                QCOMPARE(reader.fold().cell(xi, yi).weight, fold.cell(xi, yi).weight);
            }
        }
    }

    // End to end without a window: the table pasted, the drive folded onto it, the new table
    // copied back: the four lean cells 8 % richer in their places, the rest as pasted.
    void theNewTableIsPastedBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lean.log"));
        QVERIFY(FuelDrive::writeDrive(path, FuelDrive::leanCellsDrive()));
        Veltrane::Result<PastedTable> pasted = PastedTable::read(FuelDrive::fuelTableText());
        QVERIFY(pasted);
        const Veltrane::Result<Veltrane::FuelTableLayout> table =
            Veltrane::FuelTableLayout::of(*pasted);
        QVERIFY(table);
        // The layout's axes ascend even though the paste lists MAF from 100 down to 20.
        QCOMPARE(table->x().breakpoints(), (std::vector<double>{1000, 2000, 3000, 4000}));
        QCOMPARE(table->y().breakpoints(), (std::vector<double>{20, 40, 60, 80, 100}));
        // The lowest load is pasted last.
        QCOMPARE(table->pastedCell(0, 0), std::pair(4, 0));
        // The layout's axes replace the setup's, so each fold cell lines up with a cell of the
        // pasted table.
        CorrectionSetup setup = driveSetup();
        setup.xAxis = table->x();
        setup.yAxis = table->y();
        const Veltrane::TableCorrection correction =
            Veltrane::correctTable(*table, foldOf(path, setup), {}, FuelTableKind::Proportional);
        // All 20 cells of the 4 by 5 table have enough weight to be trusted.
        QCOMPARE(correction.trusted, 20);
        const Veltrane::Result<PastedTable> back =
            PastedTable::read(Veltrane::newTableText(*table, correction));
        QVERIFY(back);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 4; ++column) {
                // Pasted row 0 is the top load, yi 4, hence yi = 4 - row.
                const int yi = 4 - row;
                const double old = pasted->value(row, column);
                // A proportional table scales with the correction: a lean cell of 50 is expected
                // back as 54.
                const double expected = FuelDrive::isLean(column, yi) ? old * 1.08 : old;
                // Within the correction's 0.1 % and the rounding to the table's one decimal.
                QVERIFY2(std::abs(back->value(row, column) - expected) <= old * 0.001 + 0.05001,
                         qPrintable(QStringLiteral("row %1 column %2: %3")
                                        .arg(row)
                                        .arg(column)
                                        .arg(back->value(row, column))));
                QCOMPARE(correction.isChanged(column, yi), FuelDrive::isLean(column, yi));
            }
        }
        const QString csv = Veltrane::correctionCsv(*table, correction, QStringLiteral("RPM"),
                                                    QStringLiteral("MAF"));
        QVERIFY(csv.startsWith(QStringLiteral("RPM,MAF,Old,Add %,Weight,Spread %,Trusted,New\n")));
        // One header line plus one line for each of the 20 cells gives 21 newlines.
        QCOMPARE(csv.count(QLatin1Char('\n')), 21);
    }

    // A target table on the fuel table's axes: the four cells meant to run 8 % lean (lambda
    // 1.08) need no fuel; one on other axes is refused.
    void aTargetTableIsTheMixtureWanted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lean.log"));
        QVERIFY(FuelDrive::writeDrive(path, FuelDrive::leanCellsDrive()));
        const Veltrane::Result<Veltrane::FuelTableLayout> table =
            Veltrane::FuelTableLayout::of(*PastedTable::read(FuelDrive::fuelTableText()));
        // The target rows follow the fuel table's order, highest load first, so the 1.08 entries
        // fall on the four lean cells.
        const QString targets = QStringLiteral("\t1000\t2000\t3000\t4000\n"
                                               "100\t1\t1\t1\t1\n"
                                               "80\t1\t1\t1\t1\n"
                                               "60\t1\t1.08\t1.08\t1\n"
                                               "40\t1\t1.08\t1.08\t1\n"
                                               "20\t1\t1\t1\t1\n");
        Veltrane::Result<Veltrane::CorrectionTarget> target =
            Veltrane::targetTableOf(*PastedTable::read(targets), *table);
        QVERIFY2(target, qPrintable(target.error()));
        CorrectionSetup setup = driveSetup();
        setup.target = *target;
        const CorrectionFold fold = foldOf(path, setup);
        for (int yi = 0; yi < 5; ++yi) {
            for (int xi = 0; xi < 4; ++xi) {
                // The lean cells now measure what their target asks for, so every cell wants close
                // to 0 %.
                const double percent = *correctionOf(fold.cell(xi, yi), {}).percent;
                QVERIFY2(std::abs(percent) < 0.2, qPrintable(QString::number(percent)));
            }
        }
        // Changing the last RPM breakpoint from 4000 to 5000 is enough to make the axes differ and
        // the target refused.
        const QString otherAxes =
            QString(targets).replace(QStringLiteral("4000"), QStringLiteral("5000"));
        QVERIFY(!Veltrane::targetTableOf(*PastedTable::read(otherAxes), *table));
    }

    void newValuesFollowTheTrustedCorrection_data()
    {
        QTest::addColumn<double>("old");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("weight");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("deadTime");
        QTest::addColumn<double>("expected");
        const int ve = int(FuelTableKind::Proportional);
        const int pw = int(FuelTableKind::PulseWidth);
        // 50 times 1.08 is 54.
        QTest::newRow("trusted, +8 %") << 50.0 << 8.0 << 40.0 << ve << 0.0 << 54.0;
        // -5 % takes 50 to 47.5.
        QTest::newRow("richer, -5 %") << 50.0 << -5.0 << 40.0 << ve << 0.0 << 47.5;
        // +15 % is held to 55, a 10 % step, under the default limits.
        QTest::newRow("held at the limit, +15 %") << 50.0 << 15.0 << 40.0 << ve << 0.0 << 55.0;
        // A weight of 10 is below the default fewest weight and a weight of 40 is not, so this
        // cell stays at 50.
        QTest::newRow("too few records: unchanged") << 50.0 << 8.0 << 10.0 << ve << 0.0 << 50.0;
        // Only the part past the dead time scales: (3 - 1) times 1.08 plus 1 is 3.16.
        QTest::newRow("pulse width past the dead time") << 3.0 << 8.0 << 40.0 << pw << 1.0 << 3.16;
    }

    void newValuesFollowTheTrustedCorrection()
    {
        QFETCH(double, old);
        QFETCH(double, percent);
        QFETCH(double, weight);
        QFETCH(int, kind);
        QFETCH(double, deadTime);
        QFETCH(double, expected);
        const double ratio = 1 + percent / 100;
        // Every record has the same ratio, so the spread is zero. For example, weight 40 at +8 %
        // gives sums of 40, 43.2 and 46.656: the mean is 1.08 and the mean square is 1.1664, which
        // is 1.08 squared.
        const CorrectionFold::Sums sums{weight, weight * ratio, weight * ratio * ratio};
        const CorrectionLimits limits;
        const CellCorrection cell = correctionOf(sums, limits);
        // A cell is trusted exactly when its weight reaches the limit's fewest weight.
        QCOMPARE(cell.trusted, weight >= limits.fewestWeight);
        QVERIFY(std::abs(*cell.spreadPercent) < 1e-5);
        QVERIFY(
            std::abs(Veltrane::correctedValue(old, cell, limits, FuelTableKind(kind), deadTime) -
                     expected) < 1e-9);
    }

    // The preset leaves out a cold engine, fuel cut and the records of a throttle transient
    // and its hold-off; without it they skew the cells.
    void thePresetKeepsTheRecordsThatTellTheTruth()
    {
        std::vector<FuelDrive::Record> drive = FuelDrive::leanCellsDrive();
        for (FuelDrive::Record &record : drive) {
            // Each record is rewritten to steady readings at the same RPM and MAF with a mixture
            // of 1.0, so an undisturbed cell should need 0 %.
            record.readings = FuelDrive::steadyReadings(*record.readings[FuelDrive::Rpm],
                                                        *record.readings[FuelDrive::Maf], 1.0);
        }
        // A cold start, rich; an overrun, no fuel and lean; a stab of the throttle, lean, and
        // the records just after it, rich.
        for (std::size_t i = 0; i < 40; ++i) {
            // The first 40 records are a cold engine, water at 30, and run rich.
            drive[i].readings[FuelDrive::Water] = 30;
            drive[i].readings[FuelDrive::AirFuel] = 0.85 * 147;
        }
        for (std::size_t i = 100; i < 130; ++i) {
            // Records 100 to 129 have no injection and read far lean, as on an overrun.
            drive[i].readings[FuelDrive::Inj] = 0;
            drive[i].readings[FuelDrive::AirFuel] = 2.0 * 147;
        }
        // A single throttle stab at record 200 reads lean, and the four records after it read
        // rich.
        drive[200].readings[FuelDrive::Tps] = 4.5;
        drive[200].readings[FuelDrive::AirFuel] = 1.3 * 147;
        for (std::size_t i = 201; i < 205; ++i) {
            drive[i].readings[FuelDrive::AirFuel] = 0.8 * 147;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("events.log"));
        QVERIFY(FuelDrive::writeDrive(path, drive));

        const Veltrane::CorrectionPreset preset = Veltrane::CorrectionPreset::of({});
        // The preset keeps only records with water above 70, which drops the 40 cold ones.
        QCOMPARE(preset.keepWhere, QStringList{QStringLiteral("Water > 70")});
        CorrectionSetup setup = driveSetup();
        for (const QString &line : preset.keepWhere) {
            // Each preset line is parsed and dereferenced without a check, so a line that fails to
            // parse would stop this test here.
            setup.keepWhere.push_back(*FindCondition::parse(line));
        }
        for (const QString &line : preset.events) {
            setup.events.push_back(*FindCondition::parse(line));
        }
        setup.throttle = preset.throttle;
        setup.throttleRatePerSecond = preset.throttleRatePerSecond;
        setup.holdOffSeconds = preset.holdOffSeconds;
        const CorrectionFold kept = foldOf(path, setup);
        const CorrectionFold all = foldOf(path, driveSetup());
        // 40 cold; 30 without fuel and the five of the half second after; the stab, its way
        // back down and the five after.
        QCOMPARE(kept.recordsTaken(), qint64(600 - 40 - (30 + 5) - (2 + 5)));
        double worstKept = 0;
        double worstAll = 0;
        for (int yi = 0; yi < 5; ++yi) {
            for (int xi = 0; xi < 4; ++xi) {
                worstKept =
                    std::max(worstKept, std::abs(*correctionOf(kept.cell(xi, yi), {}).percent));
                worstAll =
                    std::max(worstAll, std::abs(*correctionOf(all.cell(xi, yi), {}).percent));
            }
        }
        // With the preset, every cell stays at 0 %; without it, at least one cell is skewed by
        // more than 5 %.
        QVERIFY2(worstKept < 1e-6, qPrintable(QString::number(worstKept)));
        QVERIFY(worstAll > 5);
    }

    // The narrowband sensors are never the mixture measured; a line of the preset that cannot
    // be read is said with the line.
    void aSetupThatCannotBeIsSaid_data()
    {
        QTest::addColumn<QString>("measurement");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("error");
        // O2(L) and O2(R) are refused as the measurement, and the message says narrowband.
        QTest::newRow("O2(L)") << "O2(L)"
                               << ""
                               << "narrowband";
        QTest::newRow("O2(R)") << "O2(R)"
                               << ""
                               << "narrowband";
        // "RMP > 3" cannot be read as a condition, and the message quotes the line.
        QTest::newRow("a line of the preset") << "A/F"
                                              << "RMP > 3"
                                              << "\"RMP > 3\"";
    }

    void aSetupThatCannotBeIsSaid()
    {
        QFETCH(QString, measurement);
        QFETCH(QString, event);
        QFETCH(QString, error);
        Veltrane::CorrectionPreset preset = Veltrane::CorrectionPreset::of({});
        preset.events << event;
        const Veltrane::Result<CorrectionSetup> setup =
            Veltrane::setupOf(TableAxis({1000, 2000}), TableAxis({20, 40}), {},
                              QStringLiteral("RPM"), QStringLiteral("MAF"), measurement, preset);
        QVERIFY(!setup);
        QVERIFY2(setup.error().contains(error), qPrintable(setup.error()));
    }

    // A sensor that reports a record late: each record's mixture is taken from the record
    // after it when the delay is one record's time, and half-way between at half of it.
    void theSensorDelayShiftsByExactlyItsTime()
    {
        std::vector<FuelDrive::Record> drive;
        // 200 records, 100 ms apart, alternate between 1000 and 3000 rpm at MAF 20, so one
        // record's time is 0.1 s.
        for (int k = 0; k < 200; ++k) {
            // Two cells in turn; the mixture of each cell, rich at 1000 rpm and lean at 3000,
            // reaches the sensor a record later.
            const bool low = k % 2 == 0;
            // 1000 rpm (xi 0) reports 1.1 and 3000 rpm (xi 2) reports 0.9.
            const double reported = low ? 1.1 : 0.9;
            drive.push_back(
                {qint64(k) * 100, FuelDrive::steadyReadings(low ? 1000 : 3000, 20, reported)});
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("late.log"));
        QVERIFY(FuelDrive::writeDrive(path, drive));
        CorrectionSetup setup = driveSetup();
        const auto percentAt = [&](double delay, int xi) {
            // The lambda captures setup by reference and changes only its delay before each fold.
            setup.sensorDelaySeconds = delay;
            return *correctionOf(foldOf(path, setup).cell(xi, 0), {}).percent;
        };
        // With no delay, xi 0 keeps its own 1.1 reading: +10 %.
        QVERIFY(std::abs(percentAt(0, 0) - 10) < 1e-6);
        // A delay of 0.1 s, one record, gives xi 0 the next record's 0.9: -10 %.
        QVERIFY(std::abs(percentAt(0.1, 0) + 10) < 1e-6);
        // At the same delay, xi 2 takes the 1.1 of the record after it: +10 %.
        QVERIFY(std::abs(percentAt(0.1, 2) - 10) < 1e-6);
        // Half a record's delay averages 1.1 and 0.9 to 1.0, so the cell wants 0 %.
        QVERIFY(std::abs(percentAt(0.05, 0)) < 1e-6);
    }
};

// The tests run without a GUI application object, since none of them opens a window.
QTEST_GUILESS_MAIN(TestFuelCorrection)
#include "tst_fuelcorrection.moc"
