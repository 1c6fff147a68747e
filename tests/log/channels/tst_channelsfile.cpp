// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/channels/ChannelsFile.h"
#include "log/channels/LogChannels.h"
#include "log/file/ContentHash.h"
#include "support/LoggerChannelsFixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <bit>
#include <cmath>

using Veltrane::ChannelsFile;
using Veltrane::ChannelsWriter;
using Veltrane::LoggerChannel;
using namespace Veltrane::Testing;
using ValueType = Veltrane::ChannelsFormat::ValueType;

namespace {

// Succeeds only when the file opens and every byte is written; Truncate lets a shorter write
// replace a longer file, which the cut rows below need.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Gives an empty array when the file cannot be opened, so a missing file shows up in the later
// comparisons.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestChannelsFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What is written is read back exactly, across full blocks and the short last one, by a
    // whole column, by a piece that crosses a block's edge, and one value at a time.
    void readsBackWhatWasWritten_data()
    {
        // The rows cover a single record, a short block alone, an exact multiple of blocks with no
        // short block, and full blocks followed by a short last one.
        QTest::addColumn<qint64>("records");
        QTest::newRow("one record") << qint64(1);
        QTest::newRow("less than a block") << qint64(37);
        QTest::newRow("two blocks exactly") << qint64(2 * Veltrane::ChannelsFormat::BlockRecords);
        QTest::newRow("two blocks and some")
            << qint64(2 * Veltrane::ChannelsFormat::BlockRecords + 37);
    }

    void readsBackWhatWasWritten()
    {
        QFETCH(qint64, records);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drive.log.channels"));
        const QByteArray log("a log of some bytes\r\n");
        // The fixture writes the channels with these log bytes, so the file's log size and hash
        // must match them.
        QVERIFY(writeChannels(path, records, log));
        auto opened = ChannelsFile::open(path);
        QVERIFY2(opened, qPrintable(opened ? QString() : opened.error()));
        ChannelsFile &file = **opened;
        QCOMPARE(file.records(), records);
        QCOMPARE(file.logBytes(), quint64(log.size()));
        QCOMPARE(file.logHash(), hashOf(log));
        // The file carries one unit for each of 13 readings; the fixture gives reading 2 "%" and
        // reading 1 none.
        QCOMPARE(file.readingUnits().size(), std::size_t(13));
        QCOMPARE(file.readingUnits()[2], QStringLiteral("%"));
        QVERIFY(file.readingUnits()[1].isEmpty());
        const std::vector<LoggerChannel> written = someChannels();
        QCOMPARE(file.channels().size(), written.size());
        for (std::size_t c = 0; c < written.size(); ++c) {
            QCOMPARE(file.channels()[c].name, written[c].name);
            QCOMPARE(file.channels()[c].unit, written[c].unit);
            QCOMPARE(file.channels()[c].type, written[c].type);
            QCOMPARE(file.channels()[c].digits, written[c].digits);
            // Counts the records where the fixture gives channel c a value; the header's count for
            // the channel must match it.
            qint64 holding = 0;
            for (qint64 k = 0; k < records; ++k) {
                holding += expected(c, k) ? 1 : 0;
            }
            QCOMPARE(file.channels()[c].values, holding);
            std::vector<double> column;
            // Asks for two records past the end: the read still succeeds, the column is records +
            // 2 long, and the extra places come back NaN.
            QVERIFY(file.read(c, 0, records + 2, column));
            for (qint64 k = 0; k < records + 2; ++k) {
                const std::optional<double> want = k < records ? expected(c, k) : std::nullopt;
                const double got = column[std::size_t(k)];
                // NaN never equals anything, so a missing value is checked with isnan instead of
                // ==.
                QVERIFY2(
                    want ? got == *want : std::isnan(got),
                    qPrintable(QStringLiteral("channel %1, record %2: %3").arg(c).arg(k).arg(got)));
            }
        }
        // A piece across the first block's end, then single values out of order.
        const qint64 from = std::max<qint64>(0, Veltrane::ChannelsFormat::BlockRecords - 5);
        // From BlockRecords - 5, ten values take five from the first block and five from the
        // second; with 1 or 37 records all ten lie past the end and must be NaN.
        std::vector<double> piece;
        QVERIFY(file.read(0, from, 10, piece));
        for (qint64 k = from; k < from + 10; ++k) {
            const std::optional<double> want = k < records ? expected(0, k) : std::nullopt;
            QVERIFY(want ? piece[std::size_t(k - from)] == *want
                         : std::isnan(piece[std::size_t(k - from)]));
        }
        // Last, first, then middle, so a reader that only moves forward would fail; with 37
        // records that is 36, 0, 18, and with 1 record it is 0 three times.
        for (const qint64 k : {records - 1, qint64(0), records / 2}) {
            const auto value = file.valueAt(2, k);
            QVERIFY(value);
            QCOMPARE(*value, expected(2, k));
        }
    }

    // A channels file belongs to the log whose first bytes it was written with: a log that only
    // grew still holds them; one cut, edited or replaced does not. A file that is not whole or
    // not of this form is refused with the reason.
    void trustsOnlyTheLogItWasWrittenWith_data()
    {
        // change picks what is done to the files, opens whether open succeeds, belongs what
        // belongsTo gives, and reason a text the error must contain.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("belongs");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the same log") << "" << true << true << "";
        // Appending keeps the original bytes as a prefix, so the channels still belong.
        QTest::newRow("the log grew") << "log grew" << true << true << "";
        QTest::newRow("the log cut") << "log cut" << true << false << "";
        QTest::newRow("the log edited in place") << "log edited" << true << false << "";
        QTest::newRow("the log replaced") << "log replaced" << true << false << "";
        // The channels open, but belongsTo itself fails, and the error must say the log is
        // missing.
        QTest::newRow("the log gone") << "log gone" << true << false << "No such file";
        QTest::newRow("the channels cut") << "channels cut" << false << false << "cut short";
        QTest::newRow("garbage") << "garbage" << false << false << "not a channels file";
        QTest::newRow("another version") << "version" << false << false << "version 7";
        QTest::newRow("empty") << "empty" << false << false << "not a channels file";
        // Neither is waited on: a pipe would never end.
        QTest::newRow("the channels a pipe") << "channels fifo" << false << false << "pipe";
        // The channels open, but checking them against a log that is a pipe must fail and name the
        // pipe rather than wait on it.
        QTest::newRow("the log a pipe") << "log fifo" << true << false << "pipe";
    }

    void trustsOnlyTheLogItWasWrittenWith()
    {
        QFETCH(QString, change);
        QFETCH(bool, opens);
        QFETCH(bool, belongs);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("drive.log"));
        // The channels path is the log's path with ".channels" added.
        const QString path = ChannelsFile::pathBeside(logPath);
        QCOMPARE(path, logPath + QStringLiteral(".channels"));
        QByteArray log;
        // Each pass adds a 25-byte time line and an 8-byte value line, 33 bytes in all; 500 passes
        // give 16500 bytes, and the channels are written for 500 records.
        for (int i = 0; i < 500; ++i) {
            log += QByteArrayLiteral("2026/11/14 08:12:03.000\r\n1040.7\r\n");
        }
        QVERIFY(writeFile(logPath, log));
        QVERIFY(writeChannels(path, 500, log));
        // Kept before any change, so the cut and version rows begin from the bytes just written.
        QByteArray channels = readFile(path);
        if (change == u"log grew") {
            QVERIFY(writeFile(logPath, log + "2026/11/14 08:12:04.000\r\n"));
        } else if (change == u"log cut") {
            // Ten bytes shorter than the size the channels recorded.
            QVERIFY(writeFile(logPath, log.left(log.size() - 10)));
        } else if (change == u"log edited") {
            QByteArray edited = log;
            // Byte 8250 is 250 × 33, the '2' that starts a time line; the check confirms the byte
            // really changed.
            edited[edited.size() / 2] = '9';
            QVERIFY(edited != log);
            QVERIFY(writeFile(logPath, edited));
        } else if (change == u"log replaced") {
            // Same size as the log, other content: only the hash can tell them apart.
            QVERIFY(writeFile(logPath, QByteArray(log.size(), 'x')));
        } else if (change == u"log gone") {
            QVERIFY(QFile::remove(logPath));
        } else if (change == u"channels cut") {
            QVERIFY(writeFile(path, channels.left(channels.size() - 100)));
        } else if (change == u"garbage") {
            QVERIFY(writeFile(path, QByteArray(channels.size(), '\x5A')));
        } else if (change == u"version") {
            // Byte 8 is set to 7, and the refusal must name version 7.
            channels[8] = 7;
            QVERIFY(writeFile(path, channels));
        } else if (change == u"empty") {
            // An empty file is refused with the same reason as garbage.
            QVERIFY(writeFile(path, {}));
        } else if (change.endsWith(u" fifo")) {
            const QString fifo = change.startsWith(u"log") ? logPath : path;
            QVERIFY(QFile::remove(fifo));
            // mkfifo returns 0 once a named pipe stands at the path the removed file had.
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        }
        auto opened = ChannelsFile::open(path);
        QCOMPARE(bool(opened), opens);
        if (!opens) {
            QVERIFY2(opened.error().contains(reason), qPrintable(opened.error()));
            return;
        }
        // Fails when the log cannot be read; otherwise says whether the log still holds the bytes
        // the channels were written with.
        const Veltrane::Result<bool> ofLog = (*opened)->belongsTo(logPath);
        // For a row that opens, a reason means belongsTo itself must fail.
        if (!reason.isEmpty()) {
            QVERIFY(!ofLog);
            QVERIFY2(ofLog.error().contains(reason), qPrintable(ofLog.error()));
            return;
        }
        QVERIFY(ofLog);
        QCOMPARE(*ofLog, belongs);
    }

    // A write that fails partway says so, and nothing claims to be whole.
    void aFailedWriteIsSaid()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("failed.channels"));
        // The fixture's write must report failure, and what it leaves on disk must then be refused
        // at open.
        QVERIFY(!writeChannels(path, 3 * Veltrane::ChannelsFormat::BlockRecords, "log", 50000));
        QVERIFY(!ChannelsFile::open(path));
    }

    // A channel is named as a user types it: a reading first, then the logger's channel of that
    // name, in any letter case, bracketed where it must be; "[logger:...]" reaches the logger's
    // own. A name of no channel says which there are.
    void namesResolveToChannels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("error");
        // Logger channels are numbered from FirstLoggerChannel; lower numbers are readings, and
        // RPM is reading 1.
        const int first = Veltrane::LogChannels::FirstLoggerChannel;
        QTest::newRow("a reading") << "RPM" << 1 << "";
        QTest::newRow("a reading in any case, bracketed") << " [o2(l)] " << 4 << "";
        // The logger has its own RPM; the bare name gives the reading, so only the "logger:" form
        // reaches the logger's.
        QTest::newRow("the logger's of a reading's name") << "[logger:RPM]" << first << "";
        QTest::newRow("the logger's, any case") << "[Logger: rpm]" << first << "";
        QTest::newRow("a logger channel") << "clt" << first + 1 << "";
        QTest::newRow("with a blank and brackets") << "[MAP (kpa)]" << first + 2 << "";
        QTest::newRow("with a blank, bare") << "map (KPA)" << first + 2 << "";
        QTest::newRow("a longer name") << "[lambda target]" << first + 3 << "";
        // Flags is in the file but holds no value, so it cannot be named.
        QTest::newRow("one that holds no value")
            << "Flags" << -1 << "'Flags' is not a channel of the log";
        QTest::newRow("no such logger channel")
            << "[logger:A/F]" << -1 << "the logger wrote no channel 'A/F'";
        // The list gives readings first, then logger channels as they are written back: bracketed
        // when the name has a blank, with "logger:" when a reading has the same name; Flags is
        // left out.
        QTest::newRow("unknown, with those there are")
            << "Boost" << -1
            << "'Boost' is not a channel of the log; it has Speed, RPM, TPS, MAF, O2(L), O2(R), "
               "INJ, Timing, IACV, Water, Fuel, Battery, A/F, [logger:RPM], CLT, [MAP (kpa)], "
               "[Lambda Target], Odometer";
    }

    void namesResolveToChannels()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("drive.log"));
        const QByteArray log("2026/11/14 08:12:03.000\r\n");
        QVERIFY(writeFile(logPath, log));
        QVERIFY(writeChannels(ChannelsFile::pathBeside(logPath), 20, log));
        // Finds the channels by the path beside the log and checks them against it.
        const Veltrane::LogChannels channels = Veltrane::LogChannels::of(logPath);
        QVERIFY2(channels.note().isEmpty(), qPrintable(channels.note()));
        // Six, Flags included, although only five can be named.
        QCOMPARE(channels.loggerCount(), 6);
        const Veltrane::Result<int> resolved = channels.resolve(name);
        if (id >= 0) {
            QVERIFY2(resolved, qPrintable(resolved ? QString() : resolved.error()));
            QCOMPARE(*resolved, id);
            // Named as it is written back, it is found again.
            QCOMPARE(*channels.resolve(channels.written(id)), id);
        } else {
            QVERIFY(!resolved);
            QVERIFY2(resolved.error().startsWith(error), qPrintable(resolved.error()));
        }
    }

    // A value is written as the shortest text that reads back as what the file holds: a float as
    // the float it is, not as the long double it widens to.
    void writesAValueAsShortAsItReadsBack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a float") << int(ValueType::F32) << 1.0 << double(7.4F) << QByteArray("7.4");
        // Scaling turns the float into a double product, so the shortest double text shows the
        // float's error.
        QTest::newRow("a scaled float is a double")
            << int(ValueType::F32) << 0.5 << double(7.4F) * 0.5 << QByteArray("3.700000047683716");
        // A raw 253 scaled by 0.1 must read back as 25.3.
        QTest::newRow("a scaled integer")
            << int(ValueType::U16) << 0.1 << 253 * 0.1 << QByteArray("25.3");
        QTest::newRow("a double") << int(ValueType::F64) << 1.0 << 0.1 + 0.2
                                  << QByteArray("0.30000000000000004");
    }

    void writesAValueAsShortAsItReadsBack()
    {
        QFETCH(int, type);
        QFETCH(double, scale);
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        // Only the type and scale are set; shortestText depends on nothing else here.
        LoggerChannel channel;
        channel.type = ValueType(type);
        channel.scale = scale;
        QCOMPARE(channel.shortestText(value), text);
    }

    // Channels beside a log that has changed since are not taken, and the reason is given.
    void channelsOfAnotherVersionAreNotTaken()
    {
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("drive.log"));
        QVERIFY(writeFile(logPath, "a log\r\n"));
        // The channels are written for other log bytes than those on disk, so they must not be
        // taken.
        QVERIFY(writeChannels(ChannelsFile::pathBeside(logPath), 20, "another log\r\n"));
        const Veltrane::LogChannels channels = Veltrane::LogChannels::of(logPath);
        // No logger channel is counted when the channels are not taken, and the note names the log
        // by its file name only.
        QCOMPARE(channels.loggerCount(), 0);
        QCOMPARE(channels.note(),
                 QStringLiteral("The channels beside drive.log belong to another version of it."));
        // Only the first 34 characters are compared; the rest lists the readings.
        QCOMPARE(channels.resolve(QStringLiteral("CLT")).error().left(34),
                 QStringLiteral("'CLT' is not a channel of the log;"));
    }

    // The manual's reader, Python's standard library only, reads the same values.
    void thePythonReaderReadsTheSameValues()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            QSKIP("python3 is not installed");
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("drive.log.channels"));
        // One full block and a short block of three records.
        const qint64 records = Veltrane::ChannelsFormat::BlockRecords + 3;
        QVERIFY(writeChannels(path, records, "log"));
        QProcess reader;
        reader.start(python, {QStringLiteral(VELTRANE_CHANNELS_READER), path});
        // The reader may be slow to start; a minute bounds the wait.
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(reader.exitCode(), 0);
        // After trimming, there is one header line and one line for each record.
        const QList<QByteArray> lines = reader.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), records + 1);
        // Each column is the channel's name, with its unit in parentheses where it has one; MAP
        // (kpa) keeps its own parentheses before the unit.
        QCOMPARE(lines.first(), QByteArray("RPM (rpm),CLT (°C),MAP (kpa) (kPa),Lambda Target,"
                                           "Odometer (m),Flags"));
        // Records 0, 3 and BlockRecords + 2, the last record, which lies in the short block.
        for (const qint64 k : {qint64(0), qint64(3), records - 1}) {
            const QList<QByteArray> cells = lines[k + 1].split(',');
            QCOMPARE(cells.size(), 6);
            for (std::size_t c = 0; c < 6; ++c) {
                const std::optional<double> want = expected(c, k);
                // A record with no value must come out as an empty cell.
                QVERIFY2(want ? cells[qsizetype(c)].toDouble() == *want
                              : cells[qsizetype(c)].isEmpty(),
                         cells[qsizetype(c)].constData());
            }
        }
    }
};

// Runs the tests without a GUI; the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestChannelsFile)
#include "tst_channelsfile.moc"
