// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/ContentHash.h"

#include <QRandomGenerator>
#include <QTest>

using Veltrane::ContentHash;

namespace {

// The hash as it is defined: every byte, one at a time.
quint64 byteByByte(const QByteArray &bytes)
{
    quint64 value = 0;
    for (const char byte : bytes) {
        value = value * 0x100000001b3ULL + static_cast<unsigned char>(byte) + 1;
    }
    return value;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        byte = static_cast<char>(random.bounded(256));
    }
    return bytes;
}

} // namespace

class TestContentHash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever the pieces, and whichever path hashes them, the value is that of one byte at a
    // time; all-0xFF bytes give every partial sum its largest value.
    void piecesOfAnySizeHashAsOneByteAtATime_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("piece");
        const QByteArray mixed = randomBytes(5000, 7);
        const QByteArray allOnes(5000, '\xff');
        for (const int piece : {1, 7, 8, 16, 31, 255, 256, 257, 300, 1000, 5000}) {
            QTest::addRow("random bytes, pieces of %d", piece) << mixed << piece;
            QTest::addRow("0xFF bytes, pieces of %d", piece) << allOnes << piece;
        }
        QTest::addRow("zero bytes, one piece") << QByteArray(4096, '\0') << 4096;
        QTest::addRow("nothing") << QByteArray() << 1;
    }
    void piecesOfAnySizeHashAsOneByteAtATime()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, piece);
        ContentHash hash;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            hash.feed(bytes.constData() + at, std::min<qsizetype>(piece, bytes.size() - at));
        }
        QCOMPARE(hash.value(), byteByByte(bytes));
    }

    // A hash carried on from a value taken part way equals one over the whole.
    void carriesOnFromAnyPlace()
    {
        const QByteArray bytes = randomBytes(3000, 11);
        for (const qsizetype cut : {0, 1, 255, 256, 1234, 3000}) {
            ContentHash first;
            first.feed(bytes.constData(), cut);
            ContentHash rest(first.value());
            rest.feed(bytes.constData() + cut, bytes.size() - cut);
            QCOMPARE(rest.value(), byteByByte(bytes));
        }
    }

    // A change of any one byte, to any other value, changes the hash of a long run.
    void everyByteCounts()
    {
        const QByteArray bytes = randomBytes(600, 3);
        ContentHash whole;
        whole.feed(bytes.constData(), bytes.size());
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            for (const int delta : {1, 128, 255}) {
                QByteArray changed = bytes;
                changed[at] = static_cast<char>(static_cast<unsigned char>(changed[at]) + delta);
                ContentHash other;
                other.feed(changed.constData(), changed.size());
                QVERIFY2(other != whole, qPrintable(QString::number(at)));
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestContentHash)
#include "tst_contenthash.moc"
