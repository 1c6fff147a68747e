// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Exporting a span of a log: the CSV and the shortened log against what the test works out
// from the bytes it wrote, and the exports that must leave nothing behind.
#include "log/file/FileLook.h"
#include "log/file/LogRecord.h"
#include "log/formats/SpanExport.h"
#include "support/Fixtures.h"
#include "support/LoggerChannelsFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using Veltrane::SpanExport;
using Veltrane::LogRecord::LineCount;

namespace {

// Four records, the last short and unended, with line ends of every kind, a reading with a
// comma and one with quotes.
QByteArray exportLog()
{
    QByteArray content;
    const char *const ends[] = {"\r\n", "\n", "\r"};
    for (int record = 1; record <= 3; ++record) {
        for (int line = 0; line < LineCount; ++line) {
            QByteArray text = line == 0 ? "2026/11/14 08:00:1" + QByteArray::number(record) + ".000"
                                        : QByteArray::number(record * 100 + line);
            // "1,5" holds a comma, so the CSV has to quote this field.
            if (record == 2 && line == 2) {
                text = "1,5";
            }
            // Quotes inside a field are doubled in the CSV, so this field becomes "say ""hi""".
            if (record == 2 && line == 3) {
                text = "say \"hi\"";
            }
            content += text + ends[(record + line) % 3];
        }
    }
    // Record 4 has only three lines and no final line end, so a short record and an unended last
    // line are both covered.
    content += "2026/11/14 08:00:14.000\n401\n402";
    return content;
}

// The lines of content with where each starts and where the next starts.
struct Line {
    QByteArray text;
    qsizetype start;
    qsizetype next;
};

// Splits at "\r\n", "\n" or a lone "\r", each counted as one end. The offsets can then cut the
// original bytes with their ends kept. Empty content gives no lines.
std::vector<Line> linesOf(const QByteArray &content)
{
    std::vector<Line> lines;
    qsizetype i = 0;
    while (i < content.size()) {
        qsizetype j = i;
        while (j < content.size() && content[j] != '\n' && content[j] != '\r') {
            ++j;
        }
        qsizetype next = j;
        // A "\r" followed by "\n" is one two-byte end. A "\n", or a "\r" as the last byte, takes
        // one byte. An unended last line leaves next at content.size().
        if (next < content.size()) {
            next += content[next] == '\r' && next + 1 < content.size() && content[next + 1] == '\n'
                        ? 2
                        : 1;
        }
        // An empty line between two ends is kept, so each record still starts every LineCount
        // lines.
        lines.push_back({content.mid(i, j - i), i, next});
        i = next;
    }
    return lines;
}

// Builds the CSV expected from the export: the header, then one row per record from first to last,
// each ended by "\r\n". It stops at the first record that has no lines.
QByteArray expectedCsv(const QByteArray &content, int first, int last)
{
    const std::vector<Line> lines = linesOf(content);
    QByteArray csv =
        "Time,Speed,RPM,TPS,MAF,O2(L),O2(R),INJ,Timing,IACV,Water,Fuel,Battery,A/F\r\n";
    // This bound stops at the records the log holds, so last = 1000 yields the four rows of the
    // whole log.
    for (int record = first; record <= last && std::size_t(record - 1) * LineCount < lines.size();
         ++record) {
        for (int line = 0; line < LineCount; ++line) {
            const std::size_t at = std::size_t(record - 1) * LineCount + std::size_t(line);
            // Lines missing from the short final record become empty fields, so record 4 still
            // gets LineCount fields.
            QByteArray field = at < lines.size() ? lines[at].text : QByteArray();
            if (field.contains(',') || field.contains('"')) {
                // replace doubles the inner quotes of field in place, and then the whole field is
                // wrapped in quotes.
                field = '"' + field.replace("\"", "\"\"") + '"';
            }
            csv += (line > 0 ? "," : "") + field;
        }
        csv += "\r\n";
    }
    return csv;
}

// Expects the original bytes from the start of record first to the end of record last, with line
// ends untouched. first must name a record the log has, or lines[from] is out of range.
QByteArray expectedLog(const QByteArray &content, int first, int last)
{
    const std::vector<Line> lines = linesOf(content);
    const std::size_t from = std::size_t(first - 1) * LineCount;
    // Clamping to lines.size() stops a span that runs past the end at the last line. For last =
    // 1000, to is the line "402", whose next is the content size.
    const std::size_t to = std::min(lines.size(), std::size_t(last) * LineCount) - 1;
    return content.mid(lines[from].start, lines[to].next - lines[from].start);
}

} // namespace

class TestSpanExport final : public QObject {
    Q_OBJECT
private:
    // Shared by all test functions. The drive.log written in initTestCase is exported and read
    // back by several of them.
    QTemporaryDir m_dir;
    QString m_log;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_log = m_dir.filePath(QStringLiteral("drive.log"));
        QVERIFY(writeFile(m_log, exportLog()));
    }

    void writesTheSpanAsTheLogHasIt_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("csv");
        QTest::addColumn<int>("records");
        for (const bool csv : {true, false}) {
            const char *form = csv ? "CSV" : "log";
            // last = 1000 runs past the end, yet records is 4: the count follows what the log
            // holds.
            QTest::addRow("%s, the whole log", form) << 1 << 1000 << csv << 4;
            QTest::addRow("%s, records 2 to 3", form) << 2 << 3 << csv << 2;
            QTest::addRow("%s, the first record", form) << 1 << 1 << csv << 1;
            QTest::addRow("%s, the short final record", form) << 4 << 4 << csv << 1;
        }
    }

    void writesTheSpanAsTheLogHasIt()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, csv);
        QFETCH(int, records);
        const QString target =
            m_dir.filePath(csv ? QStringLiteral("out.csv") : QStringLiteral("out.log"));
        const auto written = SpanExport::write(
            m_log, {first, last}, csv ? SpanExport::Form::Csv : SpanExport::Form::Log, target);
        QVERIFY2(written, qPrintable(written.error()));
        // On success, write gives the number of records exported; otherwise it gives an error
        // text.
        QCOMPARE(*written, qint64(records));
        const QByteArray content = exportLog();
        QCOMPARE(readFileBytes(target),
                 csv ? expectedCsv(content, first, last) : expectedLog(content, first, last));
        // Exporting must leave the source log byte for byte as it was.
        QCOMPARE(readFileBytes(m_log), content);
    }

    // The channels the logger wrote beside the log go with the span: columns of the CSV after
    // the readings, with their values exact and empty where none; a file beside a shortened log
    // that belongs to it and holds the span's values.
    void takesTheLoggersChannelsAlong_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::newRow("CSV") << true;
        QTest::newRow("log") << false;
    }

    void takesTheLoggersChannelsAlong()
    {
        QFETCH(bool, csv);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("imported.log"));
        const QByteArray content = exportLog();
        QVERIFY(writeFile(log, content));
        // Writes the channels file beside the log for all four records, using the support
        // fixtures.
        QVERIFY(
            Veltrane::Testing::writeChannels(Veltrane::ChannelsFile::pathBeside(log), 4, content));
        const QString target =
            dir.filePath(csv ? QStringLiteral("out.csv") : QStringLiteral("out.log"));
        constexpr qint64 First = 2;
        const auto written = SpanExport::write(
            log, {First, 4}, csv ? SpanExport::Form::Csv : SpanExport::Form::Log, target);
        QVERIFY2(written, qPrintable(written.error()));
        // Records 2 through 4 make three.
        QCOMPARE(*written, qint64(3));
        const std::size_t channelCount = Veltrane::Testing::someChannels().size();
        if (csv) {
            // Splitting on '\n' leaves each row's '\r' at its end. That is why the header is
            // matched with a trailing "\r" and each row is chopped by one.
            const QList<QByteArray> rows = readFileBytes(target).split('\n');
            QVERIFY2(
                rows[0].endsWith(
                    "A/F,RPM (rpm),CLT (°C),MAP (kpa) (kPa),Lambda Target,Odometer (m),Flags\r"),
                rows[0].constData());
            // k is the zero-based record index, 1 to 3. Row 0 is the header, so the row for k is k
            // - First + 2: record 2 (k = 1) is row 1.
            for (qint64 k = First - 1; k < 4; ++k) {
                // The channels are the last fields: a reading before them may hold a comma.
                const QList<QByteArray> fields = rows[k - First + 2].chopped(1).split(',');
                // A plain split breaks a quoted "1,5" in two, so the field count can exceed
                // LineCount plus the channels.
                QVERIFY(fields.size() >= qsizetype(LineCount) + qsizetype(channelCount));
                const qsizetype channelsAt = fields.size() - qsizetype(channelCount);
                for (std::size_t c = 0; c < channelCount; ++c) {
                    const QByteArray &field = fields[channelsAt + qsizetype(c)];
                    const std::optional<double> value = Veltrane::Testing::expected(c, k);
                    // A field is empty exactly where the fixture has no value for that channel and
                    // record.
                    QCOMPARE(field.isEmpty(), !value.has_value());
                    if (value) {
                        QCOMPARE(field.toDouble(), *value);
                    }
                }
            }
            return;
        }
        // For a shortened log, the channels are read back from the file beside the target.
        const Veltrane::LogChannels channels = Veltrane::LogChannels::of(target);
        QVERIFY2(channels.note().isEmpty(), qPrintable(channels.note()));
        QCOMPARE(channels.loggerCount(), int(channelCount));
        QCOMPARE(channels.file()->records(), qint64(3));
        for (std::size_t c = 0; c < channelCount; ++c) {
            QCOMPARE(channels.file()->channels()[c].name,
                     Veltrane::Testing::someChannels()[c].name);
            for (qint64 k = First - 1; k < 4; ++k) {
                // The exported channels count from the span's first record, so record k of the log
                // is index k - 1 there.
                const auto value = channels.file()->valueAt(c, k - (First - 1));
                QVERIFY(value);
                QCOMPARE(*value, Veltrane::Testing::expected(c, k));
            }
        }
    }

    // A log that another file replaced since it was shown (rotated) is not exported: its
    // records at the shown log's places would be another drive's.
    void refusesALogReplacedSinceItWasShown()
    {
        const QString log = m_dir.filePath(QStringLiteral("rotated.log"));
        QVERIFY(writeFile(log, exportLog()));
        const Veltrane::FileLook shown = Veltrane::lookAtPath(log);
        QVERIFY(shown.found());
        // The same name, but a new file holding the log without its first seven bytes, so its
        // records no longer line up with the shown ones.
        QVERIFY(replaceFile(log, exportLog().mid(7))); // a new file under the name
        const QString target = m_dir.filePath(QStringLiteral("rotated.csv"));
        const auto written =
            SpanExport::write(log, {1, 2}, SpanExport::Form::Log, target, {}, shown.identity);
        QVERIFY(!written);
        QVERIFY2(written.error().contains(u"no longer the log shown"), qPrintable(written.error()));
        // The refusal comes before any target is created.
        QVERIFY(!QFileInfo::exists(target));
        // The same file, grown since, is still the log shown.
        const Veltrane::FileLook now = Veltrane::lookAtPath(log);
        // The file grows after its identity was taken; growth alone must not count as being
        // replaced.
        QVERIFY(writeFile(log, "more\n", QIODevice::Append));
        QVERIFY(SpanExport::write(log, {1, 1}, SpanExport::Form::Log, target, {}, now.identity));
    }

    // A reading that a spreadsheet would run as a formula is exported as text behind a "'";
    // numbers, signed ones too, stay numbers.
    void guardsFormulasButNotNumbers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("field");
        // Each row pairs a reading with its expected CSV field. A leading "=", "+", "@", tab, or
        // "-" before text gets a "'" in front.
        QTest::newRow("a command")
            << QByteArray("=cmd|' /C calc'!A0") << QByteArray("'=cmd|' /C calc'!A0");
        QTest::newRow("a sum") << QByteArray("+1+1") << QByteArray("'+1+1");
        QTest::newRow("a function") << QByteArray("@SUM(A1)") << QByteArray("'@SUM(A1)");
        QTest::newRow("a leading tab") << QByteArray("\t=1") << QByteArray("'\t=1");
        QTest::newRow("a minus and text") << QByteArray("-x") << QByteArray("'-x");
        // The "'" is added first, and then the comma makes the whole field quoted.
        QTest::newRow("a formula with a comma")
            << QByteArray("=SUM(1,2)") << QByteArray("\"'=SUM(1,2)\"");
        QTest::newRow("a formula not in ASCII")
            << QByteArray("=\xC3\xA9") << QByteArray("'=\xC3\xA9");
        // Readings that parse as numbers get no "'", and a lone "-" stays as it is.
        QTest::newRow("a negative number") << QByteArray("-2.5") << QByteArray("-2.5");
        QTest::newRow("a signed number") << QByteArray("+3") << QByteArray("+3");
        QTest::newRow("an exponent") << QByteArray("-1.5e-3") << QByteArray("-1.5e-3");
        QTest::newRow("no value") << QByteArray("-") << QByteArray("-");
    }

    void guardsFormulasButNotNumbers()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, field);
        const QString log = m_dir.filePath(QStringLiteral("formula.log"));
        QByteArray content = "2026/11/14 08:00:00.000\n";
        // One record: the time line, then readings 1 to LineCount - 1. All are "0" except reading
        // 2, which carries the row's text.
        for (int reading = 1; reading < LineCount; ++reading) {
            content += (reading == 2 ? line : QByteArray("0")) + '\n';
        }
        QVERIFY(writeFile(log, content));
        const QString target = m_dir.filePath(QStringLiteral("formula.csv"));
        QVERIFY(SpanExport::write(log, {1, 1}, SpanExport::Form::Csv, target));
        const QList<QByteArray> rows = readFileBytes(target).split('\n');
        QVERIFY(rows.size() >= 2);
        // rows[0] is the header, and the record's row keeps the '\r' of its "\r\n" end.
        QCOMPARE(rows[1], "2026/11/14 08:00:00.000,0," + field + ",0,0,0,0,0,0,0,0,0,0,0\r");
    }

    // Exports that cannot be made leave no file behind and the log as it was.
    void aFailedExportLeavesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the log itself")
            << QStringLiteral("drive.log") << 1 << QStringLiteral("is the log itself");
        QTest::newRow("the log by another name")
            << QStringLiteral("./sub/../drive.log") << 1 << QStringLiteral("is the log itself");
        QTest::newRow("a folder that is not there")
            << QStringLiteral("missing/out.csv") << 1 << QString();
        QTest::newRow("a span past the end")
            << QStringLiteral("past.csv") << 5 << QStringLiteral("no record 5");
    }

    void aFailedExportLeavesNothing()
    {
        QFETCH(QString, target);
        QFETCH(int, first);
        QFETCH(QString, reason);
        // sub must exist for "./sub/../drive.log" to resolve to the log through canonicalFilePath.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
        const QString path = m_dir.filePath(target);
        // When the target resolves to the log, the file still exists afterwards because it is the
        // log. Otherwise no file may be left.
        const bool isLog =
            QFileInfo(path).canonicalFilePath() == QFileInfo(m_log).canonicalFilePath();
        const auto written = SpanExport::write(m_log, {first, 100}, SpanExport::Form::Csv, path);
        QVERIFY(!written);
        QVERIFY2(written.error().contains(reason), qPrintable(written.error()));
        QCOMPARE(QFileInfo::exists(path), isLog);
        QCOMPARE(readFileBytes(m_log), exportLog());
    }

    void aCancelledExportLeavesNothing()
    {
        QByteArray content;
        // The lines of 5000 records, each just a number, so much of the export is still left when
        // the callback is first called.
        for (int line = 0; line < 5000 * LineCount; ++line) {
            content += QByteArray::number(line) + '\n';
        }
        const QString log = m_dir.filePath(QStringLiteral("long.log"));
        QVERIFY(writeFile(log, content));
        const QString target = m_dir.filePath(QStringLiteral("cancelled.csv"));
        int calls = 0;
        // The span is left empty, and the progress callback counts its calls.
        const auto written =
            SpanExport::write(log, {}, SpanExport::Form::Csv, target, [&calls](int percent) {
                ++calls;
                // Returns false for any percent from zero up. The test expects the export to stop
                // at that first call and fail.
                return percent < 0;
            });
        QVERIFY(!written);
        QCOMPARE(calls, 1);
        QVERIFY(!QFileInfo::exists(target));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestSpanExport)
#include "tst_spanexport.moc"
