// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The block-wise line-end search against a plain byte-by-byte count, at and around the edges of
// the blocks it compares at once.
#include "log/file/LineEnds.h"

#include <QTest>

#include <vector>

using Veltrane::findLineEnds;
using Veltrane::findRecords;
using Veltrane::LineEnds;

namespace {

// Counts line ends one byte at a time, up to count. A CR ends a line, and so does an LF unless a
// CR comes just before it, so a CRLF counts once. after points just past the last end counted,
// which for a CRLF is its LF's own byte. With count 0 or no end, after stays at the start.
LineEnds referenceLineEnds(const QByteArray &bytes, qint64 count)
{
    LineEnds found{bytes.constData(), 0};
    for (qsizetype i = 0; i < bytes.size() && found.count < count; ++i) {
        // The i > 0 test keeps a leading LF a line end of its own.
        const bool lfOfCr = bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r';
        if (bytes[i] == '\r' || (bytes[i] == '\n' && !lfOfCr)) {
            ++found.count;
            found.after = bytes.constData() + i + 1;
        }
    }
    return found;
}

// size bytes drawn from choices, the same for the same seed.
QByteArray randomBytesOf(qsizetype size, quint32 seed, QByteArrayView choices)
{
    // Each byte takes one linear congruential step, and the high bits pick the choice, because the
    // low bits of such a step repeat quickly.
    quint32 state = seed;
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = choices[qsizetype(state >> 16) % choices.size()];
    }
    return bytes;
}

// Whole records ending inside the bytes' whole 64-byte blocks, their first lines, and where the
// record after them starts, found a line end at a time.
struct Records {
    QList<QByteArray> firstLines;
    qsizetype after = 0;
};

// Only the bytes of whole 64-byte blocks count: of 130 bytes, the first 128. A record is
// linesPerRecord line ends, and its first line runs from the record's start to its first end,
// without the end.
Records referenceRecords(const QByteArray &bytes, int linesPerRecord, qint64 maxRecords,
                         qsizetype maxFirstLineBytes)
{
    const qsizetype blocksEnd = bytes.size() / 64 * 64;
    Records found;
    qsizetype recordStart = 0;
    qsizetype firstLineEnd = -1;
    int lines = 0;
    for (qsizetype i = 0; i < blocksEnd && found.firstLines.size() < maxRecords; ++i) {
        const bool lfOfCr = bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r';
        if (bytes[i] != '\r' && (bytes[i] != '\n' || lfOfCr)) {
            continue;
        }
        if (++lines == 1) {
            firstLineEnd = i;
            // A first line longer than the limit ends the search before its record is taken, so
            // after stays at that record's start. With a limit of 2, a first line of "abc" stops
            // it.
            if (firstLineEnd - recordStart > maxFirstLineBytes) {
                break;
            }
        }
        if (lines < linesPerRecord) {
            continue;
        }
        found.firstLines.append(bytes.mid(recordStart, firstLineEnd - recordStart));
        recordStart = i + 1;
        // The LF of a CRLF that ends the record is skipped even if it lies past the blocks, and
        // the loop then passes over it as the LF of a CR.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++recordStart;
        }
        found.after = recordStart;
        lines = 0;
    }
    return found;
}

} // namespace

class TestLineEnds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void agreesWithByteByByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("count");
        // 63 filler bytes put the next byte at offset 63, the last byte of the first block, so a
        // CRLF there splits across two blocks.
        const QByteArray filler(63, 'x');
        QTest::newRow("CRLF across a block edge") << filler + "\r\n" + filler + "\n" << qint64(9);
        QTest::newRow("CR at the end of a block, text after")
            << filler + "\r" + filler + "\r" << qint64(9);
        QTest::newRow("LF at the start is a line end") << "\n" + filler + "\n\n" << qint64(9);
        // Each eight bytes hold four ends, so the 70th LF is byte 139, inside the third block, and
        // after is 140.
        QTest::newRow("stops at the count inside a block")
            << QByteArray("a\nb\nc\nd\n").repeated(40) << qint64(70);
        QTest::newRow("stops at the count on a block's last byte") << filler + "\n" + filler + "\n"
                                                                   << qint64(1);
        QTest::newRow("no line end") << QByteArray(300, 'y') << qint64(5);
        // Each seven-byte repeat holds five line ends, 250 in all. That is fewer than asked, so
        // all are found and after reaches the end.
        QTest::newRow("lone CRs and CRLFs mixed")
            << QByteArray("\r\r\n\n\r\n\r").repeated(50) << qint64(1000);
        QTest::newRow("nothing asked") << QByteArray("a\nb\n") << qint64(0);
    }
    void agreesWithByteByByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, count);
        const LineEnds expected = referenceLineEnds(bytes, count);
        const LineEnds found =
            findLineEnds(bytes.constData(), bytes.constData() + bytes.size(), count);
        QCOMPARE(found.count, expected.count);
        QCOMPARE(found.after - bytes.constData(), expected.after - bytes.constData());
    }

    // Every start within the first blocks and every count, over bytes that are mostly line ends.
    void agreesOnRandomBytes()
    {
        // Three of the four choices are line ends.
        const QByteArray bytes = randomBytesOf(400, 7, "\r\na\n");
        // Starts up to 129 shift the bytes across more than two 64-byte blocks, and counts 64 and
        // 65 sit on either side of a block's worth.
        for (qsizetype start = 0; start < 130; ++start) {
            const QByteArray tail = bytes.mid(start);
            for (const qint64 count : {1, 2, 31, 64, 65, 200, 1000}) {
                const LineEnds expected = referenceLineEnds(tail, count);
                const LineEnds found =
                    findLineEnds(tail.constData(), tail.constData() + tail.size(), count);
                QCOMPARE(found.count, expected.count);
                QCOMPARE(found.after - tail.constData(), expected.after - tail.constData());
            }
        }
    }

    // Records of several lengths from every start in the first blocks, so that they end at every
    // place in a block, with first lines of every length around the limit.
    void findsRecordsAsLineByLine()
    {
        // b and c lengthen lines, so the first-line limits of 0 and 2 each refuse some records. A
        // limit of 0 admits only empty first lines.
        const QByteArray bytes = randomBytesOf(1200, 11, "\r\na\nbc");
        for (qsizetype start = 0; start < 130; ++start) {
            const QByteArray tail = bytes.mid(start);
            for (const int linesPerRecord : {1, 3, 14, 40}) {
                for (const qint64 maxRecords : {1, 7, 1000}) {
                    for (const qsizetype maxFirstLineBytes : {0, 2, 1000}) {
                        const Records expected =
                            referenceRecords(tail, linesPerRecord, maxRecords, maxFirstLineBytes);
                        // Room for 1000 views, the largest maxRecords.
                        std::vector<QByteArrayView> firstLines(1000);
                        const LineEnds found = findRecords(
                            tail.constData(), tail.constData() + tail.size(), linesPerRecord,
                            maxRecords, maxFirstLineBytes, firstLines.data());
                        QCOMPARE(found.count, expected.firstLines.size());
                        // When no record is whole, after is expected at offset 0, the start.
                        QCOMPARE(found.after - tail.constData(), expected.after);
                        for (qsizetype i = 0; i < expected.firstLines.size(); ++i) {
                            QCOMPARE(firstLines[std::size_t(i)].toByteArray(),
                                     expected.firstLines[i]);
                        }
                    }
                }
            }
        }
    }
};

// A main with no QApplication, which none of these tests need.
QTEST_APPLESS_MAIN(TestLineEnds)
#include "tst_lineends.moc"
