// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/LineReader.h"
#include "log/file/RecordIndex.h"
#include "log/player/TextChannels.h"
#include "support/Fixtures.h"
#include "support/Unprivileged.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using Veltrane::LineReader;
using Veltrane::RecordIndex;
using Veltrane::TextChannels;

namespace {

// Collects every line of a channel until it reports its end. A failed read stops the loop and
// returns the lines read so far, so a read error cannot spin forever and no line after it is
// collected.
QStringList readAll(TextChannels &channels, int channel)
{
    QStringList lines;
    QString line;
    while (!channels.atEnd(channel)) {
        // atEnd is checked before each read, so an empty file gives an empty list without calling
        // readLine at all.
        if (!channels.readLine(channel, line)) {
            break;
        }
        lines.append(line);
    }
    return lines;
}

} // namespace

class TestTextChannels final : public QObject {
    Q_OBJECT
private:
    // The folder that every file written by these tests goes in, removed with the test object.
    QTemporaryDir m_dir;

    // Names each file log1.log, log2.log and so on from a counter shared by every call and data
    // row, so no row writes over another's file; a failed write ends the whole run through qFatal.
    QString write(const QByteArray &content)
    {
        static int count = 0;
        const QString path = m_dir.filePath(QStringLiteral("log%1.log").arg(++count));
        if (!writeFile(path, content)) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

private Q_SLOTS:
    // Each row pairs the raw bytes of a log with the lines it must read as. LF, CRLF and a lone CR
    // each end one line, and the end is not part of the line. A last line with no end is still
    // read, and blank lines and blanks around a value are kept.
    void readsLinesAsWritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        const QString nul(QChar(u'\0'));
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("no final terminator") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("empty lines kept")
            << QByteArray("a\r\n\r\n\nb\n") << QStringList{"a", "", "", "b"};
        QTest::newRow("only a terminator") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("blanks kept") << QByteArray("  12.5 \n") << QStringList{"  12.5 "};
        QTest::newRow("NUL inside a line")
            << QByteArray("a\0b\n", 4) << QStringList{"a" + nul + "b"};
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9\n")
                               << QStringList{QString::fromUtf8("caf\xc3\xa9")};
        // These bytes are not valid UTF-8, so the whole line is expected in Windows-1252 rather
        // than UTF-8.
        QTest::newRow("Windows-1252") << QByteArray("caf\xe9 \x80\n")
                                      << QStringList{QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac")};
        // Short lines up to a CR that is the last byte of the first buffer.
        QByteArray crlfAcross;
        QStringList crlfAcrossLines;
        const QByteArray line(99, 'a');
        // Adds 100-byte lines (99 'a' and an LF) for as long as one more still fits before the end
        // of the first buffer.
        while (crlfAcross.size() + 100 < LineReader::BufferBytes) {
            crlfAcross += line + '\n';
            crlfAcrossLines.append(QString::fromLatin1(line));
        }
        // The tail fills the rest to BufferBytes - 1 bytes, so the CR sits in the last byte of the
        // first buffer and its LF opens the next. The pair must still end one line and not give an
        // extra empty one.
        const QByteArray tail(LineReader::BufferBytes - 1 - crlfAcross.size(), 'x');
        QTest::newRow("CRLF across buffers")
            << crlfAcross + tail + "\r\ny" << crlfAcrossLines + QStringList{tail, "y"};

        // Lines cut at the length limit keep whole characters.
        const qsizetype limit = LineReader::MaxLineBytes;
        // A euro sign is three bytes in UTF-8, so a cut at the byte limit can fall inside one.
        // With a limit of 10 bytes, 3 whole signs (9 bytes) are kept and the part of the fourth is
        // dropped.
        const QString euro = QString::fromUtf8("\xe2\x82\xac");
        QTest::newRow("UTF-8 cut inside a character")
            << QString(30000, euro[0]).toUtf8() + "\nnext\n"
            << QStringList{QString(limit / 3, euro[0]), "next"};
        const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
        // Four-byte characters, with one leading byte to move where the cut falls; (limit - 1) / 4
        // whole characters remain after the 'a'.
        QTest::newRow("UTF-8 cut inside a four-byte character")
            << ("a" + smile.repeated(20000)).toUtf8() + "\n"
            << QStringList{"a" + smile.repeated((limit - 1) / 4)};
        // Two leading bytes shift the three-byte characters; (limit - 2) / 3 whole signs fit after
        // "ab".
        QTest::newRow("UTF-8 cut between characters")
            << ("ab" + euro.repeated(30000)).toUtf8() + "\n"
            << QStringList{"ab" + euro.repeated((limit - 2) / 3)};
        // The last byte within the limit looks like the lead of a UTF-8 sequence. The line is not
        // UTF-8, so the byte is kept as a Windows-1252 character rather than dropped as a partial
        // one, and "bbb" past the limit is cut.
        QTest::newRow("Windows-1252 cut after a byte that looks like a UTF-8 lead")
            << QByteArray(limit - 1, 'a') + "\xe9" + "bbb\n"
            << QStringList{QString(limit - 1, u'a') + QChar(0xE9)};
    }

    // After reading every line, the channel must also report its end.
    void readsLinesAsWritten()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        TextChannels channels;
        QVERIFY(channels.open(1, write(content)));
        QCOMPARE(readAll(channels, 1), lines);
        QVERIFY(channels.atEnd(1));
    }

#ifdef Q_OS_UNIX
    // A file whose reads would wait (such as /proc/kmsg) must fail at once instead: the log is
    // opened non-blocking, which ordinary files ignore.
    void opensLogsNonBlocking()
    {
        // The reader is opened directly, so the flags of its own handle can be checked.
        const auto opened = LineReader::open(write("a\nb\n"));
        QVERIFY2(opened, qPrintable(opened.error()));
        LineReader &reader = **opened;
        // F_GETFL returns the file status flags, or -1 when the call fails.
        const int flags = ::fcntl(reader.handle(), F_GETFL);
        QVERIFY(flags != -1);
        QVERIFY(flags & O_NONBLOCK);
        QString line;
        QVERIFY(reader.readLine(line));
        QCOMPARE(line, "a");
    }

    // One step's work is bounded: a line past the longest a log can have ends the reading, even
    // in a sparse file of gigabytes without a line end, which costs no disk.
    void lineLongerThanALogCanHaveFailsTheRead()
    {
        const QString path = m_dir.filePath(QStringLiteral("sparse.log"));
        // A 6 GiB sparse file holds no line end, so the read must give up at the line limit rather
        // than scan the whole file.
        QVERIFY(writeSparseFile(path, qint64(6) * 1024 * 1024 * 1024));
        TextChannels channels;
        QVERIFY(channels.open(1, path));
        QString line;
        QVERIFY(!channels.readLine(1, line));
        // The error names the limit; after the failure the channel reports its end, so a caller
        // stops reading.
        QVERIFY(channels.readError(1).contains(u"16 MiB"));
        QVERIFY(channels.atEnd(1));
        QFile::remove(path);
    }
#endif

    void cutsOverlongLinesAndSkipsTheirRest()
    {
        // Only the first MaxLineBytes bytes are kept. The rest, up to the CRLF, is skipped, and
        // that CRLF ends the cut line once, so the next line read is "next" and not an empty one.
        const QByteArray longLine(5 * LineReader::MaxLineBytes + 123, 'a');
        TextChannels channels;
        QVERIFY(channels.open(1, write(longLine + "\r\nnext\n")));
        const QStringList lines = readAll(channels, 1);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString(LineReader::MaxLineBytes, u'a'));
        QCOMPARE(lines[1], "next");
    }

    // Skipping counts lines without decoding them; it must land exactly where reading would.
    void skippingLandsWhereReadingWould_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("CRLF") << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10");
        // Reads as 1, 2, "", 4, "", 6, 7, "", 9, "", 11: CR then LF is one end, but LF then CR is
        // two, and each line's text matches its number.
        QTest::newRow("CR and LF mixed") << QByteArray("1\r2\n\n4\r\r6\r\n7\n\r9\r\n\r\n11\r");
        QByteArray big;
        // Cycles the ends CRLF, LF and CR by i % 3 until the text spans three buffers.
        for (int i = 0; big.size() < 3 * LineReader::BufferBytes; ++i) {
            big += QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        }
        QTest::newRow("several buffers, every terminator") << big;
        // The CR is the last byte of the first buffer and its LF the first of the second.
        QByteArray crlfAtEdge(LineReader::BufferBytes - 1, 'x');
        QTest::newRow("CRLF split by a buffer edge") << crlfAtEdge + "\r\nA\r\nB";
        // A single line longer than a whole buffer, so no line end falls inside the first buffer.
        QTest::newRow("line open at a buffer edge")
            << QByteArray(LineReader::BufferBytes + 10, 'y') + "\nZ";
    }

    void skippingLandsWhereReadingWould()
    {
        QFETCH(QByteArray, content);
        const QString path = write(content);
        // Reading through notes the record starts, so that skipping can also seek.
        RecordIndex index;
        TextChannels reference;
        QVERIFY(reference.open(1, path, &index));
        const QStringList lines = readAll(reference, 1);
        const qint64 perEntry = RecordIndex::LinesPerEntry;
        // The counts test the index entry edges (one less than LinesPerEntry, LinesPerEntry
        // itself, one more), the middle, the last line, the exact end and past the end.
        for (qint64 skip : {qint64(0), qint64(1), qint64(2), qint64(5), perEntry - 1, perEntry,
                            perEntry + 1, 3 * perEntry + 13, lines.size() / 2, lines.size() - 1,
                            lines.size(), lines.size() + 3}) {
            // Each count is skipped twice: with no index, which counts lines only, and through the
            // index the reference filled in, which can seek. Both must reach the same line.
            for (RecordIndex *seekingThrough : {static_cast<RecordIndex *>(nullptr), &index}) {
                TextChannels channels;
                QVERIFY(channels.open(1, path, seekingThrough));
                const qint64 skipped = channels.skipLines(1, skip);
                // Skipping past the end stops at the line count, so the returned count is never
                // more than the lines there are.
                QCOMPARE(skipped, std::min<qint64>(skip, lines.size()));
                QString next;
                if (skipped < lines.size()) {
                    QVERIFY(channels.readLine(1, next));
                    QCOMPARE(next, lines.at(skipped));
                } else {
                    QVERIFY(channels.atEnd(1));
                }
            }
        }
    }

    void takesTheLowestFreeChannel()
    {
        TextChannels channels;
        const QString path = fixture("three-records.log");
        // Numbering starts at 1. After channel 1 is closed while 2 stays open, 1 is handed out
        // again before 3.
        QCOMPARE(channels.freeChannel(), 1);
        QVERIFY(channels.open(channels.freeChannel(), path));
        QVERIFY(channels.open(channels.freeChannel(), path));
        QCOMPARE(channels.freeChannel(), 3);
        channels.close(1);
        QCOMPARE(channels.freeChannel(), 1);
    }

    void closingAChannelWithNoFileDoesNothing()
    {
        TextChannels channels;
        QSignalSpy closed(&channels, &TextChannels::channelClosed);
        // Closing channels that were never opened, or closing one twice, sends no signal; only the
        // one real close counts.
        channels.close(0);
        channels.close(4);
        QVERIFY(channels.open(1, fixture("one-line.log")));
        channels.close(1);
        channels.close(1);
        QCOMPARE(closed.count(), 1);
        // A closed channel reads as at its end.
        QVERIFY(channels.atEnd(1));
    }

    void refusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("path");
        addPathsThatAreNotLogs(m_dir.path());
        // An empty path is added to the rows that addPathsThatAreNotLogs gives.
        QTest::newRow("empty name") << QString();
    }

    void refusesWhatIsNotARegularFile()
    {
        QFETCH(QString, path);
        TextChannels channels;
        // A failed open leaves the channel closed and at its end.
        QVERIFY(!channels.open(1, path));
        QVERIFY(!channels.isOpen(1));
        QVERIFY(channels.atEnd(1));
    }

    // A caller tells a missing log from one it cannot read by the failure's kind, not its text.
    void saysWhatKindOfFailureItIs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Veltrane::FailureKind>("kind");
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.log"))
                                 << Veltrane::FailureKind::Missing;
        // A folder exists, so it fails as Other and not as Missing.
        QTest::newRow("folder") << m_dir.path() << Veltrane::FailureKind::Other;
    }

    void saysWhatKindOfFailureItIs()
    {
        QFETCH(QString, path);
        QFETCH(Veltrane::FailureKind, kind);
        TextChannels channels;
        const Veltrane::Result<> opened = channels.open(1, path);
        QVERIFY(!opened);
        QCOMPARE(opened.failureKind(), kind);
    }

#ifdef Q_OS_UNIX
    void reportsAFileItCannotRead()
    {
        // The folder is opened to others so that an unprivileged user can reach the file; the file
        // itself is then made writable by its owner only.
        QVERIFY(openToOthers(m_dir.path()));
        const QString path = write("a\n");
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        // The lambda gives 0 when the open fails as Unreadable, 1 when it opens anyway, and 2 for
        // any other kind of failure.
        VERIFY_UNPRIVILEGED([&] {
            TextChannels channels;
            const Veltrane::Result<> opened = channels.open(1, path);
            if (opened) {
                return 1;
            }
            return opened.failureKind() == Veltrane::FailureKind::Unreadable ? 0 : 2;
        });
    }
#endif
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTextChannels)
#include "tst_textchannels.moc"
