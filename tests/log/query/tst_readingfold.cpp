// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// A drive folded onto a table of two readings: cell edges as typed, the transient rule, and the
// cells against a plain count of random logs, with and without a condition and the rule.
#include "log/query/ReadingFold.h"
#include "log/query/ScatterPoints.h"
#include "support/LoggerChannelsFixture.h"
#include "support/RandomLog.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using Veltrane::CellEdges;
using Veltrane::FindCondition;
using Veltrane::FoldPlan;
using Veltrane::ReadingFold;
using Veltrane::ReadingValues;
using Veltrane::TransientFilter;
using Veltrane::TransientRule;
using Veltrane::LogRecord::ReadingCount;

namespace {

// Indices into a ReadingValues record, used to fill records and to name the readings that folds,
// filters and scatters use. writeLog writes a record's readings in index order, so an index also
// fixes which line of a record holds that reading.
constexpr int Rpm = 1;
constexpr int Tps = 2;
constexpr int Maf = 3;
constexpr int AirFuel = 12;

// Parses edge text that every caller means to be valid. A parse failure aborts the whole run
// through qFatal with the text and its reason, so a mistyped table in a test fails loudly instead
// of folding into a table that is wrong.
CellEdges edgesOf(const char *text)
{
    Veltrane::Result<CellEdges> edges = CellEdges::parse(QString::fromLatin1(text));
    if (!edges) {
        qFatal("%s: %s", text, qPrintable(edges.error()));
    }
    return *edges;
}

// Random records: RPM and MAF often exactly on an edge, now and then outside every cell or no
// number at all; TPS jumps now and then; A/F missing in some.
std::vector<ReadingValues> randomRecords(int count, std::uint64_t seed)
{
    // Each caller passes its own fixed seed. The records are built from this RandomLog's draws
    // alone.
    RandomLog random(seed, {});
    std::vector<ReadingValues> records;
    // Resizing default-constructs every ReadingValues, so each reading starts with no number. The
    // loop below sets only the readings it chooses to.
    records.resize(std::size_t(count));
    double tps = 1;
    for (ReadingValues &record : records) {
        // Kind 0 leaves RPM without a number. Kind 1 puts it on a multiple of 500, so it falls
        // exactly on an edge of the RPM tables below (14 × 500 gives 7000, the high edge; 15 would
        // give 7500, outside every cell). Other kinds spread it from 300 upward.
        const int rpmKind = random.below(10);
        if (rpmKind > 0) {
            record[Rpm] = rpmKind == 1 ? 500.0 * random.below(16) : 300.0 + random.below(7200);
        }
        const int mafKind = random.below(10);
        if (mafKind > 0) {
            // Kind 1 gives a whole number, which lies on an edge of the "0 1 2 3 4 6" MAF table or
            // above it. Other kinds give hundredths below 7.
            record[Maf] = mafKind == 1 ? double(random.below(7)) : random.below(700) / 100.0;
        }
        // TPS mostly walks by -0.05, 0 or +0.05, which never passes the 0.5 threshold the tests'
        // transient rules use. Only the occasional jump to a new value in tenths can start a skip.
        tps = random.below(20) == 0 ? random.below(50) / 10.0 : tps + (random.below(3) - 1) * 0.05;
        record[Tps] = tps;
        // A/F is left without a number when the draw is 0.
        if (random.below(8) > 0) {
            record[AirFuel] = 110.0 + random.below(600) / 10.0;
        }
    }
    return records;
}

// Writes a log the readers can parse: each record is a date/time line, then one line per reading
// in index order, with "-" for no number. Every record carries the same date/time line.
void writeLog(const QString &path, const std::vector<ReadingValues> &records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    for (const ReadingValues &record : records) {
        file.write("2026/11/14 08:00:00.000\n");
        for (const std::optional<double> &value : record) {
            // Seventeen significant digits let each double read back as the same value, so the
            // plain counts below see what the log holds.
            file.write((value ? QByteArray::number(*value, 'g', 17) : QByteArray("-")) + '\n');
        }
    }
}

// Reference cell lookup for the plain counts. Cells are half-open, [edge i, edge i+1), except that
// the last also takes its upper edge. With edges 500 1000 1500: 1000 gives cell 1, 1500 gives cell
// 1, 499 and 1500.5 give -1.
int plainCell(const std::vector<double> &edges, double value)
{
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        // True only for the last cell, the one whose upper edge is included.
        const bool last = i + 2 == edges.size();
        if (value >= edges[i] && (value < edges[i + 1] || (last && value == edges[i + 1]))) {
            return int(i);
        }
    }
    // Below the first edge, above the last, or NaN: every comparison with NaN is false, so no cell
    // matches.
    return -1;
}

} // namespace

// Whether two reads kept the same records with the same values of the readings in readings
// (NaN as NaN).
bool sameRecords(const Veltrane::KeptRecords &a, const Veltrane::KeptRecords &b,
                 quint32 readings = Veltrane::EveryReading)
{
    // Unequal counts settle it before any value is looked at. recordsRead is compared too, so two
    // reads that keep the same records but read different spans still differ.
    if (a.size() != b.size() || a.recordsRead() != b.recordsRead()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.recordAt(i) != b.recordAt(i)) {
            return false;
        }
    }
    // Bit n of readings set means reading n is compared; clear bits are skipped, so readings one
    // side never held are not compared.
    for (int reading = 0; reading < Veltrane::LogRecord::ReadingCount; ++reading) {
        if (((readings >> reading) & 1U) == 0) {
            continue;
        }
        const std::span<const float> x = a.readings(reading);
        const std::span<const float> y = b.readings(reading);
        // Plain == would call two NaNs unequal, and a record without a number holds NaN on both
        // sides.
        if (!std::equal(x.begin(), x.end(), y.begin(), y.end(), [](float p, float q) {
                return p == q || (std::isnan(p) && std::isnan(q));
            })) {
            return false;
        }
    }
    return true;
}

// Runs one Qt Test case per private slot. Each *_data slot feeds rows to the slot of the same name
// without the suffix.
class TestReadingFold final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A table of the logger's channels alone is folded from their columns beside the log, not
    // from its lines: cell for cell the same as the fold that reads every record's lines (made
    // to, by a condition on a reading that every record meets).
    void loggerChannelsFoldFromTheirColumnsAsFromTheLog()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("drive.log"));
        // Every record gets every reading, numbered k + reading, so each channel's values are
        // known for each record k.
        constexpr qint64 Records = 20;
        QByteArray text;
        for (qint64 k = 0; k < Records; ++k) {
            // CRLF line ends, as a log written on Windows would have.
            text += "2026/11/14 08:00:" + QByteArray::number(10 + k) + ".000\r\n";
            for (int reading = 0; reading < ReadingCount; ++reading) {
                text += QByteArray::number(k + reading) + "\r\n";
            }
        }
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        // The channel columns beside the log are written from the same text, so both folds below
        // read the same values.
        QVERIFY(Veltrane::Testing::writeChannels(Veltrane::ChannelsFile::pathBeside(log), Records,
                                                 text));
        const Veltrane::LogChannels channels = Veltrane::LogChannels::of(log);
        QVERIFY2(channels.note().isEmpty(), qPrintable(channels.note()));
        FoldPlan plan;
        plan.x = Veltrane::LogChannels::FirstLoggerChannel;     // RPM, 800 + k
        plan.y = Veltrane::LogChannels::FirstLoggerChannel + 2; // MAP, none where k % 7 == 3
        plan.z = Veltrane::LogChannels::FirstLoggerChannel + 3; // the lambda target
        // Four RPM cells of 5. RPM runs 800..819 over the 20 records, so each record falls in an
        // RPM cell.
        plan.xEdges = edgesOf("800 805 810 815 820");
        plan.yEdges = edgesOf("90 100 110 120 130 140 150");
        const Veltrane::ScanStart whole{
            log, 1, std::numeric_limits<qint64>::max(), {}, Veltrane::EveryReading};
        // No condition: per the test's comment, the fold is taken from the channel columns.
        const auto fromColumns = Veltrane::foldRecords(
            whole, plan, [](int) { return true; }, channels);
        QVERIFY(fromColumns);
        // A condition that every record meets keeps the same records but makes the fold read every
        // record's lines, giving the second fold to compare against.
        plan.condition = *FindCondition::parse(QStringLiteral("Speed > -1"), channels);
        const auto fromLines = Veltrane::foldRecords(
            whole, plan, [](int) { return true; }, channels);
        QVERIFY(fromLines);
        QCOMPARE(fromColumns->recordsRead(), Records);
        QCOMPARE(fromColumns->recordsInCells(), fromLines->recordsInCells());
        // 17 is the 20 records less the three with no MAP: k = 3, 10 and 17, where k % 7 == 3.
        QCOMPARE(fromColumns->recordsInCells(), qint64(17));
        // 4 × 6 is every cell of the five RPM and seven MAP edges.
        for (int x = 0; x < 4; ++x) {
            for (int y = 0; y < 6; ++y) {
                QCOMPARE(fromColumns->cell(x, y).records, fromLines->cell(x, y).records);
                QCOMPARE(fromColumns->cell(x, y).sum, fromLines->cell(x, y).sum);
            }
        }
    }

    void edgesAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        // A leading "!" marks a row whose text must be refused; the rest is the reason expected.
        QTest::addColumn<QString>("edges"); // or the reason, after "!"
        QTest::newRow("blanks") << "500 1000  1500"
                                << "500 1000 1500";
        QTest::newRow("commas and decimals") << "0,0.5, 1.25"
                                             << "0 0.5 1.25";
        QTest::newRow("negative") << "-20 -10 0"
                                  << "-20 -10 0";
        QTest::newRow("one edge") << "500"
                                  << "!a table needs at least two edges, one cell";
        QTest::newRow("not ascending") << "500 1000 1000"
                                       << "!edge 3 (1000) is not above the one before";
        QTest::newRow("a word") << "500 lots"
                                << "!'lots' is not a number (edge 2)";
    }

    void edgesAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QString, edges);
        const Veltrane::Result<CellEdges> parsed = CellEdges::parse(text);
        // Accepted edges compare by their normalised text, and refused ones by "!" plus the error,
        // so one column checks both.
        QCOMPARE(parsed ? parsed->text() : QLatin1Char('!') + parsed.error(), edges);
    }

    void edgesInSteps()
    {
        // Eleven edges end exactly at 1, with no drift from adding 0.1 ten times.
        QCOMPARE(CellEdges::steps(0, 1, 0.1)->text(),
                 QStringLiteral("0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1"));
        // 1700 is not a step from 500, so the edges run on to 2000 and the last cell still covers
        // the high value.
        QCOMPARE(CellEdges::steps(500, 1700, 500)->text(), QStringLiteral("500 1000 1500 2000"));
        // A zero step is refused.
        QVERIFY(!CellEdges::steps(0, 1, 0));
        // A billion steps is refused.
        QVERIFY(!CellEdges::steps(0, 1e9, 1));
    }

    void valuesFallInCells_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("cell"); // -1 for none
        QTest::newRow("first edge") << 500.0 << 0;
        QTest::newRow("inner edge: the cell above") << 1000.0 << 1;
        QTest::newRow("just under") << 999.999 << 0;
        QTest::newRow("last edge: the last cell") << 1500.0 << 1;
        QTest::newRow("below") << 499.0 << -1;
        QTest::newRow("above") << 1500.5 << -1;
        QTest::newRow("not a number") << qQNaN() << -1;
    }

    void valuesFallInCells()
    {
        QFETCH(double, value);
        QFETCH(int, cell);
        // value_or(-1) maps "no cell" onto the column's -1.
        QCOMPARE(edgesOf("500 1000 1500").cellOf(value).value_or(-1), cell);
    }

    // TPS over records, and which the rule (a change above 0.5 leaves out that record and the
    // two after it) keeps.
    void transients_data()
    {
        QTest::addColumn<QList<double>>("tps"); // NaN: no number
        QTest::addColumn<QString>("kept");
        QTest::newRow("steady") << QList<double>{1, 1.2, 1.4, 1.6} << "1111";
        QTest::newRow("a jump") << QList<double>{1, 2, 2, 2, 2, 2} << "100011";
        QTest::newRow("a jump inside the skip starts it again")
            << QList<double>{1, 2, 3, 3, 3, 3} << "100001";
        QTest::newRow("a gap compares with the last number")
            << QList<double>{1, qQNaN(), 2, 2, 2, 2} << "110001";
        QTest::newRow("down as up") << QList<double>{3, 1, 1, 1} << "1000";
    }

    void transients()
    {
        QFETCH(QList<double>, tps);
        QFETCH(QString, kept);
        // The fields are the reading watched, the change that counts as a jump, and how many
        // records after the jump are left out with it.
        TransientFilter filter(TransientRule{Tps, 0.5, 2});
        QString said;
        for (const double value : tps) {
            // All readings start without a number; NaN rows leave TPS that way too.
            ReadingValues readings{};
            if (!std::isnan(value)) {
                readings[Tps] = value;
            }
            said += filter.keep(readings) ? QLatin1Char('1') : QLatin1Char('0');
        }
        QCOMPARE(said, kept);
    }

    // The density grid of a scatter, and the mean of a colour reading in each of its cells,
    // against a plain count of its points, edges and outside points included, read from a log on
    // disk with a condition.
    void scatterDensityAgainstAPlainCount()
    {
        const std::vector<ReadingValues> records = randomRecords(5000, 43);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scatter.log"));
        writeLog(path, records);
        // The condition A/F > 120 leaves some records out, so the scatter sees only kept records.
        const Veltrane::Result<Veltrane::KeptRecords> kept = Veltrane::keepRecords(
            {path, 1, std::numeric_limits<qint64>::max(), {}, Veltrane::EveryReading},
            Veltrane::RecordFilter(*FindCondition::parse(QStringLiteral("A/F > 120")), {}),
            [](int) { return true; });
        QVERIFY2(kept, qPrintable(kept.error()));
        // A record lacking either RPM or MAF is no point; nearestRecord shows this with a missing
        // Y.
        const Veltrane::ScatterPoints points(kept->readings(Rpm), kept->readings(Maf));
        constexpr int Columns = 7;
        constexpr int Rows = 5;
        // A grid narrower than the points, so that some fall outside it; 7000 is its high edge.
        const Veltrane::ScatterBounds bounds{500, 7000, 0, 5};
        const std::vector<quint32> grid = points.density(Columns, Rows, bounds);
        const Veltrane::ScatterPoints::ColouredDensity coloured =
            points.colouredDensity(kept->readings(Tps), Columns, Rows, bounds);
        const std::vector<float> &colours = coloured.means;
        std::vector<quint32> plain(Columns * Rows);
        std::vector<double> tpsSums(Columns * Rows);
        std::size_t inScatter = 0;
        qint64 kept120 = 0;
        for (const ReadingValues &record : records) {
            // A/F of exactly 120, or no A/F, is not kept, as the condition's strict > requires.
            if (!record[AirFuel] || !(*record[AirFuel] > 120)) {
                continue;
            }
            ++kept120;
            if (!record[Rpm] || !record[Maf]) {
                continue;
            }
            ++inScatter;
            // Cast through float, because the kept readings hold floats and a double near an edge
            // could fall in another cell.
            const double x = float(*record[Rpm]);
            const double y = float(*record[Maf]);
            if (x < 500 || x > 7000 || y < 0 || y > 5) {
                continue;
            }
            const int column = std::min(Columns - 1, int((x - 500) / (6500.0 / Columns)));
            const int row = std::min(Rows - 1, int(y / (5.0 / Rows)));
            ++plain[std::size_t(row * Columns + column)];
            // randomRecords always sets TPS, so every point has a colour value.
            tpsSums[std::size_t(row * Columns + column)] += float(*record[Tps]);
        }
        QCOMPARE(kept->recordsRead(), qint64(records.size()));
        QCOMPARE(qint64(kept->size()), kept120);
        QCOMPARE(points.size(), inScatter);
        QCOMPARE(grid, plain);
        QCOMPARE(coloured.counts, plain);
        for (std::size_t cell = 0; cell < plain.size(); ++cell) {
            if (plain[cell] == 0) {
                // A cell without points has NaN for its mean.
                QVERIFY(std::isnan(colours[cell]));
            } else {
                // Compared as float, the precision the means are returned in.
                QCOMPARE(colours[cell], float(tpsSums[cell] / plain[cell]));
            }
        }
    }

    // The point nearest a click, distances in pixels: X in RPM at 0.1 pixel an rpm, Y in MAF
    // at 100 pixels a volt; a record without MAF is no point.
    void nearestRecord_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<qint64>("record");
        // Pixels are 0.1 per rpm and 100 per volt. Clicking 1900, 1.0 is 90 pixels from record 1
        // (1000, 1) but about 100.5 from record 2 (2000, 2), though record 2 is nearer in rpm.
        QTest::newRow("on a point") << 2000.0 << 2.0 << qint64(2);
        QTest::newRow("nearer in pixels, not in units") << 1900.0 << 1.0 << qint64(1);
        // 1500, 1.5 is 50 pixels across and 50 down from both records 1 and 2; the earlier wins.
        QTest::newRow("equally near: the earlier") << 1500.0 << 1.5 << qint64(1);
        // The Y distance dominates, and record 3 has the lowest MAF, 0.5.
        QTest::newRow("far outside") << 1e6 << -1e6 << qint64(3);
        // Record 4 has no MAF and is no point. Record 3 is about 112 pixels away, nearer than any
        // other.
        QTest::newRow("on the point without Y") << 5000.0 << 0.0 << qint64(3);
    }

    void nearestRecord()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(qint64, record);
        const float none = std::numeric_limits<float>::quiet_NaN();
        const std::vector<float> xs{1000, 2000, 6000, 5000};
        const std::vector<float> ys{1, 2, 0.5, none};
        const std::vector<qint64> records{1, 2, 3, 4};
        const Veltrane::ScatterPoints nothing({}, {});
        // An empty scatter has no nearest point and no bounds.
        QCOMPARE(nothing.nearest(0, 0, 1, 1), std::optional<std::size_t>());
        QVERIFY(!nothing.bounds());
        const Veltrane::ScatterPoints points(xs, ys);
        // Four pairs, but the NaN Y drops record 4.
        QCOMPARE(points.size(), std::size_t(3));
        const std::optional<std::size_t> found = points.nearest(x, y, 0.1, 100);
        QVERIFY(found);
        QCOMPARE(records[*found], record);
        // 6000 is the largest X among the points that remain.
        QCOMPARE(points.bounds()->xHigh, 6000.0);
    }

    // Records kept in parts read at once on threads of their own are those one read keeps: the
    // transient rule carried across each boundary, also where a part starts in a stretch being
    // skipped or without the rule's reading.
    void partsKeepWhatOneReadKeeps_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QList<qint64>>("bounds");
        QTest::addColumn<qint64>("undecidedAtMost");
        // Each row's last column is the limit passed to keepRecordsInParts. Enough is the
        // library's own value; only the last row lowers it.
        const qint64 Enough = Veltrane::UndecidedAtMost;
        // Bounds are part starts, with the last one past the end: {1, 2500, 5001} reads records
        // 1..2499 and 2500..5000. A skip of -1 means no transient rule.
        QTest::newRow("no rule, two parts")
            << "A/F > 130" << -1 << QList<qint64>{1, 2500, 5001} << Enough;
        QTest::newRow("rule, two parts") << "" << 5 << QList<qint64>{1, 2500, 5001} << Enough;
        QTest::newRow("rule, four parts")
            << "RPM > 1000" << 3 << QList<qint64>{1, 7, 2000, 2013, 5001} << Enough;
        // A skip of 40 can cover the whole 20-record part 1500..1519 and run on into the next.
        QTest::newRow("rule skipping more than a part")
            << "" << 40 << QList<qint64>{1, 1500, 1520, 5001} << Enough;
        QTest::newRow("rule over a part without its reading")
            << "" << 2 << QList<qint64>{1, 3000, 3100, 5001} << Enough;
        QTest::newRow("a part that would hold too much whole: read again in one piece")
            << "" << 40 << QList<qint64>{1, 1500, 1520, 5001} << qint64(5);
    }

    void partsKeepWhatOneReadKeeps()
    {
        QFETCH(QString, condition);
        QFETCH(int, skip);
        QFETCH(QList<qint64>, bounds);
        QFETCH(qint64, undecidedAtMost);
        std::vector<ReadingValues> records = randomRecords(5000, 47);
        // Records 3000 to 3099 hold no TPS.
        for (std::size_t i = 2999; i < 3099; ++i) {
            records[i][Tps].reset();
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("parts.log"));
        writeLog(path, records);
        // An empty condition or a negative skip leaves that half of the filter out.
        const Veltrane::RecordFilter filter(
            condition.isEmpty() ? std::nullopt : std::optional(*FindCondition::parse(condition)),
            skip < 0 ? std::nullopt : std::optional(TransientRule{Tps, 0.5, skip}));
        const auto always = [](int) { return true; };
        const Veltrane::Result<Veltrane::KeptRecords> whole = Veltrane::keepRecords(
            {path, 1, std::numeric_limits<qint64>::max(), {}, Veltrane::EveryReading}, filter,
            always);
        QVERIFY2(whole, qPrintable(whole.error()));
        std::vector<Veltrane::ScanStart> parts;
        for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
            parts.push_back({path, bounds[i], bounds[i + 1], {}, Veltrane::EveryReading});
        }
        const Veltrane::Result<Veltrane::KeptRecords> inParts =
            Veltrane::keepRecordsInParts(parts, filter, always, 0, undecidedAtMost);
        QVERIFY2(inParts, qPrintable(inParts.error()));
        QCOMPARE(inParts->recordsRead(), qint64(records.size()));
        QVERIFY(sameRecords(*inParts, *whole));
        // The filter must drop some records and keep more than 100, or matching whole against
        // parts would prove little.
        QVERIFY(whole->size() < records.size() && whole->size() > 100);
    }

    // Records kept with a few readings, and the readings a page comes to need read alone for
    // them later, are those a read keeping every reading keeps, whether the records kept run on
    // without a gap or not.
    void readingsReadLaterAreThoseKeptAtOnce_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("skip");
        QTest::addColumn<qint64>("first");
        QTest::newRow("every record") << "" << -1 << qint64(1);
        QTest::newRow("from the middle, every record") << "" << -1 << qint64(2400);
        QTest::newRow("a condition") << "RPM > 3000" << -1 << qint64(1);
        QTest::newRow("the transient rule, from the middle") << "" << 3 << qint64(1700);
    }

    void readingsReadLaterAreThoseKeptAtOnce()
    {
        QFETCH(QString, condition);
        QFETCH(int, skip);
        QFETCH(qint64, first);
        const std::vector<ReadingValues> records = randomRecords(5000, 53);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("later.log"));
        writeLog(path, records);
        const Veltrane::RecordFilter filter(
            condition.isEmpty() ? std::nullopt : std::optional(*FindCondition::parse(condition)),
            skip < 0 ? std::nullopt : std::optional(TransientRule{Tps, 0.5, skip}));
        const auto always = [](int) { return true; };
        const Veltrane::ScanStart span{
            path, first, std::numeric_limits<qint64>::max(), {}, Veltrane::EveryReading};
        const Veltrane::Result<Veltrane::KeptRecords> all =
            Veltrane::keepRecords(span, filter, always);
        QVERIFY2(all, qPrintable(all.error()));
        Veltrane::ScanStart few = span;
        // Only MAF is wanted, as a bit mask over reading indices.
        few.wanted = 1U << Maf;
        // A shared pool of 64 MiB (64 << 20 bytes); the later read is given the same pool.
        auto memory = std::make_shared<Veltrane::BlockPool>(std::size_t(64) << 20);
        const Veltrane::Result<Veltrane::KeptRecords> some =
            Veltrane::keepRecords(few, filter, always, memory);
        QVERIFY2(some, qPrintable(some.error()));
        QCOMPARE(some->readingsHeld(), 1U << Maf);
        // What is not kept is not held: one float a record, and the records' numbers only
        // where some are left out.
        QVERIFY(some->heapBytes() < all->heapBytes() / 6);
        QVERIFY(some->readings(Rpm).empty());
        const Veltrane::Result<Veltrane::KeptRecords> more = Veltrane::withReadingsRead(
            *some, (1U << Rpm) | (1U << AirFuel) | (1U << Maf), span, always, memory);
        QVERIFY2(more, qPrintable(more.error()));
        QCOMPARE(more->readingsHeld(), (1U << Rpm) | (1U << AirFuel) | (1U << Maf));
        // Shared with the records it was made from, not copied.
        QCOMPARE(more->readings(Maf).data(), some->readings(Maf).data());
        QVERIFY(sameRecords(*more, *all, more->readingsHeld()));
        // Includes the first kept span, record 5000, the last record, and 5001, past the end, so
        // lookups that find nothing must agree too.
        for (const qint64 record : {first, first + 1, qint64(3001), qint64(5000), qint64(5001)}) {
            QCOMPARE(more->indexOf(record), all->indexOf(record));
        }
    }

    // The most records kept counts the parts together: two parts that each keep less than the
    // most, but more together, are refused, and a span within it is kept whole.
    void partsTogetherKeepNoMoreThanTheMost_data()
    {
        QTest::addColumn<qint64>("mostKept");
        QTest::addColumn<bool>("kept");
        // Each part keeps 2500, under 3000, but 5000 together is over it.
        QTest::newRow("more than the most") << qint64(3000) << false;
        QTest::newRow("within it") << qint64(5000) << true;
    }

    void partsTogetherKeepNoMoreThanTheMost()
    {
        QFETCH(qint64, mostKept);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("most.log"));
        writeLog(path, randomRecords(5000, 11));
        const std::vector<Veltrane::ScanStart> parts = {
            {path, 1, 2501, {}, Veltrane::EveryReading},
            {path, 2501, 5001, {}, Veltrane::EveryReading}};
        const Veltrane::Result<Veltrane::KeptRecords> inParts = Veltrane::keepRecordsInParts(
            parts, Veltrane::RecordFilter(std::nullopt, std::nullopt), [](int) { return true; },
            5000, Veltrane::UndecidedAtMost, mostKept);
        QCOMPARE(bool(inParts), kept);
        if (kept) {
            QCOMPARE(inParts->size(), std::size_t(5000));
        } else {
            // The error names the limit as the default locale writes numbers.
            QVERIFY2(inParts.error().contains(QLocale().toString(mostKept)),
                     qPrintable(inParts.error()));
        }
    }

    // A cell's value is written alike on screen, in a copy and in a file: counts whole, the
    // lowest and highest as the reading is logged, a mean and a spread with one digit more.
    void cellValuesAreWrittenAsLogged_data()
    {
        QTest::addColumn<QList<double>>("z");
        QTest::addColumn<int>("value"); // a CellValue
        QTest::addColumn<QString>("text");
        const QList<double> whole{140, 150};
        const QList<double> hundredths{14.7, 14.72};
        using Veltrane::CellValue;
        // Whole-number A/F is logged without decimals; the mean of 140 and 150 gets one: "145.0".
        QTest::newRow("mean of whole numbers") << whole << int(CellValue::Mean) << "145.0";
        QTest::newRow("lowest of whole numbers") << whole << int(CellValue::Lowest) << "140";
        // (14.7 + 14.72) / 2 = 14.71, written to three decimals, one more than logged.
        QTest::newRow("mean of hundredths") << hundredths << int(CellValue::Mean) << "14.710";
        QTest::newRow("highest of hundredths") << hundredths << int(CellValue::Highest) << "14.72";
        // The spread of 14.7 and 14.72 is half their difference, 0.01, written to three decimals.
        QTest::newRow("spread of hundredths") << hundredths << int(CellValue::Spread) << "0.010";
        QTest::newRow("a count past ten thousand")
            << QList<double>(19440, 1.0) << int(CellValue::Records) << "19440";
    }

    void cellValuesAreWrittenAsLogged()
    {
        QFETCH(QList<double>, z);
        QFETCH(int, value);
        QFETCH(QString, text);
        Veltrane::KeptRecords kept;
        qint64 record = 0;
        for (const double each : z) {
            ReadingValues readings;
            // RPM 1000 lies in 500..1500 and MAF 2 in 0..4, so every record lands in the single
            // cell (0, 0).
            readings[Rpm] = 1000;
            readings[Maf] = 2;
            readings[AirFuel] = each;
            QVERIFY(kept.add(++record, readings));
        }
        FoldPlan plan;
        plan.x = Rpm;
        plan.xEdges = edgesOf("500 1500");
        plan.y = Maf;
        plan.yEdges = edgesOf("0 4");
        plan.z = AirFuel;
        const ReadingFold fold(kept, plan);
        const auto kind = Veltrane::CellValue(value);
        const Veltrane::CellValueText written(fold, kind);
        QCOMPARE(written(Veltrane::cellValue(fold.cell(0, 0), kind)), text);
        // The file says the same.
        QCOMPARE(Veltrane::foldTableText(fold, kind, u',').section(u'\n', 1, 1),
                 QStringLiteral("from 0 to 4,") + text);
    }

    // Every cell against a plain count, read from a log on disk as the Drive window reads it.
    void cellsAgainstAPlainCount_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("transient");
        QTest::newRow("every record") << "" << false;
        QTest::newRow("a condition") << "A/F > 130 or RPM < 1000" << false;
        QTest::newRow("the transient rule") << "" << true;
        QTest::newRow("both") << "TPS < 4" << true;
    }

    void cellsAgainstAPlainCount()
    {
        QFETCH(QString, condition);
        QFETCH(bool, transient);
        // 20000 records, enough that most of the 35 cells fill.
        const std::vector<ReadingValues> records = randomRecords(20000, 41);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fold.log"));
        writeLog(path, records);
        FoldPlan plan;
        plan.x = Rpm;
        // Seven RPM cells. The last edge, 7000, is where the random multiples of 500 can land
        // exactly.
        plan.xEdges = edgesOf("500 1000 1500 2000 3000 4000 5500 7000");
        plan.y = Maf;
        // Five MAF cells, uneven at the top, so a MAF of 5 falls in the last cell, 4..6.
        plan.yEdges = edgesOf("0 1 2 3 4 6");
        plan.z = AirFuel;
        if (!condition.isEmpty()) {
            plan.condition = *FindCondition::parse(condition);
        }
        if (transient) {
            plan.transient = TransientRule{Tps, 0.5, 5};
        }
        const Veltrane::Result<ReadingFold> fold = Veltrane::foldRecords(
            {path, 1, std::numeric_limits<qint64>::max(), {}, Veltrane::EveryReading}, plan,
            [](int) { return true; });
        QVERIFY2(fold, qPrintable(fold.error()));

        // The plain count: the rule first over every record, then the condition, then the cells.
        struct Plain {
            qint64 records = 0;
            std::vector<double> z;
        };
        const int xCells = plan.xEdges.cellCount();
        const int yCells = plan.yEdges.cellCount();
        std::vector<Plain> cells(std::size_t(xCells * yCells));
        qint64 kept = 0;
        int skipping = 0;
        std::optional<double> before;
        for (const ReadingValues &record : records) {
            bool steady = true;
            if (transient) {
                const std::optional<double> &tps = record[Tps];
                // A change of TPS above 0.5 from the last number drops this record and the five
                // after it; a jump seen while already skipping starts the count again.
                if (tps && before && std::abs(*tps - *before) > 0.5) {
                    skipping = 6; // the record itself and the five after it
                }
                if (tps) {
                    // A record without TPS leaves the last number in place, so the record after a
                    // gap compares with it.
                    before = tps;
                }
                // Decided before counting down. A jump sets 6, which drops that record and the
                // next five (6 down to 1); the sixth record after sees 0 and is kept.
                steady = skipping == 0;
                skipping = std::max(0, skipping - 1);
            }
            // The rule has already seen this record's TPS before the condition is tried, so
            // records the condition removes still move the rule along.
            if (!steady || (plan.condition && !plan.condition->matches(record))) {
                continue;
            }
            // Kept counts records that pass, even those outside every cell, as recordsKept does.
            ++kept;
            const int x = record[Rpm] ? plainCell(plan.xEdges.edges(), *record[Rpm]) : -1;
            const int y = record[Maf] ? plainCell(plan.yEdges.edges(), *record[Maf]) : -1;
            // No number, or outside the edges: kept, but in no cell.
            if (x < 0 || y < 0) {
                continue;
            }
            Plain &cell = cells[std::size_t(y * xCells + x)];
            ++cell.records;
            // Kept as the floats the fold keeps them in.
            if (record[AirFuel]) {
                // Cast through float, the precision the fold keeps values in, so low, high and
                // mean compare exactly.
                cell.z.push_back(float(*record[AirFuel]));
            }
        }
        QCOMPARE(fold->recordsRead(), qint64(records.size()));
        QCOMPARE(fold->recordsKept(), kept);
        int empty = 0;
        for (int y = 0; y < yCells; ++y) {
            for (int x = 0; x < xCells; ++x) {
                const Plain &plain = cells[std::size_t(y * xCells + x)];
                const Veltrane::CellStatistics &cell = fold->cell(x, y);
                QCOMPARE(cell.records, plain.records);
                QCOMPARE(cell.values, qint64(plain.z.size()));
                if (plain.z.empty()) {
                    ++empty;
                    // A cell can hold records but no A/F, and then has no mean or spread.
                    QVERIFY(!cell.mean() && !cell.spread());
                    continue;
                }
                double sum = 0;
                for (const double z : plain.z) {
                    sum += z;
                }
                const double mean = sum / double(plain.z.size());
                double squares = 0;
                for (const double z : plain.z) {
                    squares += (z - mean) * (z - mean);
                }
                // Relative tolerance, since the mean is summed in a different order.
                QVERIFY(std::abs(*cell.mean() - mean) < 1e-9 * std::abs(mean));
                // The spread is the population form, divided by n, not n - 1.
                QVERIFY(std::abs(*cell.spread() - std::sqrt(squares / double(plain.z.size()))) <
                        1e-6);
                QCOMPARE(cell.low, *std::min_element(plain.z.begin(), plain.z.end()));
                QCOMPARE(cell.high, *std::max_element(plain.z.begin(), plain.z.end()));
            }
        }
        // Most cells hold records, or the comparison would show little.
        QVERIFY(empty < xCells * yCells / 4);
    }
};

// Runs every test slot without a GUI application.
QTEST_GUILESS_MAIN(TestReadingFold)
#include "tst_readingfold.moc"
