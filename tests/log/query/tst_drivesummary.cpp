// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The summary a chart of the drive draws from, against the lowest and highest values counted
// plainly, record by record: at every level, over any span, as it grows, and as a worker builds
// it from a log that grows or is written over.
#include "base/BackgroundTask.h"
#include "log/query/DriveSummary.h"
#include "log/query/FoundSpans.h"
#include "log/query/SpanReadings.h"
#include "log/query/SummaryBuilder.h"
#include "support/RandomLog.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using Veltrane::DriveSummary;
using Veltrane::EveryReading;
using Veltrane::FindCondition;
using Veltrane::ReadingValues;
using Veltrane::Result;
using Veltrane::ScanStart;
using Veltrane::SummaryBuilder;
using Veltrane::ValueRange;
using Veltrane::LogRecord::ReadingCount;

namespace Veltrane {
struct SummaryBuilderTestAccess {
    // Logs of a few hundred kilobytes are split between two workers as long ones are.
    static void splitFrom(SummaryBuilder &builder, qint64 bytes) { builder.m_splitBytes = bytes; }
    static std::size_t workers(const SummaryBuilder &builder) { return builder.workers(); }
};
} // namespace Veltrane

namespace {

enum class Shape { Random, Gaps, Constant, Spike };

// count records' readings: random ones; one reading in three with no number in about half the
// records (and reading 5 in none); every reading the same; or a flat line with one spike.
std::vector<ReadingValues> readingsOf(Shape shape, int count, std::uint64_t seed)
{
    RandomLog random(seed, {});
    std::vector<ReadingValues> records;
    records.resize(std::size_t(count));
    const int spikeAt = count > 0 ? random.below(count) : 0;
    for (int i = 0; i < count; ++i) {
        for (int r = 0; r < ReadingCount; ++r) {
            std::optional<double> &value = records[std::size_t(i)][std::size_t(r)];
            switch (shape) {
            case Shape::Random:
                value = random.below(20000) / 8.0 - 100;
                break;
            case Shape::Gaps:
                if (r != 5 && (r % 3 != 0 || random.below(2) == 0)) {
                    value = random.below(100) - 50;
                }
                break;
            case Shape::Constant:
                value = 14.7;
                break;
            case Shape::Spike:
                value = i == spikeAt ? 9999 : 800;
                break;
            }
        }
    }
    return records;
}

ValueRange bruteRange(const std::vector<ReadingValues> &records, int reading, qint64 first,
                      qint64 end)
{
    ValueRange range;
    for (qint64 record = std::max<qint64>(first, 1);
         record < std::min<qint64>(end, qint64(records.size()) + 1); ++record) {
        if (const auto &value = records[std::size_t(record - 1)][std::size_t(reading)]) {
            range.take(*value);
        }
    }
    return range;
}

// Every entry of every level, and spans of every size, as the plain count gives them.
void compareWithBruteForce(const DriveSummary &summary, const std::vector<ReadingValues> &records,
                           std::uint64_t seed)
{
    QCOMPARE(summary.recordCount(), qint64(records.size()));
    qint64 runRecords = DriveSummary::RunRecords;
    for (int level = 0; level < summary.levelCount(); ++level) {
        QCOMPARE(summary.levelSize(level), qint64(records.size()) / runRecords);
        for (qint64 i = 0; i < summary.levelSize(level); ++i) {
            for (int r = 0; r < ReadingCount; ++r) {
                QCOMPARE(summary.entry(level, i)[std::size_t(r)],
                         bruteRange(records, r, i * runRecords + 1, (i + 1) * runRecords + 1));
            }
        }
        runRecords *= DriveSummary::LevelFactor;
    }
    RandomLog random(seed + 1, {});
    const int count = int(records.size());
    for (int query = 0; query < 200 && count > 0; ++query) {
        const qint64 first = 1 + random.below(count);
        const qint64 end = first + 1 + random.below(count - int(first) + 1);
        const int reading = random.below(ReadingCount);
        // The span is taken over the whole runs that hold it.
        const qint64 runFirst = (first - 1) / DriveSummary::RunRecords * DriveSummary::RunRecords;
        const qint64 runEnd = ((end - 2) / DriveSummary::RunRecords + 1) * DriveSummary::RunRecords;
        QCOMPARE(summary.range(reading, first, end),
                 bruteRange(records, reading, runFirst + 1, runEnd + 1));
        // Several readings at once, as a chart takes them: each as it is alone, the others none.
        const auto mask = quint32(random.below(1 << ReadingCount));
        const Veltrane::RunRanges together = summary.ranges(mask, first, end);
        for (int r = 0; r < ReadingCount; ++r) {
            QCOMPARE(together[std::size_t(r)], (mask & (1u << r)) != 0
                                                   ? summary.range(r, first, end)
                                                   : Veltrane::ValueRange());
        }
    }
}

// The records as a log; padded(i) blanks before each reading of record i (from 0).
QByteArray logText(const std::vector<ReadingValues> &records, qint64 from = 0,
                   const std::function<int(std::size_t)> &padded = {})
{
    QByteArray text;
    for (std::size_t i = std::size_t(from); i < records.size(); ++i) {
        text += "2026/11/14 08:12:03." + QByteArray::number(i % 1000) + "\r\n";
        const QByteArray blanks(padded ? padded(i) : 0, ' ');
        for (const std::optional<double> &value : records[i]) {
            text +=
                blanks + (value ? QByteArray::number(*value, 'g', 17) : QByteArray("-")) + "\r\n";
        }
    }
    return text;
}

void writeFile(const QString &path, const QByteArray &content, QIODevice::OpenMode mode)
{
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class TestDriveSummary final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void summaryHoldsEveryRecordsExtremes_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("seed");
        QTest::newRow("one record") << Shape::Random << 1 << 1;
        QTest::newRow("a run less one") << Shape::Gaps << 127 << 2;
        QTest::newRow("one run") << Shape::Random << 128 << 3;
        QTest::newRow("three levels and a bit") << Shape::Random << 8 * 8 * 128 + 129 << 4;
        QTest::newRow("gaps") << Shape::Gaps << 20000 << 5;
        QTest::newRow("constant") << Shape::Constant << 9000 << 6;
        QTest::newRow("a spike") << Shape::Spike << 70000 << 7;
    }

    void summaryHoldsEveryRecordsExtremes()
    {
        QFETCH(Shape, shape);
        QFETCH(int, records);
        QFETCH(int, seed);
        const std::vector<ReadingValues> all = readingsOf(shape, records, std::uint64_t(seed));
        DriveSummary summary;
        std::vector<ReadingValues> sofar;
        // Checked as it grows, at a few points that are no whole runs.
        for (const std::size_t stop : {all.size() / 3, all.size() / 2 + 1, all.size()}) {
            while (sofar.size() < stop) {
                summary.append(all[sofar.size()]);
                sofar.push_back(all[sofar.size()]);
            }
            compareWithBruteForce(summary, sofar, std::uint64_t(seed));
        }
        if (shape == Shape::Spike) {
            QCOMPARE(summary.range(0, 1, records + 1).high, 9999.0f);
        }
        if (shape == Shape::Gaps) {
            QVERIFY(summary.range(5, 1, records + 1).empty());
        }
    }

    // The worker's summary of a log is the one its records give, as the log grows, whole records
    // only; when it is written over, the summary is built again.
    void builderFollowsTheLog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drive.log"));
        std::vector<ReadingValues> records = readingsOf(Shape::Gaps, 40000, 11);
        writeFile(path, logText(records), QIODevice::WriteOnly);
        const SummaryBuilder::StartAt startAt = [path](qint64 first) {
            return std::optional<ScanStart>(
                ScanStart{path, first, std::numeric_limits<qint64>::max(), {}, EveryReading});
        };
        DriveSummary summary;
        SummaryBuilder builder(summary);
        // Read by two workers, each half of it.
        Veltrane::SummaryBuilderTestAccess::splitFrom(builder, 1 << 20);
        QSignalSpy finished(&builder, &SummaryBuilder::finished);
        builder.rebuild(startAt);
        QCOMPARE(Veltrane::SummaryBuilderTestAccess::workers(builder), std::size_t(2));
        builder.finish();
        QCOMPARE(finished.count(), 1);
        compareWithBruteForce(summary, records, 11);

        // Grown by whole records and a record still being written.
        const std::vector<ReadingValues> more = readingsOf(Shape::Random, 3000, 12);
        const qint64 before = qint64(records.size());
        records.insert(records.end(), more.begin(), more.end());
        writeFile(path, logText(records, before) + "2026/11/14 09:00:00.000\r\n12\r\n",
                  QIODevice::Append);
        builder.readOn(startAt);
        builder.finish();
        QVERIFY(!builder.rebuilding());
        compareWithBruteForce(summary, records, 12);

        // Written over: the same length, other readings.
        records = readingsOf(Shape::Random, int(records.size()), 13);
        writeFile(path, logText(records), QIODevice::WriteOnly | QIODevice::Truncate);
        builder.readOn(startAt);
        builder.finish();
        compareWithBruteForce(summary, records, 13);
        QCOMPARE(finished.count(), 3);
    }

    // Two workers share a long log out by the length of its first records: where the rest are
    // longer or shorter, one does more than half, and the summary is the same.
    void builderSharesOutUnevenRecords_data()
    {
        QTest::addColumn<bool>("longFirst");
        QTest::newRow("long records first") << true;
        QTest::newRow("short records first") << false;
    }

    void builderSharesOutUnevenRecords()
    {
        QFETCH(bool, longFirst);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("uneven.log"));
        const std::vector<ReadingValues> records = readingsOf(Shape::Random, 20000, 21);
        writeFile(path,
                  logText(records, 0,
                          [longFirst](std::size_t i) { return (i < 1000) == longFirst ? 20 : 0; }),
                  QIODevice::WriteOnly);
        DriveSummary summary;
        SummaryBuilder builder(summary);
        Veltrane::SummaryBuilderTestAccess::splitFrom(builder, 1 << 20);
        builder.rebuild([path](qint64 first) {
            return std::optional<ScanStart>(
                ScanStart{path, first, std::numeric_limits<qint64>::max(), {}, EveryReading});
        });
        QCOMPARE(Veltrane::SummaryBuilderTestAccess::workers(builder), std::size_t(2));
        builder.finish();
        compareWithBruteForce(summary, records, 21);
    }

    // The records of a span and the spans where a condition holds, read on a worker as the
    // Drive window reads them, against the readings themselves.
    void spansReadOnAWorker()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("spans.log"));
        const std::vector<ReadingValues> records = readingsOf(Shape::Gaps, 3000, 31);
        writeFile(path, logText(records) + "2026/11/14 09:00:00.000\r\n12\r\n",
                  QIODevice::WriteOnly);
        auto span = std::make_shared<Veltrane::SpanReadings>();
        auto found = std::make_shared<Veltrane::RecordSpans>();
        const Result<FindCondition> condition = FindCondition::parse(QStringLiteral("MAF > 30"));
        QVERIFY(condition);
        Veltrane::BackgroundTask task;
        task.start([path, span, found,
                    condition = *condition](const Veltrane::Progress &progress) -> Result<qint64> {
            Result<Veltrane::SpanReadings> read = Veltrane::readSpan(
                ScanStart{path, 1001, 2001, {}, (1u << 3) | (1u << 12)}, progress);
            if (!read) {
                return read.failure();
            }
            *span = std::move(*read);
            Result<Veltrane::RecordSpans> spans = Veltrane::findSpans(
                ScanStart{path, 1, std::numeric_limits<qint64>::max(), {}, EveryReading}, condition,
                progress);
            if (!spans) {
                return spans.failure();
            }
            *found = std::move(*spans);
            return qint64(found->size());
        });
        QVERIFY(task.waitForResult());
        QCOMPARE(span->first, 1001);
        QCOMPARE(span->end, 2001);
        QVERIFY(span->holds(1001, 2001, 1u << 3) && !span->holds(1001, 2001, 1u << 4));
        Veltrane::RecordSpans expected;
        for (qint64 record = 1; record <= qint64(records.size()); ++record) {
            const std::optional<double> &maf = records[std::size_t(record - 1)][3];
            if (record > 1000 && record <= 2000) {
                QCOMPARE(std::isnan(span->at(3, record)), !maf.has_value());
                QVERIFY(!maf || span->at(3, record) == float(*maf));
            }
            if (maf && *maf > 30) {
                if (!expected.empty() && expected.back().second == record - 1) {
                    expected.back().second = record;
                } else {
                    expected.emplace_back(record, record);
                }
            }
        }
        QCOMPARE(*found, expected);
    }

    void builderSaysWhyItCannotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gone.log"));
        DriveSummary summary;
        SummaryBuilder builder(summary);
        QSignalSpy failed(&builder, &SummaryBuilder::failed);
        builder.rebuild([path](qint64 first) {
            return std::optional<ScanStart>(
                ScanStart{path, first, std::numeric_limits<qint64>::max(), {}, EveryReading});
        });
        builder.finish();
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.front().front().toString().isEmpty());
        QCOMPARE(summary.recordCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDriveSummary)
#include "tst_drivesummary.moc"
