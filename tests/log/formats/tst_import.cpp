// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Other loggers' logs brought in: each form recognised from its header, units converted, sparse
// and missing cells, the binary log of both versions, map files, and the sources that cannot be
// read, each with its reason and nothing written.
#include "SampleLogs.h"
#include "log/channels/ChannelsFile.h"
#include "log/file/LogRecord.h"
#include "log/formats/HeaderCell.h"
#include "log/formats/LogImport.h"
#include "log/formats/ReadingTable.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

using Veltrane::ImportSource;
using Veltrane::LogImport;
using Veltrane::LogRecord::LineCount;

namespace {

// A record as the imported log writes it: the date/time line and thirteen readings.
QByteArray record(const char *time, const QList<const char *> &readings)
{
    // Each line, the date/time one included, ends in CRLF, so a record of thirteen readings is
    // fourteen lines, and expected bytes built here can be compared byte for byte with what the
    // importer writes.
    QByteArray lines = QByteArray(time) + "\r\n";
    for (const char *reading : readings) {
        lines += QByteArray(reading) + "\r\n";
    }
    return lines;
}

// Starts from the sample binary log with two records of the given version and overwrites
// bytes.size() bytes at offset at in place, so the length never changes; the broken-source rows
// use it to damage one spot of an otherwise readable log.
QByteArray mlgWith(int version, qsizetype at, QByteArray bytes)
{
    QByteArray log = Veltrane::SampleLogs::mlg(2, version);
    log.replace(at, bytes.size(), bytes);
    return log;
}

} // namespace

class TestImport final : public QObject {
    Q_OBJECT
private:
    // One temporary folder for the whole run: every source, map and written log of the tests lives
    // in it and goes with it when the test object is destroyed.
    QTemporaryDir m_dir;

    // The source written under name, last modified at 08:00 on the day of the sample drive.
    QString source(const QString &name, const QByteArray &bytes)
    {
        // An existing file of the same name is overwritten, so rows that reuse a name each start
        // from their own bytes.
        const QString path = m_dir.filePath(name);
        if (!writeFile(path, bytes)) {
            qFatal("cannot write %s", qPrintable(path));
        }
        // The modification time is fixed because a log with no start of its own is dated from it;
        // that is why the expected records of such sources begin at 2026/11/14 08:00:00.000.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime(QDate(2026, 11, 14), QTime(8, 0), Qt::UTC),
                              QFileDevice::FileModificationTime)) {
            qFatal("cannot date %s", qPrintable(path));
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Every test writes into m_dir, so without a usable folder nothing after this can run.
        QVERIFY(m_dir.isValid());
        // Logged times are wall-clock times: read and written in one zone, whatever the machine's.
        qputenv("TZ", "UTC");
        tzset();
    }

    // Channel names as loggers write them, and the reading each is: its words against every
    // reading's names, the longest run of words winning; a channel that aims at a reading is
    // none.
    void namesFindTheirReading_data()
    {
        // Each row gives a channel name, the unit written beside it (empty when none) and the
        // reading it should be taken as.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("reading"); // empty: none
        // The unit is added to the row's tag, so a name listed twice with different units ("Fuel
        // Temp", "Coolant") still gets a tag of its own.
        const auto row = [](const char *name, const char *reading, const char *unit = "") {
            QTest::newRow(QByteArray(name) + (*unit != 0 ? QByteArray(" (") + unit + ")" : ""))
                << QString::fromUtf8(name) << QString::fromUtf8(unit) << QString::fromUtf8(reading);
        };
        row("PLX Engine Speed", "RPM");
        row("Engine Speed", "RPM");
        row("engine/rpm", "RPM");
        row("engineRPM", "RPM");
        row("engine/throttle", "TPS");
        row("engine/coolant", "Water");
        row("Vehicle Speed", "Speed");
        row("VBatt", "Battery");
        row("Battery V", "Battery");
        row("CLT", "Water");
        row("Coolant", "Water");
        row("Timing: ignition", "Timing");
        row("Advance", "Timing");
        row("Advance _Current", "Timing");
        row("O2 Sensor 2", "O2(R)");
        row("Wideband Lambda", "A/F");
        row("AFR", "A/F");
        // A target or an error is about the A/F reading but is not it, so the name's words alone
        // must not win.
        row("AFR Target", "");
        row("Lambda error", "");
        row("MAP", "");
        row("FuelLoad", "");
        row("Fuel Pressure", "");
        row("Fuel Temp", "Fuel");
        row("Latitude", "");
        // The short names of a tuning suite's ECU family, and its rates and corrections.
        row("TP", "TPS");
        row("SparkAdv", "Timing");
        row("PW", "INJ");
        row("tpsDOT", "");
        row("TPS DOT", "");
        row("mapDOT", "");
        row("rpm/s", "");
        // The same name as a reading, but in a unit of change per second, is a rate and takes no
        // reading.
        row("RPM", "", "rpm/s");
        row("MAT", "");
        row("IAT", "");
        row("EGO cor1", "");
        row("Fuel: Accel enrich", "");
        // "Fuel" with a temperature unit is the fuel temperature reading, while "Fuel: Accel
        // enrich" and "Fuel Pressure" above take none.
        row("Fuel", "Fuel", "°C");
        row("AFRtgt1", "");
        row("Timing Trim", "");
        row("Knock Delta", "");
        row("RPM Limit", "");
        // Camel case, separators and numbered sensors.
        row("EngineTemp", "Water");
        row("Batt_V", "Battery");
        row("engine.coolant", "Water");
        row("sensors/tps1", "TPS");
        row("Lambda 1", "A/F");
        row("EGO2", "O2(R)");
        row("O2S11", "O2(L)");
        row("PLX O2 - Wideband", "A/F", "Lambda");
        row("Wideband O2", "A/F");
        // A unit of another quantity takes no reading by its name.
        row("Total fuel economy", "", "MPG");
        row("Fuel Temp", "", "L/100km");
        row("Coolant", "", "kPa");
        row("Coolant Temp", "", "%");
        row("Water Temp", "", "V");
        row("Engine Temp", "Water", "F");
        row("Speed", "Speed", "MPH");
        row("MAF", "", "g/s");
        row("Throttle Position(Manifold)", "TPS", "%");
    }

    void namesFindTheirReading()
    {
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(QString, reading);
        // The unit is parsed with the name as context, then the name, that parsed unit and the raw
        // unit text are judged together, as an import does for each column.
        const Veltrane::ReadingTable::NameVerdict verdict =
            Veltrane::ReadingTable::judgeName(name, Veltrane::importUnitOf(unit, name), unit);
        const std::optional<Veltrane::ReadingTable::NameMatch> &match = verdict.match;
        // A name a reading's words are in, but passed over, says why.
        if (!match && verdict.passedOver) {
            QVERIFY(!verdict.passedOver->why.isEmpty());
        }
        // With no match the actual value is an empty string, which equals the empty reading column
        // of the rows that expect none.
        QCOMPARE(
            match ? QLatin1String(Veltrane::LogRecord::ReadingNames.at(std::size_t(match->reading)))
                  : QLatin1String(),
            reading);
    }

    // Header cells in every form loggers write them: the name, the unit, and a race logger's
    // range and rate.
    void headerCellsSayNameAndUnit_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        // The optional lowest, highest and rate joined by spaces, each only when the cell holds
        // it.
        QTest::addColumn<QString>("details"); // lowest, highest, rate
        // The race logger packs five fields in one cell separated by "|": quoted name and unit,
        // then lowest, highest and rate.
        QTest::newRow("race logger") << R"("Speed"|"MPH"|0.0|150.0|10)"
                                     << "Speed"
                                     << "MPH"
                                     << "0 150 10";
        QTest::newRow("race logger, no unit") << R"("RPM"|""|0|10000|10)"
                                              << "RPM"
                                              << ""
                                              << "0 10000 10";
        QTest::newRow("race logger, camel case") << R"("EngineTemp"|"F"|0|300|1)"
                                                 << "EngineTemp"
                                                 << "F"
                                                 << "0 300 1";
        QTest::newRow("OBD app") << "Engine RPM(rpm)"
                                 << "Engine RPM"
                                 << "rpm"
                                 << "";
        QTest::newRow("OBD app, two brackets") << "Speed (OBD)(km/h)"
                                               << "Speed (OBD)"
                                               << "km/h"
                                               << "";
        QTest::newRow("ECU logger") << "Coolant Temperature (F)"
                                    << "Coolant Temperature"
                                    << "F"
                                    << "";
        QTest::newRow("square brackets") << "Vehicle Speed [mph]"
                                         << "Vehicle Speed"
                                         << "mph"
                                         << "";
        QTest::newRow("wideband maker") << "PLX O2 - Wideband (Lambda)"
                                        << "PLX O2 - Wideband"
                                        << "Lambda"
                                        << "";
        // An underscore splits off a unit only when what follows reads as one; "Lambda_1" below
        // keeps its whole name.
        QTest::newRow("underscore") << "Batt_V"
                                    << "Batt"
                                    << "V"
                                    << "";
        QTest::newRow("underscore, a longer unit") << "Boost_psi"
                                                   << "Boost"
                                                   << "psi"
                                                   << "";
        QTest::newRow("underscore, no unit") << "Lambda_1"
                                             << "Lambda_1"
                                             << ""
                                             << "";
        QTest::newRow("a bare name") << "SparkAdv"
                                     << "SparkAdv"
                                     << ""
                                     << "";
    }

    void headerCellsSayNameAndUnit()
    {
        QFETCH(QString, cell);
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(QString, details);
        const Veltrane::HeaderCell read = Veltrane::readHeaderCell(cell);
        QCOMPARE(read.name, name);
        QCOMPARE(read.unit, unit);
        QStringList said;
        // Absent values are skipped, so a cell with no range or rate gives an empty string,
        // matching the empty details of the other rows.
        for (const std::optional<double> &value : {read.lowest, read.highest, read.rate}) {
            if (value) {
                // QString::number drops a zero fraction, so 0.0 and 150.0 are compared as "0" and
                // "150".
                said << QString::number(*value);
            }
        }
        QCOMPARE(said.join(u' '), details);
    }

    // The README's and the manual's tables of readings name the units the code writes them in.
    void theTablesOfReadingsAreTheCodes_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("README") << "README.md";
        QTest::newRow("manual") << "docs/manual.md";
    }

    void theTablesOfReadingsAreTheCodes()
    {
        QFETCH(QString, document);
        // The documents are found two folders above the fixtures folder, so this test needs the
        // source tree beside the build.
        QFile manual(fixturesFolder() + QStringLiteral("/../../") + document);
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(manual.readAll());
        // Every reading must have its row; the table may hold more text, but a reading missing
        // from it, or listed with another unit, fails here.
        for (int r = 0; r < Veltrane::LogRecord::ReadingCount; ++r) {
            // The row begins after a newline so that only a table row at the start of a line
            // matches, not the same text inside a sentence.
            const QString row =
                QStringLiteral("\n| %1 | %2 |")
                    .arg(QLatin1String(Veltrane::LogRecord::ReadingNames.at(std::size_t(r))),
                         Veltrane::ReadingTable::unitOf(r));
            QVERIFY2(text.contains(row), qPrintable(row));
        }
    }

    // Units as loggers write them, and what a value in each becomes in its reading's unit.
    void unitsConvertToTheReadings_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("reading");
        QTest::addColumn<double>("value");
        // NaN marks a unit with no conversion to the reading's; it cannot be compared with ==,
        // hence the isnan check below.
        QTest::addColumn<double>("converted"); // NaN: written as given
        constexpr double AsGiven = std::numeric_limits<double>::quiet_NaN();
        // Reading indices in LogRecord order: 9 is Water and 12 is A/F, as the import rows below
        // also place them.
        constexpr int Water = 9;
        constexpr int AirFuel = 12;
        QTest::newRow("°F") << "°F" << Water << 212.0 << 100.0;
        QTest::newRow("K") << "K" << Water << 373.15 << 100.0;
        QTest::newRow("°C, as it is") << "°C" << Water << 90.0 << 90.0;
        // Speed is written in km/h: 10 mph × 1.609344 = 16.09344, and 10 m/s × 3.6 = 36.
        QTest::newRow("mph") << "mph" << 0 << 10.0 << 16.09344;
        QTest::newRow("m/s") << "m/s" << 0 << 10.0 << 36.0;
        // A/F is written as ten times the ratio: λ 1.0 becomes 14.7 × 10 = 147, λ 0.9 becomes
        // 132.3, and an AFR of 14.7 becomes 147.
        QTest::newRow("λ") << "λ" << AirFuel << 1.0 << 147.0;
        QTest::newRow("lambda") << "Lambda" << AirFuel << 0.9 << 132.3;
        QTest::newRow("AFR") << "AFR" << AirFuel << 14.7 << 147.0;
        // Reading 6 is written in milliseconds: 2500 µs and 0.0025 s are both 2.5 ms.
        QTest::newRow("µs") << "µs" << 6 << 2500.0 << 2.5;
        QTest::newRow("s") << "s" << 6 << 0.0025 << 2.5;
        // Reading 2 (TPS) is in volts and reading 8 in per cent, so neither unit converts to the
        // other and the value is written as given.
        QTest::newRow("per cent for volts: no relation") << "%" << 2 << 40.0 << AsGiven;
        QTest::newRow("volts for per cent: no relation") << "V" << 8 << 2.0 << AsGiven;
        QTest::newRow("degrees") << "deg" << 7 << 15.0 << 15.0;
    }

    void unitsConvertToTheReadings()
    {
        QFETCH(QString, unit);
        QFETCH(int, reading);
        QFETCH(double, value);
        QFETCH(double, converted);
        const Veltrane::ImportUnit from = Veltrane::importUnitOf(unit);
        // Every unit in the table must be known; an unknown one would make a passing "no
        // conversion" row mean nothing.
        QVERIFY(from != Veltrane::ImportUnit::Unknown);
        const Veltrane::UnitConversion conversion = Veltrane::UnitConversion::between(
            from, Veltrane::ReadingTable::readings().at(std::size_t(reading)).unit);
        if (std::isnan(converted)) {
            QVERIFY(conversion.isNone());
            // A conversion that is none must come from a different unit: the same unit on both
            // sides would have to give an identity conversion, as "°C" and "deg" do above.
            QVERIFY(from != Veltrane::ReadingTable::readings().at(std::size_t(reading)).unit);
            return;
        }
        // The tolerance of 1e-9 absorbs floating-point rounding in factors such as 1.609344
        // without letting a wrong factor pass.
        QVERIFY(std::abs(conversion.apply(value) - converted) < 1e-9);
    }

    void importsEachForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Map file text, empty when the row uses none; written beside the source before it is
        // inspected.
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("conversions");
        QTest::addColumn<QByteArray>("expected");

        // No start in its header or name, so the start is the file's modification time set by
        // source(); the rows' seconds are added to it.
        QTest::newRow("a CSV with a Time column, started when last written")
            << "generic.csv"
            << QByteArray("Time,RPM,Speed,TPS,Water,Battery,AFR\r\n"
                          "0.000,850,0,0.45,85.0,14.1,14.7\r\n"
                          "0.225,900,5,0.50,85.1,14.0,14.6\r\n")
            << ""
            << "a CSV of channels with a time column" << QStringList{"A/F: A/F to A/F × 10"}
            << record("2026/11/14 08:00:00.000", {"0", "850", "0.45", "-", "-", "-", "-", "-", "-",
                                                  "85.0", "-", "14.1", "147.0"}) +
                   record("2026/11/14 08:00:00.225", {"5", "900", "0.50", "-", "-", "-", "-", "-",
                                                      "-", "85.1", "-", "14.0", "146.0"});
        // A quoted "2,500" is a thousands group, but "2,50" and "1,2345" are not well grouped; the
        // expected second record keeps RPM 2500 and Speed 10 from the first, so such cells are
        // treated as no value and held.
        QTest::newRow("quoted commas in a comma-separated CSV group thousands")
            << "grouped.csv"
            << QByteArray("Time,RPM,Speed,Water\n"
                          "0.0,\"2,500\",10,\"1,234.5\"\n"
                          "0.5,\"2,50\",\"1,2345\",\"12,345,678\"\n")
            << ""
            << "a CSV of channels with a time column" << QStringList()
            << record("2026/11/14 08:00:00.000",
                      {"10", "2500", "-", "-", "-", "-", "-", "-", "-", "1234.5", "-", "-", "-"}) +
                   record("2026/11/14 08:00:00.500", {"10", "2500", "-", "-", "-", "-", "-", "-",
                                                      "-", "12345678", "-", "-", "-"});
        // With tabs between cells the comma is free to be a decimal point: "2500,5" is 2500.5 and
        // "80,25" is 80.25.
        QTest::newRow("a decimal comma where a tab separates cells")
            << "decimal.csv" << QByteArray("Time\tRPM\tWater\tSpeed\n0,0\t2500,5\t80,25\t10\n")
            << ""
            << "a CSV of channels with a time column" << QStringList()
            << record("2026/11/14 08:00:00.000",
                      {"10", "2500.5", "-", "-", "-", "-", "-", "-", "-", "80.25", "-", "-", "-"});
        // The signature and the capture date form a preamble before the header; the units row
        // under the names is what marks 185.0 °F as Fahrenheit, converted to (185 − 32) × 5 / 9 =
        // 85.0 °C.
        QTest::newRow("a tuning suite's log: preamble, tabs, units row, °F")
            << "pull.msl"
            << QByteArray("\"MS2Extra comms342h2: MS/Extra format 342h2 ****\"\n"
                          "\"Capture Date: Sat Nov 14 08:12:03 CET 2026\"\n"
                          "Time\tSecL\tRPM\tMAP\tTPS\tAFR\tCLT\tBatt V\tPW\tSpkAdv\n"
                          "s\tsec\tRPM\tkPa\t%\tAFR\t\xC2\xB0"
                          "F\tv\tms\tdeg\n"
                          "0.000\t0\t850\t35.2\t0.0\t14.7\t185.0\t14.1\t2.10\t15.0\n"
                          "0.100\t0\t860\t35.0\t0.0\t14.6\t185.2\t14.1\t2.12\t15.5\n")
            << ""
            << "a tuning suite's tab-separated log with a units row (.msl)"
            << QStringList{"Water: °F to °C", "A/F: A/F to A/F × 10",
                           "TPS: % written as given (read in V)"}
            << record("2026/11/14 08:12:03.000", {"-", "850", "0.0", "-", "-", "-", "2.10", "15.0",
                                                  "-", "85.0", "-", "14.1", "147.0"}) +
                   record("2026/11/14 08:12:03.100", {"-", "860", "0.0", "-", "-", "-", "2.12",
                                                      "15.5", "-", "85.1", "-", "14.1", "146.0"});
        // The GPS time in the second row is "-", and so is RPM: the time comes from the device
        // column and RPM holds 1500; 30 mph is 48.28 km/h, written as 48.3, and 181 °F is 82.8 °C.
        QTest::newRow("an OBD app's CSV: device times, mph, °F, \"-\" for no value")
            << "obd.csv"
            << QByteArray("GPS Time, Device Time, Longitude, Latitude,Speed (OBD)(mph),"
                          "Engine RPM(rpm),Engine Coolant Temperature(\xC2\xB0"
                          "F)\n"
                          "Sat Nov 14 08:12:03 GMT 2026,14-Nov-2026 08:12:03.225,-,-,30.0,1500,"
                          "180.0\n"
                          "-,14-Nov-2026 08:12:03.450,-,-,31.0,-,181.0\n")
            << ""
            << "an OBD phone app's CSV" << QStringList{"Speed: mph to km/h", "Water: °F to °C"}
            << record("2026/11/14 08:12:03.225",
                      {"48.3", "1500", "-", "-", "-", "-", "-", "-", "-", "82.2", "-", "-", "-"}) +
                   record("2026/11/14 08:12:03.450", {"49.9", "1500", "-", "-", "-", "-", "-", "-",
                                                      "-", "82.8", "-", "-", "-"});
        // Time is in milliseconds, so 250 becomes 0.250 s; A/F keeps the source's two decimals
        // (14.70 becomes 147.00) and 10 mph is 16.1 km/h.
        QTest::newRow("a Subaru ECU logger's CSV: milliseconds, mph, F")
            << "subaru.csv"
            << QByteArray("Time (msec),Engine Speed (rpm),Vehicle Speed (mph),Throttle Opening "
                          "Angle (%),Mass Airflow Sensor Voltage (V),Coolant Temperature (F),"
                          "Ignition Total Timing (degrees),A/F Sensor #1 (AFR),Battery Voltage "
                          "(V),Injector Pulse Width (ms)\n"
                          "0,800,0,0.0,1.25,190,15.0,14.70,14.10,2.50\n"
                          "250,850,10,5.5,1.30,190,16.5,14.60,14.05,2.55\n")
            << ""
            << "a Subaru ECU logger's CSV"
            << QStringList{"Speed: mph to km/h", "Water: °F to °C", "A/F: A/F to A/F × 10",
                           "TPS: % written as given (read in V)"}
            << record("2026/11/14 08:00:00.000", {"0.0", "800", "0.0", "1.25", "-", "-", "2.50",
                                                  "15.0", "-", "87.8", "-", "14.10", "147.00"}) +
                   record("2026/11/14 08:00:00.250",
                          {"16.1", "850", "5.5", "1.30", "-", "-", "2.55", "16.5", "-", "87.8", "-",
                           "14.05", "146.00"});
        // The BOM is skipped and quotes stripped; the blank line is no row; blank cells hold the
        // last value (RPM 850, Battery 14.1, Speed 5); λ 0.98 × 147 = 144.06 and 1.02 × 147 =
        // 149.94.
        QTest::newRow("semicolons, decimal commas, a BOM, quotes, sparse cells, lambda")
            << "comma.csv"
            << QByteArray("\xEF\xBB\xBF\"Time\";\"RPM\";\"Lambda\";Battery;Speed\n"
                          "0,000;850;1,00;14,1;0\n"
                          "0,250;;0,98;;5\n"
                          "\n"
                          "0,500;900;1,02;\"14,0\";\n")
            << ""
            << "a CSV of channels with a time column" << QStringList{"A/F: λ to A/F × 10 (× 147)"}
            << record("2026/11/14 08:00:00.000",
                      {"0", "850", "-", "-", "-", "-", "-", "-", "-", "-", "-", "14.1", "147.00"}) +
                   record("2026/11/14 08:00:00.250", {"5", "850", "-", "-", "-", "-", "-", "-", "-",
                                                      "-", "-", "14.1", "144.06"}) +
                   record("2026/11/14 08:00:00.500", {"5", "900", "-", "-", "-", "-", "-", "-", "-",
                                                      "-", "-", "14.0", "149.94"});
        // Two columns are enough: only A/F has a column, and every other reading is "-".
        QTest::newRow("a wideband controller's two columns")
            << "wideband.csv" << QByteArray("Time,AFR\n0.0,14.7\n0.1,12.9\n") << ""
            << "a CSV of channels with a time column" << QStringList{"A/F: A/F to A/F × 10"}
            << record("2026/11/14 08:00:00.000",
                      {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "147.0"}) +
                   record("2026/11/14 08:00:00.100",
                          {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "129.0"});
        // A phone app's export: UTF-16LE with its byte order mark, two lines of preamble (the
        // second of two fields, as a header would be), ", " between cells, a quoted cell.
        const QString phone = QStringLiteral(
            "Phone Logger 2.1\r\nStarted, 14-Nov-2026\r\n"
            "Time, Engine RPM (rpm), Throttle (%), Coolant (\u00B0F), \"Note\"\r\n"
            "0.0, 800, 5.1, 176.0, \"idle, warm\"\r\n0.5, 850, 7.0, 177.8, \"\"\r\n");
        // Built by hand as little-endian UTF-16, low byte then high byte of each unit, after the
        // FF FE byte order mark.
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : phone) {
            utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        }
        // The quoted Note cell with its comma stays one cell and takes no reading; 176 °F becomes
        // 80.0 °C and 177.8 °F becomes 81.0 °C.
        QTest::newRow("UTF-16 with preamble and \", \" between cells")
            << "phone.csv" << utf16 << ""
            << "a CSV of channels with a time column"
            << QStringList{"Water: °F to °C", "TPS: % written as given (read in V)"}
            << record("2026/11/14 08:00:00.000",
                      {"-", "800", "5.1", "-", "-", "-", "-", "-", "-", "80.0", "-", "-", "-"}) +
                   record("2026/11/14 08:00:00.500",
                          {"-", "850", "7.0", "-", "-", "-", "-", "-", "-", "81.0", "-", "-", "-"});
        // Windows-1252: the degree sign is one byte.
        QTest::newRow("Windows-1252")
            << "legacy.csv"
            << QByteArray("Time;RPM;Water (\xB0"
                          "F)\n0,0;900;212,0\n")
            << ""
            << "a CSV of channels with a time column" << QStringList{"Water: °F to °C"}
            << record("2026/11/14 08:00:00.000",
                      {"-", "900", "-", "-", "-", "-", "-", "-", "-", "100.0", "-", "-", "-"});
        // An ECU's export: channels named in blocks, rows of raw numbers under a clock of
        // time into the log.
        QTest::newRow("channel blocks")
            << "blocks.csv"
            << QByteArray("%DataLog%\r\nDataLogVersion : 1.1\r\nLog : 2026/11/14 08:12:03\r\n"
                          "Channel : RPM\r\nID : 384\r\nType : EngineSpeed\r\n"
                          "DisplayMaxMin : 20000,0\r\n"
                          "Channel : Coolant Temperature\r\nID : 448\r\nType : AbsTemperature\r\n"
                          "Channel : Throttle Position\r\nID : 416\r\nType : Percentage\r\n"
                          "00:00:00.000,850,3531,12\r\n00:00:01.020,860,3532,15\r\n")
            << ""
            << "an ECU's CSV export with its channels named in blocks" << QStringList()
            << record("2026/11/14 08:12:03.000",
                      {"-", "850", "12", "-", "-", "-", "-", "-", "-", "3531", "-", "-", "-"}) +
                   record("2026/11/14 08:12:04.020",
                          {"-", "860", "15", "-", "-", "-", "-", "-", "-", "3532", "-", "-", "-"});
        // The first row under the header holds no number, only a time and "-".
        QTest::newRow("a first row without a number")
            << "late.csv"
            << QByteArray("Device Time,Engine RPM(rpm)\n14-Nov-2026 08:12:03.000,-\n"
                          "14-Nov-2026 08:12:03.225,900\n")
            << ""
            << "an OBD phone app's CSV" << QStringList()
            << record("2026/11/14 08:12:03.000",
                      {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}) +
                   record("2026/11/14 08:12:03.225",
                          {"-", "900", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"});
        // The map names the time column, maps two readings by column name, declares Temp in °F
        // after ";" and sets the start, so 68 °F becomes 20.0 °C and 70 °F becomes 21.1 °C from
        // 09:00:00.
        QTest::newRow("names no map knows, given by a map file")
            << "odd.csv" << QByteArray("Stamp,Motor,Temp\n0.0,800,68\n0.5,810,70\n")
            << "# made for odd.csv\nTime = Stamp\nRPM = Motor\nWater = Temp ; F\n"
               "Start = 2026/11/14 09:00:00\n"
            << "a table of channels" << QStringList{"Water: °F to °C"}
            << record("2026/11/14 09:00:00.000",
                      {"-", "800", "-", "-", "-", "-", "-", "-", "-", "20.0", "-", "-", "-"}) +
                   record("2026/11/14 09:00:00.500",
                          {"-", "810", "-", "-", "-", "-", "-", "-", "-", "21.1", "-", "-", "-"});
        // Both versions of the binary log hold the same two records, so one expected text serves
        // both rows.
        const QByteArray fromMlg =
            record("2026/11/14 08:12:03.000", {"0.0", "1041", "0.48", "-", "-", "-", "-", "15.9",
                                               "-", "24.0", "-", "14.13", "145.53"}) +
            record("2026/11/14 08:12:03.225", {"0.0", "1063", "0.47", "-", "-", "-", "-", "16.0",
                                               "-", "24.1", "-", "14.08", "144.06"});
        for (const int version : {1, 2}) {
            QTest::addRow("the binary log, version %d", version)
                << "ecu.mlg" << Veltrane::SampleLogs::mlg(2, version) << ""
                << "the binary log of open-source ECU firmware (.mlg)"
                << QStringList{"A/F: λ to A/F × 10 (× 147)"} << fromMlg;
        }
    }

    void importsEachForm()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, map);
        QFETCH(QString, form);
        QFETCH(QStringList, conversions);
        QFETCH(QByteArray, expected);

        // Written through source(), so its modification time, and any start taken from it, is
        // fixed.
        const QString path = source(name, bytes);
        QString mapPath;
        // The map is always written under the same name; only the rows that give one pass a map
        // path, and the rest pass an empty one.
        if (!map.isEmpty()) {
            mapPath = m_dir.filePath(QStringLiteral("odd.map"));
            QVERIFY(writeFile(mapPath, map.toUtf8()));
        }
        // Recognition by content must agree with the form inspect() finds, or the player would not
        // offer to import this file.
        QVERIFY(LogImport::isForeignLog(path));
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path, mapPath);
        QVERIFY2(plan, qPrintable(plan.error()));
        QCOMPARE(plan->map.form(), form);
        // Only a source of channel blocks has something to say it did not bring in.
        QCOMPARE(!plan->source->notes().isEmpty(), plan->source->hasChannelBlocks());
        // The conversions, then the columns written as given.
        QCOMPARE(plan->map.conversionNotes() + plan->map.asGivenNotes(), conversions);
        // The default target keeps the source's folder and base name and takes a .log suffix;
        // completeBaseName keeps every dot but the last.
        const QString target = LogImport::defaultTarget(path);
        QCOMPARE(QFileInfo(target).fileName(), QFileInfo(name).completeBaseName() + ".log");
        const Veltrane::Result<qint64> written = LogImport::write(*plan, target);
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(readFileBytes(target), expected);
        // The count written must equal the records in the expected bytes: CRLF lines divided by
        // the lines of one record.
        QCOMPARE(*written, qint64(expected.count("\r\n") / LineCount));
    }

    // Logs other loggers wrote, as found: each imports with the readings a tuner expects of it,
    // its markers as marks-to-be, and says what it did not bring in; one without records is
    // refused with a clear message.
    void realLogsComeInRight_data()
    {
        QTest::addColumn<QString>("name");
        // Readings listed in LogRecord order, since the test collects them by walking the readings
        // from first to last.
        QTest::addColumn<QStringList>("readings"); // those with a column
        // Zero means the write must be refused; -1 means any positive count is accepted and only
        // checked against the file.
        QTest::addColumn<qint64>("records");       // 0: refused
        QTest::addColumn<int>("markers");
        QTest::addColumn<QString>("note");
        const QStringList firmware{"Speed", "RPM",   "TPS",     "INJ", "Timing",
                                   "IACV",  "Water", "Battery", "A/F"};
        QTest::newRow("v1, short") << "mlgconv_short.mlg" << firmware << qint64(66) << 0 << "";
        QTest::newRow("v1, with markers")
            << "mlgconv_markers.mlg" << firmware << qint64(43) << 9 << "";
        // The source's own note names the field it skipped; the import still goes on.
        QTest::newRow("v2, with a field of another type")
            << "mlgconv_v2.mlg" << firmware << qint64(5019) << 0
            << "field 69 () is of type 16, which this player does not read: skipped";
        QTest::newRow("v1, no record") << "mlgconv_blank.mlg" << firmware << qint64(0) << 0 << "";
        QTest::newRow("a tuning suite's .msl")
            << "megasquirt1_ms_test.msl"
            << QStringList{"RPM", "TPS", "O2(L)", "INJ", "Timing", "Water", "Battery"} << qint64(-1)
            << 0 << "";
    }

    void realLogsComeInRight()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, readings);
        QFETCH(qint64, records);
        QFETCH(int, markers);
        QFETCH(QString, note);
        // These logs are kept in the fixtures folder under realworld/, not generated by the test.
        const QString path = fixture(QStringLiteral("realworld/%1").arg(name).toUtf8().constData());
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
        QVERIFY2(plan, qPrintable(plan.error()));
        QStringList mapped;
        for (int r = 0; r < Veltrane::LogRecord::ReadingCount; ++r) {
            if (plan->map.column(r) != Veltrane::ImportMap::NoColumn) {
                mapped << QLatin1String(Veltrane::LogRecord::ReadingNames.at(std::size_t(r)));
            }
        }
        QCOMPARE(mapped, readings);
        QCOMPARE(plan->source->notes(), note.isEmpty() ? QStringList() : QStringList{note});
        const QString target = m_dir.filePath(name + QStringLiteral(".log"));
        const Veltrane::Result<qint64> written = LogImport::write(*plan, target);
        // A log without a record inspects fine but is refused at write time, and no partial file
        // is left.
        if (records == 0) {
            QVERIFY(!written);
            QCOMPARE(written.error(),
                     QStringLiteral("It holds no row of readings under its header."));
            QVERIFY(!QFileInfo::exists(target));
            return;
        }
        QVERIFY2(written, qPrintable(written.error()));
        if (records > 0) {
            QCOMPARE(*written, records);
        }
        // A log of whole records, which the player reads.
        QCOMPARE(readFileBytes(target).count("\r\n"), *written * LineCount);
        QCOMPARE(int(plan->markers.size()), markers);
        for (const auto &marker : plan->markers) {
            // Markers refer to records counted from 1, so each must fall within the records
            // written.
            QVERIFY(marker.record >= 1 && marker.record <= *written);
            QVERIFY(marker.note.startsWith(QLatin1String("MARK ")));
        }
    }

    // Logs in the shapes other loggers write (made here, tests/fixtures/loggers): each reading
    // from its column, in the player's units, the times as logged, the markers as marks, and
    // the columns passed over said with why.
    void loggersShapesComeInRight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("form");
        // "Reading=Column", with "*k" for a factor or ":F" for °F to °C.
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QStringList>("marks");      // "record: note"
        // Each entry only has to occur inside one of the plan's notes, so a note may say more than
        // the entry.
        QTest::addColumn<QStringList>("passedOver"); // a part of each note
        QTest::newRow("tuning suite, signature and marker")
            << "ms2extra-signature.csv"
            << "a tuning suite's tab-separated log (.msl)"
            << QStringList{"RPM=RPM",         "TPS=TP",    "O2(L)=O2",       "INJ=PW",
                           "Timing=SparkAdv", "Water=CLT", "Battery=Batt V", "A/F=AFR*10"}
            << "2026/11/14 08:00:00.000"
            << "2026/11/14 08:00:02.900"
            << "Time from \"Time\""
            << QStringList{"11: MARK 001 - RESET - Wed Sep 16 00:45:33 MST 2009"}
            << QStringList{"\"tpsDOT\": not TPS", "\"MAT\": the intake air's temperature",
                           "\"Fuel: Accel enrich\": not Fuel", "\"EGO cor1\": not O2(L)"};
        QTest::newRow("phone app re-saved, minutes and seconds")
            << "phone-resaved.csv"
            << "an OBD phone app's CSV"
            << QStringList{"Speed=Speed (OBD)", "RPM=Engine RPM", "TPS=Throttle Position(Manifold)",
                           "Water=Engine Coolant Temperature:F"}
            << "2026/11/14 07:59:58.000"
            << "2026/11/14 08:00:12.500"
            << "Time from \"Device Time\"" << QStringList()
            << QStringList{"\"Total fuel economy\" (MPG): not Fuel, as MPG is not a unit of a "
                           "temperature"};
        QTest::newRow("race logger, named .log")
            << "race-logger.log"
            << "a race logger's CSV (\"name\"|\"unit\"|lowest|highest|rate)"
            << QStringList{"Speed=Speed*1.609344", "RPM=RPM", "TPS=TPS", "Water=EngineTemp:F",
                           "Battery=Battery"}
            << "2015/03/15 15:56:02.950"
            << "2015/03/15 15:56:06.850"
            << "Time from \"Utc\" (milliseconds since 1970)" << QStringList()
            << QStringList{"\"Latitude\" (Degrees): no reading is named so",
                           "\"LapTime\" (Min): a time; the time is from \"Utc\""};
        QTest::newRow("GPS time of day")
            << "gps-time.csv"
            << "a CSV of channels with a time column"
            << QStringList{"Speed=Speed*1.609344", "RPM=RPM"} << "2026/11/14 15:59:59.000"
            << "2026/11/14 16:00:02.800"
            << "Time from \"Time\" (a time of day written hhmmss)" << QStringList()
            << QStringList();
        QTest::newRow("numbered sensors, a wideband in lambda")
            << "numbered-sensors.csv"
            << "a CSV of channels with a time column"
            << QStringList{"RPM=engine/rpm", "TPS=sensors/tps1", "O2(R)=O2 Sensor 2",
                           "A/F=PLX O2 - Wideband*147"}
            << "2026/11/14 08:00:00.000"
            << "2026/11/14 08:00:04.750"
            << "Time from \"Time\"" << QStringList()
            << QStringList{"\"sensors/tps2\": TPS's sensor 2; TPS is from \"sensors/tps1\"",
                           "\"EGO2\": also O2(R)"};
    }

    void loggersShapesComeInRight()
    {
        QFETCH(QString, name);
        QFETCH(QString, form);
        QFETCH(QStringList, taken);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, time);
        QFETCH(QStringList, marks);
        QFETCH(QStringList, passedOver);
        // Copied through source() so that its modification time is fixed as for every other
        // source.
        const QByteArray bytes =
            readFileBytes(fixture(QStringLiteral("loggers/%1").arg(name).toUtf8().constData()));
        const QString path = source(name, bytes);
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
        QVERIFY2(plan, qPrintable(plan.error()));
        QCOMPARE(plan->map.form(), form);
        const Veltrane::ImportMap::Columns &columns = plan->source->columns();
        QCOMPARE(plan->map.timeNote(columns), time);
        const QStringList notes = plan->map.notTakenNotes(columns);
        for (const QString &part : passedOver) {
            QVERIFY2(std::any_of(notes.begin(), notes.end(),
                                 [&part](const QString &note) { return note.contains(part); }),
                     qPrintable(part + QStringLiteral(" not in ") + notes.join(u'|')));
        }
        const QString target = m_dir.filePath(name + QStringLiteral(".imported"));
        // Removed first so that a file left by an earlier run cannot stand in for this one.
        QFile::remove(target);
        const Veltrane::Result<qint64> written = LogImport::write(*plan, target);
        QVERIFY2(written, qPrintable(written.error()));
        const QList<QByteArray> lines = readFileBytes(target).split('\n');

        // The source's rows, as the test reads them: its separator, marker rows left out.
        QList<QByteArray> rows = bytes.split('\n');
        // Tab-separated if the first or second line has a tab: the second covers a quoted
        // signature line that stands before a tabbed header.
        const char separator =
            rows.first().contains('\t') || rows.at(1).contains('\t') ? '\t' : ',';
        // A quoted, tab-separated first line is a signature, so the header is the second line; the
        // test's reading does not handle a longer preamble.
        const qsizetype header = rows.first().startsWith('"') && separator == '\t' ? 1 : 0;
        QStringList names;
        // The header cells are read with the same parser as the import, so names such as "Engine
        // RPM(rpm)" lose their unit and match the plan's column names.
        for (const QByteArray &cell : rows.at(header).trimmed().split(separator)) {
            names << Veltrane::readHeaderCell(QString::fromUtf8(cell)).name;
        }
        // Rows after the header only; blank lines and marker lines are then dropped, since neither
        // becomes a record.
        rows = rows.mid(header + 1);
        rows.removeIf([](const QByteArray &row) {
            return row.trimmed().isEmpty() || row.startsWith("MARK ");
        });
        // One record per data row: marker rows become marks, not records.
        QCOMPARE(*written, qint64(rows.size()));
        for (const QString &entry : taken) {
            const QString reading = entry.section(u'=', 0, 0);
            QString column = entry.section(u'=', 1);
            double scale = 1;
            bool fahrenheit = false;
            // A factor and a Fahrenheit check are exclusive; an entry without either is compared
            // as written.
            if (column.contains(u'*')) {
                scale = column.section(u'*', 1).toDouble();
                column = column.section(u'*', 0, 0);
            } else if (column.endsWith(QLatin1String(":F"))) {
                fahrenheit = true;
                column.chop(2);
            }
            // The reading's index in LogRecord order; a name not found gives ReadingCount, caught
            // on the next check.
            const int r = int(std::find(Veltrane::LogRecord::ReadingNames.begin(),
                                        Veltrane::LogRecord::ReadingNames.end(), reading) -
                              Veltrane::LogRecord::ReadingNames.begin());
            QVERIFY2(r < Veltrane::LogRecord::ReadingCount, qPrintable(reading));
            const auto c = names.indexOf(column);
            QVERIFY2(c >= 0, qPrintable(column));
            QCOMPARE(plan->map.column(r), int(c));
            for (qsizetype record = 0; record < rows.size(); ++record) {
                // Each source cell is read again by the test; a cell that is not a number reads as
                // 0.
                const double cell = rows.at(record).trimmed().split(separator).at(c).toDouble();
                const double wanted = fahrenheit ? (cell - 32) * 5 / 9 : cell * scale;
                // In the written log a record's date/time line is followed by reading r at offset
                // 1 + r.
                const double logged = lines.at(record * LineCount + 1 + r).trimmed().toDouble();
                // A tolerance of 0.051 allows values written to one decimal: 82.78 written as 82.8
                // differs by 0.02.
                QVERIFY2(std::abs(logged - wanted) < 0.051,
                         qPrintable(QStringLiteral("%1 of record %2: %3, not %4")
                                        .arg(reading)
                                        .arg(record + 1)
                                        .arg(logged)
                                        .arg(wanted)));
            }
        }
        // Times as logged, never stepping back.
        QCOMPARE(QString::fromLatin1(lines.first().trimmed()), first);
        // The date/time line of the last record opens the last block of LineCount lines.
        QCOMPARE(QString::fromLatin1(lines.at((rows.size() - 1) * LineCount).trimmed()), last);
        for (qsizetype record = 1; record < rows.size(); ++record) {
            // The times are fixed-width yyyy/MM/dd HH:mm:ss.zzz text, so comparing bytes compares
            // the times.
            QVERIFY(lines.at(record * LineCount) >= lines.at((record - 1) * LineCount));
        }
        QStringList said;
        for (const LogImport::Plan::Marker &marker : plan->markers) {
            // Each mark is given as its record number, a colon and its note, the form the "marks"
            // column uses.
            said << QStringLiteral("%1: %2").arg(marker.record).arg(marker.note);
        }
        QCOMPARE(said, marks);
    }

    // Another logger's log is told by its first line, whatever its name: a header of names
    // separated by commas, or a quoted signature; a log of this player's starts with a date.
    void anotherLoggersLogIsToldByItsFirstLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("foreign");
        QTest::newRow("a header of names") << QByteArray("Time,RPM,Speed\n0,800,1\n") << true;
        QTest::newRow("a race logger's header")
            << QByteArray("\"Interval\"|\"ms\"|0|0|1,\"Utc\"|\"ms\"|0|0|1\n1,2\n") << true;
        // A quoted first line with no closing quote counts as a signature; the tab-separated
        // header follows it.
        QTest::newRow("a signature") << QByteArray("\"MS2Extra Rel 2.1.0p\nTime\tRPM\n") << true;
        QTest::newRow("with a byte order mark")
            << QByteArray("\xEF\xBB\xBFTime,RPM\n0,800\n") << true;
        // Starts with a date and time, the first line of a record this player writes.
        QTest::newRow("a log of the player's")
            << QByteArray("2026/11/14 08:12:03.000\r\n0\r\n850\r\n") << false;
        // Commas alone make no header: the cells must be names, not numbers.
        QTest::newRow("numbers separated by commas") << QByteArray("1,2,3\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void anotherLoggersLogIsToldByItsFirstLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, foreign);
        // Only the first line matters, so every row uses the same file name and the ".log" suffix
        // decides nothing.
        QCOMPARE(LogImport::startsLikeForeignLog(source(QStringLiteral("any.log"), bytes)),
                 foreign);
    }

    // The time column is the one that only grows: a constant or resetting one is none, one that
    // dates its rows comes before one that counts from the start.
    void theTimeColumnIsChosenByWhatItHolds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("time");
        // A column stuck at 0 cannot be the clock, so the one that grows is taken even though its
        // name says interval.
        QTest::newRow("a lap time always 0, an interval that grows")
            << QByteArray("LapTime,Interval (ms),RPM\n0,1000,800\n0,1100,810\n0,1200,820\n")
            << "Time from \"Interval\"";
        QTest::newRow("a lap time that resets, a session time beside it")
            << QByteArray("Lap Time,Session Time,RPM\n1.0,61.0,800\n1.5,61.5,810\n0.0,62.0,820\n"
                          "0.5,62.5,830\n")
            << "Time from \"Session Time\"";
        // With no time column at all, records are spaced 225 ms apart.
        QTest::newRow("only a lap time that resets")
            << QByteArray("Lap Time,RPM\n1.0,800\n1.5,810\n0.0,820\n")
            << "No time column: a record every 225 ms";
        // Both grow, but the one dating rows from 1970 wins over the one counting from the start.
        QTest::newRow("since 1970 before since the start")
            << QByteArray("Interval,Utc,RPM\n10,1426434962950,800\n20,1426434962960,810\n")
            << "Time from \"Utc\" (milliseconds since 1970)";
        // A value in seconds with a fraction, in a column whose name says it is a timestamp, is
        // read as seconds since 1970.
        QTest::newRow("seconds since 1970, named so")
            << QByteArray("Timestamp,RPM\n1426434962.5,800\n1426434963.0,810\n")
            << "Time from \"Timestamp\" (seconds since 1970)";
        // The GPS column holds "-" in its second row, so it cannot date every row and the device
        // time is taken.
        QTest::newRow("device time over a GPS time it cannot read")
            << QByteArray("GPS Time,Device Time,RPM\nSat Nov 14 08:12:03 GMT 2026,"
                          "14-Nov-2026 08:12:03.225,800\n-,14-Nov-2026 08:12:03.450,810\n")
            << "Time from \"Device Time\"";
        // One row is enough: there is nothing to grow or reset, so the column named Time is kept.
        QTest::newRow("a time column of one row")
            << QByteArray("Time,RPM\n0,800\n") << "Time from \"Time\"";
    }

    void theTimeColumnIsChosenByWhatItHolds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, time);
        const Veltrane::Result<LogImport::Plan> plan =
            LogImport::inspect(source(QStringLiteral("times.csv"), bytes));
        QVERIFY2(plan, qPrintable(plan.error()));
        // timeNote needs the source's columns to name the chosen one.
        QCOMPARE(plan->map.timeNote(plan->source->columns()), time);
    }

    // A log whose times count from its start is dated by the best base there is, which the
    // plan names: the log's own header, then a date and time in its name, then when it was last
    // written.
    void startComesFromTheBestBase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("start");
        QTest::addColumn<LogImport::StartBase>("base");
        // A header and one row with a time of 0, so the start is all the record shows.
        const QByteArray plain("Time,RPM\n0,800\n");
        // The name also carries a time (10:00:00), but a start stated in the file comes first.
        QTest::newRow("the header")
            << "run_2026-11-14_10-00-00.csv"
            << QByteArray("Capture Date: Sat Nov 14 09:30:00 UTC 2026\n") + plain
            << "2026/11/14 09:30:00" << LogImport::StartBase::Source;
        QTest::newRow("the name, with dashes")
            << "run_2026-11-14_10-20-30.csv" << plain << "2026/11/14 10:20:30"
            << LogImport::StartBase::Name;
        QTest::newRow("the name, in one piece")
            << "20261114-102030.csv" << plain << "2026/11/14 10:20:30"
            << LogImport::StartBase::Name;
        // A date without a time in the name is not enough to date the log, so the file's
        // modification time (08:00 UTC) is used.
        QTest::newRow("a name with a date only")
            << "run_2026-11-14.csv" << plain << "2026/11/14 08:00:00"
            << LogImport::StartBase::Modified;
        QTest::newRow("a name with no date")
            << "run.csv" << plain << "2026/11/14 08:00:00" << LogImport::StartBase::Modified;
        // An AM/PM clock marks the month-first order: 12/07 is 7 December, and 01:10 PM is 13:10;
        // the fraction of a second is dropped by the test's format.
        QTest::newRow("a stated start, AM and PM: month first")
            << "run.csv" << QByteArray("# StartTime = 12/07/2024 01:10:21.3391 PM\n") + plain
            << "2024/12/07 13:10:21" << LogImport::StartBase::Source;
        // A 24-hour clock reads day first: 12/07 is 12 July.
        QTest::newRow("a stated start, 24 hours: day first")
            << "run.csv" << QByteArray("# StartTime = 12/07/2024 13:10:21\n") + plain
            << "2024/07/12 13:10:21" << LogImport::StartBase::Source;
        // A first field of 07 and a second of 13 leave one reading, since no month is 13, so
        // neither order is named in the note.
        QTest::newRow("a stated start whose day is over 12")
            << "run.csv" << QByteArray("# StartTime = 07/13/2024 01:10:21 AM\n") + plain
            << "2024/07/13 01:10:21" << LogImport::StartBase::Source;
        // The preamble gives the date but not the time; the name gives both, down to 08:45 PM, and
        // is taken.
        QTest::newRow("a preamble date, and a time in the name")
            << "drive_Aug_17__2025_08_45_PM_export.csv" << QByteArray("Aug 17, 2025\n") + plain
            << "2025/08/17 20:45:00" << LogImport::StartBase::Name;
        // A preamble date with no time anywhere starts the log at midnight of that day.
        QTest::newRow("a preamble date alone")
            << "run.csv" << QByteArray("Aug 17, 2025\n") + plain << "2025/08/17 00:00:00"
            << LogImport::StartBase::Source;
        QTest::newRow("a name with the month's name")
            << "trackLog-2022-Mar-16_15-15-49.csv" << plain << "2022/03/16 15:15:49"
            << LogImport::StartBase::Name;
    }

    void startComesFromTheBestBase()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, start);
        QFETCH(LogImport::StartBase, base);
        const Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(source(name, bytes));
        QVERIFY2(plan, qPrintable(plan.error()));
        QCOMPARE(plan->startBase(), base);
        // Compared to the second only, so a start read with a fraction of a second still matches.
        QCOMPARE(plan->start().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), start);
        // The summary says where the start comes from, and how a date read two ways was read.
        QVERIFY(plan->startNote().startsWith(LogImport::startBaseText(base)));
        const QString order = plan->startNote();
        // Only the two rows whose date could be read both ways may say which order was taken;
        // every other row must say neither.
        QCOMPARE(order.contains(QLatin1String("month first")),
                 QTest::currentDataTag() == QByteArray("a stated start, AM and PM: month first"));
        QCOMPARE(order.contains(QLatin1String("day first")),
                 QTest::currentDataTag() == QByteArray("a stated start, 24 hours: day first"));
    }

    // Channels logged at a lower rate than the rows: a blank cell holds the column's last value
    // for a second (or as long as the map says), then is "-"; the plan says which were held.
    void sparseChannelsHoldTheirLastValue_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QStringList>("water");
        // Rows are half a second apart: with a one-second hold the blank cells at 0.5 s and 1.0 s
        // keep 80, the one at 1.5 s is past it and is "-", and 2.0 s gives 81.
        QTest::newRow("a second") << "" << QStringList{"80", "80", "80", "-", "81"};
        // A quarter-second hold ends before the next row at 0.5 s, so the blanks give "-", the
        // same as no hold.
        QTest::newRow("a quarter of a second")
            << "Hold = 0.25" << QStringList{"80", "-", "-", "-", "81"};
        QTest::newRow("not at all") << "Hold = 0" << QStringList{"80", "-", "-", "-", "81"};
    }

    void sparseChannelsHoldTheirLastValue()
    {
        QFETCH(QString, map);
        QFETCH(QStringList, water);
        // Water is given only at 0.0 s and 2.0 s; every row between has a blank Water cell.
        const QString path = source(QStringLiteral("sparse.csv"),
                                    "Time,RPM,Water\n0.0,800,80\n0.5,810,\n1.0,820,\n1.5,830,\n"
                                    "2.0,840,81\n");
        QString mapPath;
        if (!map.isEmpty()) {
            mapPath = m_dir.filePath(QStringLiteral("hold.map"));
            QVERIFY(writeFile(mapPath, map.toUtf8()));
        }
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path, mapPath);
        QVERIFY2(plan, qPrintable(plan.error()));
        const QString target = m_dir.filePath(QStringLiteral("sparse.log"));
        // Every row writes sparse.log, so it is removed first so that no row reads another's file.
        QFile::remove(target);
        QVERIFY(LogImport::write(*plan, target));
        const QList<QByteArray> lines = readFileBytes(target).split('\n');
        for (int record = 0; record < water.size(); ++record) {
            // Water is reading 9, at offset 1 + 9 = 10 from its record's date/time line.
            QCOMPARE(QString::fromLatin1(lines.at(record * LineCount + 10).trimmed()),
                     water.at(record));
        }
        // Water is named as held only when a blank cell was filled with the held value, which the
        // second record shows.
        QCOMPARE(plan->heldReadings,
                 water.at(1) == QLatin1String("80") ? QStringList{"Water"} : QStringList());
    }

    // A map saved from the dialog reads back to the same map, and brings the log in to the same
    // bytes; the same import run twice writes the same bytes.
    void aSavedMapReadsBackTheSame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("units in names, a unit changed")
            << "subaru.csv"
            << QByteArray("Time (msec),Engine Speed (rpm),Vehicle Speed (mph),A/F Sensor #1 (AFR),"
                          "Coolant Temperature (F)\n0,800,0,14.70,190\n250,850,10,14.60,190\n");
        // Thirty records of version 2.
        QTest::newRow("the binary log") << "ecu.mlg" << Veltrane::SampleLogs::mlg(30, 2);
    }

    void aSavedMapReadsBackTheSame()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = source(name, bytes);
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
        QVERIFY(plan);
        const Veltrane::ImportMap::Columns &columns = plan->source->columns();
        // Water taken as in kelvin, whatever its column says.
        plan->map.setUnit(9, Veltrane::ImportUnit::Kelvin, columns);
        const QString mapPath = m_dir.filePath(QStringLiteral("saved.map"));
        // The map's text is written where a map read by inspect() is expected, as the dialog's
        // save would.
        QVERIFY(writeFile(mapPath, plan->map.mapText(columns).toUtf8()));
        Veltrane::Result<LogImport::Plan> again = LogImport::inspect(path, mapPath);
        QVERIFY2(again, qPrintable(again.error()));
        // Each reading's column and unit must come back the same, not only those the first look
        // found.
        for (int r = 0; r < Veltrane::LogRecord::ReadingCount; ++r) {
            QCOMPARE(again->map.column(r), plan->map.column(r));
            QCOMPARE(again->map.unitFound(r), plan->map.unitFound(r));
        }
        QCOMPARE(again->map.conversionNotes(), plan->map.conversionNotes());
        QCOMPARE(again->map.timeColumn(), plan->map.timeColumn());
        const QString first = m_dir.filePath(QStringLiteral("first.log"));
        const QString second = m_dir.filePath(QStringLiteral("second.log"));
        const QString third = m_dir.filePath(QStringLiteral("third.log"));
        // All three are removed first, so nothing from an earlier run can pass as today's bytes.
        for (const QString &target : {first, second, third}) {
            QFile::remove(target);
        }
        QVERIFY(LogImport::write(*plan, first));
        QVERIFY(LogImport::write(*plan, second));
        QVERIFY(LogImport::write(*again, third));
        // Two writes of one plan, and one of the plan read back from the map, must all give the
        // same bytes: no state of a write leaks into the next.
        QCOMPARE(readFileBytes(second), readFileBytes(first));
        QCOMPARE(readFileBytes(third), readFileBytes(first));
        // The preview is the log's first records.
        const Veltrane::Result<QByteArray> preview = LogImport::preview(*plan, 2);
        QVERIFY(preview);
        QVERIFY(readFileBytes(first).startsWith(*preview));
        QCOMPARE(preview->count("\r\n"), 2 * LineCount);
    }

    // A column in a unit of another quantity takes no reading by its name: fuel in kPa is no
    // fuel temperature; one in a unit of the same quantity does.
    void aColumnOfAnotherQuantityTakesNoReading()
    {
        // Fuel in kPa is a pressure, so reading 10 (Fuel) takes no column; Coolant in K is a
        // temperature and takes Water, 353.15 K being 80 °C.
        const QString path = source(QStringLiteral("quantities.csv"),
                                    "Time,Fuel (kPa),Coolant (K),RPM\n0,300,353.15,800\n");
        const Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
        QVERIFY(plan);
        QCOMPARE(plan->map.column(10), Veltrane::ImportMap::NoColumn);
        QCOMPARE(plan->map.column(9), 2);
        QCOMPARE(plan->map.conversionNotes(), QStringList{QStringLiteral("Water: K to °C")});
    }

    // A reading's column changed by hand takes that column's unit with it.
    void aChangedColumnBringsItsUnit()
    {
        // Coolant in °C is found first for Water (column 2); Oil in °F is the other temperature
        // column.
        const QString path = source(QStringLiteral("two-temperatures.csv"),
                                    "Time,RPM,Coolant (C),Oil (F)\n0,800,80,200\n");
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
        QVERIFY(plan);
        QCOMPARE(plan->map.column(9), 2);
        QCOMPARE(plan->map.conversionNotes(), QStringList());
        // Setting reading 9 (Water) to column 3 brings that column's °F with it, so a conversion
        // note appears where there was none.
        plan->map.setColumn(9, 3, plan->source->columns());
        QCOMPARE(plan->map.conversionNotes(), QStringList{QStringLiteral("Water: °F to °C")});
        // Removing RPM (reading 1) adds it to the readings with no column; Speed, reading 0, never
        // had one and stays first in the list.
        plan->map.setColumn(1, Veltrane::ImportMap::NoColumn, plan->source->columns());
        QCOMPARE(plan->map.missingReadings().first(), QStringLiteral("Speed"));
        QVERIFY(plan->map.missingReadings().contains(QStringLiteral("RPM")));
        const QString target = m_dir.filePath(QStringLiteral("two.log"));
        QVERIFY(LogImport::write(*plan, target));
        // Only Water is written, the oil's 200 °F as (200 − 32) × 5 / 9 = 93.3 °C; RPM, taken
        // away, is "-".
        QCOMPARE(readFileBytes(target),
                 record("2026/11/14 08:00:00.000",
                        {"-", "-", "-", "-", "-", "-", "-", "-", "-", "93.3", "-", "-", "-"}));
    }

    void brokenSourcesSayWhyAndWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("map");
        // The reason is a regular expression matched against the error, so its dots and brackets
        // are escaped.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<Veltrane::FailureKind>("kind");
        // Every row is a malformed source or map; no other failure kind is expected here.
        QTest::newRow("empty") << "empty.csv" << QByteArray() << ""
                               << "It is empty\\." << Veltrane::FailureKind::Malformed;
        // The size 18 keeps the three NUL bytes: "Time,RPM,Speed\n" is 15 bytes, plus 3; without
        // it the literal would stop at the first NUL.
        QTest::newRow("binary") << "binary.csv" << QByteArray("Time,RPM,Speed\n\0\0\0", 18) << ""
                                << "it is not text" << Veltrane::FailureKind::Malformed;
        QTest::newRow("no header")
            << "words.csv" << QByteArray("hello\nworld\n") << ""
            << "no header row of channel names" << Veltrane::FailureKind::Malformed;
        QTest::newRow("a quote not closed")
            << "quote.csv" << QByteArray("Time,RPM,Speed\n0,\"800,1\n") << ""
            << "line 2, column 2: a quoted field is not closed" << Veltrane::FailureKind::Malformed;
        QTest::newRow("a time it cannot read")
            << "time.csv" << QByteArray("Time,RPM,Speed\n0,800,1\nsoon,810,2\n") << ""
            << "line 3, column 1 \\(Time\\): \"soon\" is not a time"
            << Veltrane::FailureKind::Malformed;
        // The first row's 1e300 is taken as a time, and the refusal falls on the next row's "0".
        QTest::newRow("a time past any year a log can write")
            << "huge.csv" << QByteArray("Time,RPM,Speed\n1e300,800,1\n0,810,2\n") << ""
            << "line 3, column 1 \\(Time\\): \"0\" is not a time"
            << Veltrane::FailureKind::Malformed;
        // 1e400 is past the largest double, so it is refused as text rather than read as infinity.
        QTest::newRow("a time past the range of a number")
            << "overflow.csv" << QByteArray("Time,RPM,Speed\n0,800,1\n1e400,810,2\n") << ""
            << "line 3, column 1 \\(Time\\): \"1e400\" is not a time"
            << Veltrane::FailureKind::Malformed;
        QTest::newRow("no reading among its columns")
            << "foo.csv" << QByteArray("Foo,Bar,Baz\n1,2,3\n") << ""
            << "None of its columns is a reading" << Veltrane::FailureKind::Malformed;
        QTest::newRow("a header and no row")
            << "header.csv" << QByteArray("Time,RPM,Speed\n") << ""
            << "It holds no row of readings" << Veltrane::FailureKind::Malformed;
        // These rows overwrite bytes of a readable two-record sample at fixed offsets; each
        // expected message states what the importer finds there.
        QTest::newRow("a binary log of version 3")
            << "v3.mlg" << mlgWith(2, 6, QByteArray("\0\3", 2)) << ""
            << "version 3 of the binary log format" << Veltrane::FailureKind::Malformed;
        // The first 100 bytes only: too few for the field descriptions the header announces.
        QTest::newRow("a binary log cut in its fields")
            << "cut.mlg" << Veltrane::SampleLogs::mlg(2, 2).left(100) << ""
            << "its 8 field descriptions are cut short" << Veltrane::FailureKind::Malformed;
        QTest::newRow("a binary log whose records and fields disagree")
            << "length.mlg" << mlgWith(2, 20, QByteArray("\0\3", 2)) << ""
            << "its fields take 17 bytes, but its records 3" << Veltrane::FailureKind::Malformed;
        QTest::newRow("a binary log whose data begin inside its header")
            << "inside.mlg" << mlgWith(2, 16, QByteArray("\0\0\0\x20", 4)) << ""
            << "its data begins at byte 32, inside its header" << Veltrane::FailureKind::Malformed;
        QTest::newRow("a binary log with a block of no known type")
            << "block.mlg" << mlgWith(2, 24 + 8 * 89, QByteArray("\7")) << ""
            << "byte 736: a block of type 7" << Veltrane::FailureKind::Malformed;
        // A cell past what any logger writes is refused where it stands, and a message quotes
        // at most 80 characters of what it read.
        QTest::newRow("a cell of 64 KiB and more")
            << "long.csv"
            << QByteArray("Time,RPM,Speed\n0,800,1\n0.5,") + QByteArray(65 * 1024, '7') + ",2\n"
            << ""
            << "line 3, column 2: a cell longer than 65,536 bytes"
            << Veltrane::FailureKind::Malformed;
        // Longer than a window of the source, with no end in sight: refused as soon as the
        // cell passes the limit, without the source held whole.
        for (const auto &[name, open] :
             {std::pair("a cell of 16 MiB", ""), std::pair("a quoted cell of 16 MiB", "\"")}) {
            QTest::newRow(name) << "huge.csv"
                                << QByteArray("Time,RPM,Speed\n0,800,1\n0.5,") + open +
                                       QByteArray(16 << 20, '7')
                                << ""
                                << "line 3, column 2: a cell longer than 65,536 bytes"
                                << Veltrane::FailureKind::Malformed;
        }
        // The time cell is 5000 bytes long; the message quotes exactly 80 of them, then an
        // ellipsis, and "$" makes sure nothing follows.
        QTest::newRow("a long time quoted short")
            << "longtime.csv"
            << QByteArray("Time,RPM,Speed\n0,800,1\n") + QByteArray(5000, 'x') + ",810,2\n"
            << ""
            << "line 3, column 1 \\(Time\\): \"x{80}…\" is not a time$"
            << Veltrane::FailureKind::Malformed;
        // "RPM " and 76 "#" make 80 characters quoted before the ellipsis.
        QTest::newRow("a map line of many # quoted short")
            << "map4.csv" << QByteArray("Time,RPM,Speed\n0,800,1\n")
            << "RPM " + QString(200000, u'#')
            << "line 1: \"RPM #{76}…\" is not \"reading = column\"$"
            << Veltrane::FailureKind::Malformed;
        QTest::newRow("a map that names no reading")
            << "map1.csv" << QByteArray("Time,RPM,Speed\n0,800,1\n") << "Sped = Speed\n"
            << "line 1: \"Sped\" is no reading" << Veltrane::FailureKind::Malformed;
        QTest::newRow("a map that names no column of the log")
            << "map2.csv" << QByteArray("Time,RPM,Speed\n0,800,1\n") << "\nRPM = Revs\n"
            << "line 2: the log has no column \"Revs\"" << Veltrane::FailureKind::Malformed;
        // A unit after ";" in a map must be one the importer knows.
        QTest::newRow("a map with a unit it cannot convert")
            << "map3.csv" << QByteArray("Time,RPM,Speed\n0,800,1\n") << "Speed = Speed ; furlongs"
            << "line 1: \"furlongs\" is no unit" << Veltrane::FailureKind::Malformed;
    }

    void brokenSourcesSayWhyAndWriteNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, map);
        QFETCH(QString, reason);
        QFETCH(Veltrane::FailureKind, kind);

        const QString path = source(name, bytes);
        QString mapPath;
        if (!map.isEmpty()) {
            mapPath = m_dir.filePath(QStringLiteral("broken.map"));
            QVERIFY(writeFile(mapPath, map.toUtf8()));
        }
        const QString target = LogImport::defaultTarget(path);
        QString error;
        Veltrane::FailureKind said = Veltrane::FailureKind::Other;
        // A source may be refused at inspect or, if inspect accepts it, at write; either way the
        // error and its kind are taken from the step that refused.
        if (Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path, mapPath); !plan) {
            error = plan.error();
            said = plan.failureKind();
        } else {
            const Veltrane::Result<qint64> written = LogImport::write(*plan, target);
            // The else branch requires the write to fail: a broken source that writes would fail
            // here.
            QVERIFY(!written);
            error = written.error();
            said = written.failureKind();
        }
        QCOMPARE(said, kind);
        QVERIFY2(QRegularExpression(reason).match(error).hasMatch(), qPrintable(error));
        // Nothing may be written on failure, and the source must stay exactly as it was.
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(readFileBytes(path), bytes);
    }

    // What never ends or would block (a FIFO, a device) is refused as a source or a map, and so
    // is a map too long to be one; none of them waits or fills memory.
    void refusesSourcesAndMapsThatAreNotFiles_data()
    {
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<QString>("mapKind");
        QTest::addColumn<QString>("reason");
        // Each row makes either the source or the map something other than a plain file; the other
        // is a readable plain CSV or no map.
        QTest::newRow("a FIFO as the source") << "fifo"
                                              << ""
                                              << "not a regular file";
        QTest::newRow("a device as the source") << "/dev/zero"
                                                << ""
                                                << "not a regular file";
        QTest::newRow("a FIFO as the map") << ""
                                           << "fifo"
                                           << "not a regular file";
        QTest::newRow("a device as the map") << ""
                                             << "/dev/zero"
                                             << "not a regular file";
        QTest::newRow("a folder as the map") << ""
                                             << "folder"
                                             << "It is a folder";
        // The map is a sparse file of 2 MiB, past the 1 MiB limit, without writing 2 MiB to disk.
        QTest::newRow("a map of two megabytes") << ""
                                                << "huge"
                                                << "larger than 1,048,576 bytes";
    }

    void refusesSourcesAndMapsThatAreNotFiles()
    {
        QFETCH(QString, sourceKind);
        QFETCH(QString, mapKind);
        QFETCH(QString, reason);
        // Makes a FIFO, a folder or a sparse 2 MiB file; any other kind, such as "/dev/zero", is
        // returned unchanged as a path.
        const auto make = [this](const QString &kind, const QString &name) -> QString {
            const QString path = m_dir.filePath(name);
            // Removed first, since mkfifo and mkpath fail or do nothing when the path is already
            // there.
            QFile::remove(path);
            if (kind == u"fifo") {
                // mode 0600: readable and writable by the test's user only; a failed mkfifo gives
                // an empty path, caught below.
                return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
            }
            if (kind == u"folder") {
                return QDir().mkpath(path) ? path : QString();
            }
            if (kind == u"huge") {
                return writeSparseFile(path, 2 * 1024 * 1024) ? path : QString();
            }
            return kind;
        };
        const QString path = sourceKind.isEmpty()
                                 ? source(QStringLiteral("plain.csv"), "Time,RPM\n0,800\n")
                                 : make(sourceKind, QStringLiteral("fifo.csv"));
        // The map's name is built from the row's tag with spaces as dashes, so each row has its
        // own map file.
        const QString map = mapKind.isEmpty() ? QString()
                                              : make(mapKind, QStringLiteral("odd-%1.map")
                                                                  .arg(QTest::currentDataTag())
                                                                  .replace(u' ', u'-'));
        // Checks that the fake source, and a fake map when asked for, were made, before anything
        // is inspected.
        QVERIFY(!path.isEmpty() && (mapKind.isEmpty() || !map.isEmpty()));
        // Opening a FIFO for reading would wait for a writer, and /dev/zero never ends, so the
        // refusal must come from the file's type, before any read.
        const Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path, map);
        QVERIFY(!plan);
        QVERIFY2(plan.error().contains(reason), qPrintable(plan.error()));
    }

    // The source is read as it is brought in, a window at a time: cut shorter after it was
    // looked at (while the Import dialog is open), it is refused with the reason, and nothing
    // is written, rather than a log of half of it.
    void aSourceCutAfterItIsLookedAtIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // 2000 rows in each form, far longer than the 2000 bytes they are cut to below.
        QTest::newRow("text") << QStringLiteral("cut.csv") << Veltrane::SampleLogs::obdAppCsv(2000);
        QTest::newRow("binary") << QStringLiteral("cut.mlg") << Veltrane::SampleLogs::mlg(2000, 2);
    }

    void aSourceCutAfterItIsLookedAtIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = source(name, bytes);
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
        QVERIFY(plan);
        // Cut to 2000 bytes after inspect has looked at the whole, so the write finds less than
        // was planned.
        QVERIFY(QFile::resize(path, 2000));
        const QString target = m_dir.filePath(name + QStringLiteral(".log"));
        const Veltrane::Result<qint64> written = LogImport::write(*plan, target);
        QVERIFY(!written);
        QVERIFY2(written.error().contains(QLatin1String("changed while it was read")),
                 qPrintable(written.error()));
        QVERIFY(!QFileInfo::exists(target));
    }

    // A source is read a window of a few megabytes at a time, decoded as it is read: rows that
    // cross from one window to the next come in whole, and the same rows in UTF-8, UTF-16 and
    // Windows-1252 give the same log.
    void aLargeSourceIsReadAWindowAtATime()
    {
#if defined(__SANITIZE_THREAD__)
        // Three imports of 25 MB on this thread alone: nothing for the thread checker to see,
        // and longer than a test function may take under it.
        QSKIP("no thread but this one reads here; too long under the thread checker");
#endif
        const QByteArray start = Veltrane::SampleLogs::obdAppCsv(1000);
        const QByteArray longer = Veltrane::SampleLogs::obdAppCsv(2000);
        QByteArray utf8 = longer;
        qint64 rows = 2000;
        // Longer than three heads, so the read must cross windows more than once; each pass adds
        // the second thousand rows again.
        while (utf8.size() <= 3 * ImportSource::HeadBytes) {
            utf8 += longer.mid(start.size());
            rows += 1000;
        }
        const QString text = QString::fromUtf8(utf8);
        QByteArray utf16("\xFF\xFE");
        // The UTF-16 copy is the QString's own code units after an FF FE mark.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        // Its "°" as the one byte of Windows-1252.
        const QByteArray latin = text.toLatin1();
        QVERIFY(!QByteArrayView(latin).isValidUtf8());
        // The first log written, against which the other encodings are compared.
        std::optional<QByteArray> first;
        for (const auto &[name, bytes] :
             {std::pair("window8.csv", utf8), std::pair("window16.csv", utf16),
              std::pair("window1252.csv", latin)}) {
            const QString path = source(QLatin1String(name), bytes);
            Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
            QVERIFY2(plan, qPrintable(plan.error()));
            const QString target = m_dir.filePath(QLatin1String(name) + QStringLiteral(".log"));
            const Veltrane::Result<qint64> written = LogImport::write(*plan, target);
            QVERIFY2(written, qPrintable(written.error()));
            // Every encoding must give the counted rows, so no row is lost or doubled at a
            // window's edge.
            QCOMPARE(*written, rows);
            const QByteArray log = readFileBytes(target);
            if (first) {
                // Byte for byte the same log, so decoding by window does not depend on the
                // encoding.
                QVERIFY2(log == *first, name);
            } else {
                first = log;
            }
        }
    }

    // Every column of the source is kept beside the log as a channel, with its name, its unit
    // and its values as the source holds them, held over rows without one as the readings are:
    // the logger's RPM is the log's RPM, record for record.
    void keepsEveryColumnAsAChannel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QString>("rpm");
        // The unit the channels file records for the TPS reading; empty for the binary log, whose
        // throttle is not written as given.
        QTest::addColumn<QString>("tpsUnit");
        QTest::newRow("phone app CSV")
            << QStringLiteral("channels.csv") << Veltrane::SampleLogs::obdAppCsv(5000)
            << QStringList{QStringLiteral("GPS Time"),
                           QStringLiteral("Device Time"),
                           QStringLiteral("Longitude"),
                           QStringLiteral("Latitude"),
                           QStringLiteral("Speed (OBD)"),
                           QStringLiteral("Engine RPM"),
                           QStringLiteral("Engine Coolant Temperature"),
                           QStringLiteral("Throttle Position(Manifold)"),
                           QStringLiteral("Mass Air Flow Rate"),
                           QStringLiteral("Timing Advance"),
                           QStringLiteral("Voltage (Control Module)")}
            << QStringLiteral("Engine RPM") << QStringLiteral("%");
        QTest::newRow("binary log")
            << QStringLiteral("channels.mlg") << Veltrane::SampleLogs::mlg(5000, 2)
            << QStringList{QStringLiteral("Time"),  QStringLiteral("RPM"),
                           QStringLiteral("VSS"),   QStringLiteral("TPS"),
                           QStringLiteral("CLT"),   QStringLiteral("Ignition Advance"),
                           QStringLiteral("VBatt"), QStringLiteral("Lambda")}
            << QStringLiteral("RPM") << QString();
    }

    void keepsEveryColumnAsAChannel()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, channels);
        QFETCH(QString, rpm);
        QFETCH(QString, tpsUnit);
        const QString path = source(name, bytes);
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
        QVERIFY2(plan, qPrintable(plan.error()));
        const QString target = m_dir.filePath(name + QStringLiteral(".log"));
        const Veltrane::Result<qint64> written = LogImport::write(*plan, target);
        QVERIFY2(written, qPrintable(written.error()));
        // The channels are written in a file beside the log, found from the log's path.
        auto kept = Veltrane::ChannelsFile::open(Veltrane::ChannelsFile::pathBeside(target));
        QVERIFY2(kept, qPrintable(kept ? QString() : kept.error()));
        Veltrane::ChannelsFile &file = **kept;
        // One channel value per log record: the channels and the log agree in length.
        QCOMPARE(file.records(), *written);
        // The channels file must say it belongs to this log, so a stale file beside another log is
        // not taken for it.
        const Veltrane::Result<bool> belongs = file.belongsTo(target);
        QVERIFY(belongs && *belongs);
        QStringList names;
        qsizetype rpmChannel = -1;
        for (const Veltrane::LoggerChannel &channel : file.channels()) {
            if (channel.name == rpm) {
                // Its index is the count of names gathered so far, i.e. its place among the
                // channels.
                rpmChannel = names.size();
                QCOMPARE(channel.unit, QStringLiteral("rpm"));
            }
            names << channel.name;
        }
        QCOMPARE(names, channels);
        // A throttle in per cent is written as given: the file says so for the log's TPS.
        QCOMPARE(file.readingUnits().size(), std::size_t(Veltrane::LogRecord::ReadingCount));
        // Index 2 is TPS: a throttle in per cent is not converted to volts, and the file keeps the
        // unit it is in.
        QCOMPARE(file.readingUnits()[2], tpsUnit);
        std::vector<double> values;
        // Reads every record of the RPM channel from record 0.
        QVERIFY(file.read(std::size_t(rpmChannel), 0, file.records(), values));
        const QList<QByteArray> lines = readFileBytes(target).split('\n');
        for (qint64 k = 0; k < file.records(); ++k) {
            // RPM is reading 1, at offset 2 from the record's date/time line.
            const QByteArray logged = lines[k * LineCount + 2].trimmed();
            // A "-" in the log must be NaN in the channel, and every number must be equal exactly,
            // not within a tolerance, since both hold the source's value.
            QVERIFY2(logged == "-" ? std::isnan(values[std::size_t(k)])
                                   : logged.toDouble() == values[std::size_t(k)],
                     qPrintable(QStringLiteral("record %1: %2 against %3")
                                    .arg(k + 1)
                                    .arg(QString::fromLatin1(logged))
                                    .arg(values[std::size_t(k)])));
        }
    }

    // A disk that fills while an import writes leaves neither the log nor its channels, nor a
    // piece of either: both are written whole, or not at all.
    void aDiskThatFillsLeavesBothFilesOrNeither_data()
    {
        QTest::addColumn<qint64>("mostBytes");
        // 4096 bytes fill at the first writes, 300,000 partway through, and 1 GiB is more than
        // 20,000 rows need.
        QTest::newRow("full at once") << qint64(4096);
        QTest::newRow("full partway") << qint64(300000);
        QTest::newRow("room for all") << (qint64(1) << 30);
    }

    void aDiskThatFillsLeavesBothFilesOrNeither()
    {
        QFETCH(qint64, mostBytes);
        const QString path =
            source(QStringLiteral("filling.csv"), Veltrane::SampleLogs::obdAppCsv(20000));
        const QString target = m_dir.filePath(QStringLiteral("filling-%1.log").arg(mostBytes));
        const QString channels = Veltrane::ChannelsFile::pathBeside(target);
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
        QVERIFY(plan);
        // The import runs in a child whose files may grow to mostBytes at most, as on a full
        // disk: a write past it fails (the signal it would send ignored).
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, which would kill the child; ignored, the
            // write fails with an error the import must handle.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit most{rlim_t(mostBytes), rlim_t(mostBytes)};
            // Exit code 3 if the limit cannot be set, 0 if the import wrote, and 1 if it failed; a
            // failure to set the limit shows as a mismatch below.
            const bool limited = ::setrlimit(RLIMIT_FSIZE, &most) == 0;
            ::_exit(!limited ? 3 : LogImport::write(*plan, target) ? 0 : 1);
        }
        int status = 0;
        // Retried while waitpid fails, as when a signal interrupts it, until the child's status is
        // in.
        while (::waitpid(child, &status, 0) < 0) {
        }
        QVERIFY(WIFEXITED(status));
        // Any limit under 1 GiB counts as a full disk for these rows.
        const bool full = mostBytes < (qint64(1) << 30);
        QCOMPARE(WEXITSTATUS(status), full ? 1 : 0);
        QCOMPARE(QFileInfo::exists(target), !full);
        QCOMPARE(QFileInfo::exists(channels), !full);
        // No file at all matching filling-* may be left on a full disk, not even a temporary one;
        // with room, exactly the log and its channels.
        const QStringList left =
            QDir(m_dir.path()).entryList({QStringLiteral("filling-*")}, QDir::Files);
        QCOMPARE(left.size(), full ? 0 : 2);
        // Removed so that the next row's listing of filling-* sees only its own files.
        if (!full) {
            QFile::remove(target);
            QFile::remove(channels);
        }
    }

    // A binary log is read a window of a few megabytes at a time: its records and markers,
    // across the windows' edges, are those of the same bytes held whole.
    void aBinaryLogIsReadAWindowAtATime()
    {
        // The blocks of a thousand records, again and again: cheaper to make than a long drive.
        QByteArray bytes = Veltrane::SampleLogs::mlg(2000, 2);
        // The bytes past a thousand-record log are its second thousand records; appending them
        // repeats records and their markers.
        const QByteArray more = bytes.mid(Veltrane::SampleLogs::mlg(1000, 2).size());
        qint64 records = 2000;
        // Grown past 8 MiB, two windows of 4 MiB, so the read must cross window edges.
        while (bytes.size() <= 2 * (qsizetype(4) << 20)) {
            bytes += more;
            records += 1000;
        }
        const QString path = source(QStringLiteral("window.mlg"), bytes);
        // One source reads the file by windows, the other holds the same bytes whole; both must
        // give the same rows and markers.
        Veltrane::Result<std::unique_ptr<ImportSource>> fed = ImportSource::open(path);
        Veltrane::Result<std::unique_ptr<ImportSource>> held = ImportSource::fromBytes(bytes);
        QVERIFY2(fed && held, qPrintable(fed ? held.error() : fed.error()));
        // Opening reads no data yet: the windowed source holds nothing until next() is called.
        QCOMPARE((*fed)->heldBytes(), 0);
        std::vector<QByteArrayView> fedCells;
        std::vector<QByteArrayView> heldCells;
        qint64 rows = 0;
        while (true) {
            // Both advance one row per pass; the cells are views into each source's own buffer,
            // compared by content.
            const Veltrane::Result<bool> one = (*fed)->next(fedCells);
            const Veltrane::Result<bool> other = (*held)->next(heldCells);
            QVERIFY2(one && other, qPrintable(one ? other.error() : one.error()));
            // Both must end on the same pass; a false result is the end of the rows.
            QCOMPARE(*one, *other);
            if (!*one) {
                break;
            }
            // On a mismatch the windowed source says where it was, to tell which window edge broke
            // the row.
            QVERIFY2(fedCells == heldCells, qPrintable((*fed)->rowPlace()));
            ++rows;
        }
        QCOMPARE(rows, records);
        QCOMPARE((*fed)->percentRead(), 100);
        const auto &fedMarkers = (*fed)->markers();
        const auto &heldMarkers = (*held)->markers();
        // The sample holds markers, so an empty list cannot pass as equal.
        QVERIFY(!heldMarkers.empty());
        QCOMPARE(fedMarkers.size(), heldMarkers.size());
        for (std::size_t i = 0; i < fedMarkers.size(); ++i) {
            // Each marker sits before the same row in both, with the same text, even where it lies
            // across a window edge.
            QCOMPARE(fedMarkers[i].beforeRow, heldMarkers[i].beforeRow);
            QCOMPARE(fedMarkers[i].text, heldMarkers[i].text);
        }
    }

    // A source cut while it is read is refused, or read as one of its versions whole: never
    // as the first part of the longer one. Rounds of a cut racing the read, seeded by round.
    void aSourceCutWhileReadIsRefusedOrWhole()
    {
        const QByteArray whole = Veltrane::SampleLogs::obdAppCsv(60000);
        // 4096 bytes of the 60,000-row log: the version the file is cut to.
        const qint64 cut = 4096;
        const QString path = m_dir.filePath(QStringLiteral("racing.csv"));
        const QString target = m_dir.filePath(QStringLiteral("racing.log"));
        QVERIFY(writeFile(path, whole.left(cut)));
        Veltrane::Result<LogImport::Plan> cutPlan = LogImport::inspect(path);
        QVERIFY(cutPlan);
        // The cut version imported alone gives the count a read after the cut must equal.
        const Veltrane::Result<qint64> cutWritten = LogImport::write(*cutPlan, target);
        QVERIFY(cutWritten);
        const qint64 cutRecords = *cutWritten;
        int refused = 0;
        for (int round = 0; round < 12; ++round) {
            QVERIFY(writeFile(path, whole));
            // The cutter waits 200 µs more each round, 0 to 2.2 ms, so the cut falls at different
            // points of the read.
            std::thread cutter([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
                QFile::resize(path, cut);
            });
            Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
            cutter.join();
            // A refusal at inspect must name the change; a count of refusals is only reported,
            // since the timing decides it.
            if (!plan) {
                QVERIFY2(plan.error().contains(QLatin1String("changed while it was read")),
                         qPrintable(plan.error()));
                ++refused;
                continue;
            }
            // Read before the cut, or after it: either way one version whole, or refused.
            const Veltrane::Result<qint64> written = LogImport::write(*plan, target);
            if (!written) {
                QVERIFY2(written.error().contains(QLatin1String("changed while it was read")),
                         qPrintable(written.error()));
                ++refused;
                continue;
            }
            // A write that succeeds must be of one whole version: all 60,000 rows, or exactly the
            // cut one's.
            QVERIFY2(*written == 60000 || *written == cutRecords,
                     qPrintable(QString::number(*written)));
        }
        qInfo("%d of 12 reads met the cut and were refused", refused);
    }

    // The Import dialog's look at a large source reads its head only, cut after a whole line
    // (or a whole record of a binary log), and sees what a read of the whole sees: the same
    // columns and the same first records. Nothing is written from a look.
    void aLookReadsTheHeadOnly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // Past the head, cheaply: the generator's later records repeated until it is.
        const auto pastTheHead = [](const QByteArray &start, const QByteArray &longer) {
            const QByteArray more = longer.mid(start.size());
            QByteArray bytes = longer;
            while (bytes.size() <= ImportSource::HeadBytes + (1 << 20)) {
                bytes += more;
            }
            return bytes;
        };
        const QByteArray csv = pastTheHead(Veltrane::SampleLogs::obdAppCsv(1000),
                                           Veltrane::SampleLogs::obdAppCsv(2000));
        QTest::newRow("UTF-8 text") << csv << "large.csv";
        const QString text = QString::fromUtf8(csv);
        QByteArray utf16("\xFF\xFE");
        // The UTF-16 copy, with its FF FE mark, is about twice as long and also past the head.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 text") << utf16 << "large16.csv";
        QTest::newRow("binary log")
            << pastTheHead(Veltrane::SampleLogs::mlg(1000, 2), Veltrane::SampleLogs::mlg(2000, 2))
            << "large.mlg";
    }

    void aLookReadsTheHeadOnly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        // Each row must be longer than the head, or a look and a full read would be the same
        // thing.
        QVERIFY2(bytes.size() > ImportSource::HeadBytes, qPrintable(QString::number(bytes.size())));
        const QString path = source(name, bytes);
        Veltrane::Result<LogImport::Plan> look =
            LogImport::inspect(path, {}, LogImport::Look::Head);
        QVERIFY2(look, qPrintable(look.error()));
        QVERIFY(look->source->headOnly());
        // A look holds no more than the head's bytes however long the source is.
        QVERIFY(look->source->heldBytes() <= ImportSource::HeadBytes);
        Veltrane::Result<LogImport::Plan> whole = LogImport::inspect(path);
        QVERIFY(whole);
        // The columns found in the head must be those of the whole source, name for name.
        QCOMPARE(look->source->columns().size(), whole->source->columns().size());
        for (std::size_t i = 0; i < whole->source->columns().size(); ++i) {
            QCOMPARE(look->source->columns()[i].name, whole->source->columns()[i].name);
        }
        const Veltrane::Result<QByteArray> seen = LogImport::preview(*look, 5);
        const Veltrane::Result<QByteArray> read = LogImport::preview(*whole, 5);
        QVERIFY2(seen && read, qPrintable(seen ? read.error() : seen.error()));
        // Five records previewed from the head must be the same bytes as from the whole.
        QCOMPARE(*seen, *read);
        const QString target = m_dir.filePath(QStringLiteral("looked.log"));
        // A plan from a look must not be written: it could hold only the head's records.
        const Veltrane::Result<qint64> written = LogImport::write(*look, target);
        QVERIFY(!written);
        QVERIFY(!QFileInfo::exists(target));
    }

    // Quiet by default; with its category turned on, the importer says what it recognised.
    void logsWhatItRecognisedWhenAsked()
    {
        const QString path = source(QStringLiteral("logged.csv"), "Time,RPM,Speed\n0,800,1\n");
        // Static because a message handler is a plain function pointer: the lambda can capture
        // nothing and reaches the list only as a static.
        static QStringList heard;
        heard.clear();
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &text) {
                heard.append(QLatin1String(context.category) + QStringLiteral(": ") + text);
            });
        // Put back even when a check below fails, so that the tests after it log as before.
        const auto restore = qScopeGuard([before] {
            // Empty filter rules put the default logging back, so the debug category turned on
            // below does not stay on.
            QLoggingCategory::setFilterRules(QString());
            qInstallMessageHandler(before);
        });
        QVERIFY(LogImport::inspect(path));
        // With the category off, inspect must not log a single message.
        QCOMPARE(heard, QStringList());
        QLoggingCategory::setFilterRules(QStringLiteral("veltrane.import.debug=true"));
        QVERIFY(LogImport::inspect(path));
        // The first message heard comes from the veltrane.import category and says what the source
        // reads as.
        QVERIFY2(!heard.isEmpty() && heard.first().startsWith(QLatin1String("veltrane.import: ")) &&
                     heard.first().contains(QLatin1String("reads as")),
                 qPrintable(heard.join(u'\n')));
    }

    // The source is never the target, and a cancel leaves nothing behind.
    void keepsTheSourceAndHonoursACancel()
    {
        const QByteArray csv = Veltrane::SampleLogs::obdAppCsv(20000);
        const QString path = source(QStringLiteral("long.csv"), csv);
        Veltrane::Result<LogImport::Plan> plan = LogImport::inspect(path);
        QVERIFY(plan);
        // Writing onto the source itself must be refused with its own kind, and the source left
        // byte for byte as it was.
        QCOMPARE(LogImport::write(*plan, path).failureKind(), Veltrane::FailureKind::NotWritten);
        QCOMPARE(readFileBytes(path), csv);
        // A path that does not exist is refused as missing, not as malformed.
        QCOMPARE(LogImport::inspect(m_dir.filePath(QStringLiteral("not-there.csv"))).failureKind(),
                 Veltrane::FailureKind::Missing);

        const QString target = m_dir.filePath(QStringLiteral("long.log"));
        QList<int> said;
        const Veltrane::Result<qint64> cancelled =
            LogImport::write(*plan, target, [&said](int percent) {
                said.append(percent);
                return false;
            });
        QVERIFY(!cancelled);
        QCOMPARE(cancelled.failureKind(), Veltrane::FailureKind::Cancelled);
        QCOMPARE(said.size(), 1);
        // A cancelled write leaves no file, not even the part written before it.
        QVERIFY(!QFileInfo::exists(target));

        // Read again from its first row after the cancel.
        QList<int> percents;
        const Veltrane::Result<qint64> written =
            LogImport::write(*plan, target, [&percents](int percent) {
                percents.append(percent);
                return true;
            });
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(*written, 20000);
        // Progress ends at 100 and never goes back.
        QCOMPARE(percents.last(), 100);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    }
};

// Runs the test object without a GUI application, since nothing here draws.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
