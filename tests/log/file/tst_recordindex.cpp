// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The record index only changes how fast a step back reaches its line, never what it shows: a
// player with the index and one without are driven alike over logs that change on disk, and
// must agree after every command.
#include "log/file/LineReader.h"
#include "log/file/LogRecord.h"
#include "log/player/LogPlayer.h"
#include "support/Fixtures.h"
#include "support/PlayerCommands.h"
#include "support/RandomLog.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedChooser.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

using Veltrane::LineReader;
using Veltrane::LogPlayer;
using Veltrane::RecordIndex;
using Veltrane::LogRecord::DateTimeLabel;
using Veltrane::LogRecord::FirstValueLabel;
using Veltrane::LogRecord::LineCount;

namespace {

struct Player {
    RecordingMessages messages;
    ScriptedChooser chooser;
    LogPlayer player{messages};

    explicit Player(bool indexed)
    {
        player.setLogFileChooser(&chooser);
        player.setRecordIndexEnabled(indexed);
    }

    // Everything a user, the window or a later command can see.
    QString state()
    {
        QStringList parts;
        for (int index = FirstValueLabel; index <= DateTimeLabel; ++index) {
            parts.append(player.caption(index));
        }
        parts << QString::number(player.LinePos()) << QString::number(player.SkipCount())
              << player.text14() << player.text15() << player.CurrentLine()
              << QString::number(player.PlayLogTimer().isActive())
              << QString::number(player.PlayLogTimer().interval())
              << QString::number(player.FastReverseTimer().isActive())
              << QString::number(player.logOpen()) << messages.take().join(u'|');
        return parts.join(u'\n');
    }

    void run(const QString &command, const QString &path)
    {
        if (command == u"load") {
            chooser.confirm(path);
        }
        runPlayerCommand(player, command);
    }
};

// A log of a few records, or of up to six index entries.
QByteArray randomLog(RandomLog &maker)
{
    return maker.log(maker.below(3) == 0 ? maker.below(4) : 4 + maker.below(20));
}

// Reads the whole file through a reader that notes record starts in index.
void readThrough(const QString &path, RecordIndex &index)
{
    auto reader = LineReader::open(path);
    QVERIFY(reader);
    (*reader)->attachIndex(index);
    QString line;
    while ((*reader)->readLine(line)) {
    }
}

// Turns one line end in the middle into another of the same length, in place, and puts the
// modification time back: only the change time tells.
bool rewriteLineEndInPlace(const QString &path, int seed)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    QByteArray content = file.readAll();
    const qsizetype at = content.indexOf('\n', content.size() / 3 + seed % 7);
    if (at < 0) {
        return true;
    }
    content[at] = '\r';
    return file.seek(0) && file.write(content) == content.size() && file.flush() &&
           file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Moves one line end in the middle a few bytes on, in place: the file keeps its length, but
// the lines around it do not, as when an editor fixes a value.
bool moveLineEndInPlace(const QString &path, int seed)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray content = file.readAll();
    const qsizetype at = content.indexOf('\n', content.size() / 3 + seed % 7);
    if (at < 0 || at + 3 >= content.size()) {
        return true;
    }
    std::swap(content[at], content[at + 2]);
    return file.seek(0) && file.write(content) == content.size() && file.flush();
}

} // namespace

class TestRecordIndex final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Changes the log the way a logger, an editor or a user might.
    QString changeOnDisk(const QString &path, RandomLog &maker)
    {
        const qint64 size = QFileInfo(path).size();
        switch (maker.below(8)) {
        case 0:
            writeFile(path, maker.records(1 + maker.below(5)), QIODevice::Append);
            return QStringLiteral("append records");
        case 1:
            writeFile(path, maker.line() + maker.lineEnd() + maker.line(), QIODevice::Append);
            return QStringLiteral("append half a record");
        case 2: {
            const qint64 length = maker.below(int(size) + 1);
            QFile::resize(path, length);
            return QStringLiteral("truncate to %1").arg(length);
        }
        case 3: {
            QByteArray other = randomLog(maker);
            other.resize(size, 'y');
            replaceFile(path, other);
            return QStringLiteral("replace, same size");
        }
        case 4:
            rewriteLineEndInPlace(path, maker.below(100));
            return QStringLiteral("rewrite a line end in place");
        case 5:
            rewriteLineEndInPlace(path, maker.below(100));
            writeFile(path, maker.records(1 + maker.below(3)), QIODevice::Append);
            return QStringLiteral("rewrite a line end in place, then append");
        case 6:
            moveLineEndInPlace(path, maker.below(100));
            writeFile(path, maker.records(1 + maker.below(3)), QIODevice::Append);
            return QStringLiteral("move a line end in place, then append");
        default:
            replaceFile(path, randomLog(maker));
            return QStringLiteral("replace");
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void agreesWithAndWithoutTheIndex_data()
    {
        QTest::addColumn<int>("seed");
        // Fewer under the sanitizers, which run ten times slower: ./test sets how many.
        const int seeds = qEnvironmentVariableIntValue("VELTRANE_RECORDINDEX_SEEDS");
        for (int seed = 1; seed <= (seeds > 0 ? seeds : 150); ++seed) {
            QTest::addRow("seed %d", seed) << seed;
        }
    }

    void agreesWithAndWithoutTheIndex()
    {
        QFETCH(int, seed);
        RandomLog maker(std::uint64_t(seed), {});
        const QString logs[] = {m_dir.filePath(QStringLiteral("a%1.log").arg(seed)),
                                m_dir.filePath(QStringLiteral("b%1.log").arg(seed))};
        for (const QString &log : logs) {
            QVERIFY(replaceFile(log, randomLog(maker)));
        }
        Player indexed(true);
        Player plain(false);
        static const QStringList commands = {"next",  "next",   "next",   "tick",    "prev",
                                             "prev",  "rtick",  "rtick",  "play",    "ff",
                                             "fr",    "pause",  "reload", "load",    "end",
                                             "by 10", "by -10", "by 100", "by -100", "to"};
        QStringList history;
        for (int step = 0; step < 120; ++step) {
            if (maker.below(6) == 0) {
                history.append(changeOnDisk(logs[maker.below(2)], maker));
            }
            QString command =
                step == 0 ? QStringLiteral("load") : commands.at(maker.below(int(commands.size())));
            if (command == u"to") {
                command += u' ' + QString::number(maker.below(30));
            }
            const QString &path = logs[maker.below(4) == 0 ? 1 : 0];
            history.append(command == u"load" ? command + u' ' + QFileInfo(path).fileName()
                                              : command);
            indexed.run(command, path);
            plain.run(command, path);
            const QString seen = indexed.state();
            const QString wanted = plain.state();
            if (seen != wanted) {
                QFAIL(qPrintable(QStringLiteral("after %1\nwith the index:\n%2\nwithout:\n%3")
                                     .arg(history.join(QStringLiteral(", ")), seen, wanted)));
            }
        }
    }

    // Taking whole records many at a time from what was read hands out the same first lines,
    // ends at the same line and notes the same index entries as reading line by line, whatever
    // the line ends and wherever the reads end.
    void recordsInBufferReadAsLineByLine_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("readBytes");
        QTest::addColumn<int>("longLineBytes");
        QTest::addColumn<int>("linesPerRecord");
        for (int seed = 1; seed <= 40; ++seed) {
            for (const int readBytes : {100, 1000, 4096, int(LineReader::BufferBytes)}) {
                // Records of five lines put index entries inside records.
                QTest::addRow("seed %d, reads of %d", seed, readBytes)
                    << seed << readBytes << (seed % 4 == 0 ? 70000 : 100)
                    << (seed % 5 == 0 ? 5 : LineCount);
            }
        }
    }
    void recordsInBufferReadAsLineByLine()
    {
        QFETCH(int, seed);
        QFETCH(int, readBytes);
        QFETCH(int, longLineBytes);
        QFETCH(int, linesPerRecord);
        RandomLog maker(std::uint64_t(seed), {longLineBytes, 300, true});
        const QString path = m_dir.filePath(QStringLiteral("bulk%1.log").arg(seed));
        QVERIFY(replaceFile(path, maker.log(20 + maker.below(60))));

        struct Reading {
            QList<QByteArray> firstLines;
            std::vector<qint64> offsets;
            std::vector<quint64> hashes;
        };
        const auto read = [&](bool manyAtOnce) {
            Reading reading;
            RecordIndex index;
            auto opened = LineReader::open(path, readBytes);
            LineReader &reader = **opened;
            reader.attachIndex(index);
            std::vector<QByteArrayView> firstLines(7);
            for (;;) {
                const qint64 taken =
                    manyAtOnce ? reader.readRecordsInBuffer(linesPerRecord, firstLines.data(),
                                                            qint64(firstLines.size()))
                               : 0;
                for (qint64 i = 0; i < taken; ++i) {
                    reading.firstLines.append(firstLines[std::size_t(i)].toByteArray());
                }
                if (taken > 0) {
                    continue;
                }
                QByteArrayView line;
                if (!reader.readLineBytes(line)) {
                    break;
                }
                reading.firstLines.append(line.toByteArray());
                reader.skipLines(linesPerRecord - 1);
            }
            index.copyEntries(0, reading.offsets, reading.hashes);
            return reading;
        };
        const Reading lineByLine = read(false);
        const Reading manyAtOnce = read(true);
        QCOMPARE(manyAtOnce.firstLines, lineByLine.firstLines);
        QCOMPARE(manyAtOnce.offsets, lineByLine.offsets);
        QCOMPARE(manyAtOnce.hashes, lineByLine.hashes);
    }

    // A record whose last line ends in a CR on the last byte of a read: the LF that starts the
    // next read belongs to it, and the next record's first line follows.
    void recordEndingOnTheLastByteOfARead()
    {
        QByteArray first = "D1" + QByteArray(96, 'p') + "\n";
        for (int line = 1; line < LineCount - 1; ++line) {
            first += "n\n";
        }
        first += "last\r";
        QCOMPARE(first.size(), 128);
        QByteArray second = "D2\n";
        for (int line = 1; line < LineCount; ++line) {
            second += "m\n";
        }
        const QString path = m_dir.filePath(QStringLiteral("cr-at-read-end.log"));
        QVERIFY(replaceFile(path, first + "\n" + second));
        auto opened = LineReader::open(path, 128);
        LineReader &reader = **opened;
        std::vector<QByteArrayView> firstLines(4);
        QCOMPARE(reader.readRecordsInBuffer(LineCount, firstLines.data(), 4), 1);
        QCOMPARE(firstLines[0], first.left(98));
        QByteArrayView line;
        QVERIFY(reader.readLineBytes(line));
        QCOMPARE(line, "D2");
    }

    // After a change the index keeps exactly the entries whose bytes before them are unchanged,
    // and is made again for another file; a step back through it shows what a plain re-read does.
    void changedFileKeepsOnlyItsUnchangedEntries_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("unchanged") << "unchanged" << true;
        QTest::newRow("appended") << "append" << true;
        QTest::newRow("truncated") << "truncate" << true;
        QTest::newRow("replaced, same size") << "replace" << false;
        QTest::newRow("line end rewritten in place, time set back") << "rewrite" << true;
        QTest::newRow("line end rewritten in place, then appended") << "rewrite-append" << true;
        QTest::newRow("same length, other line lengths, then appended")
            << "relength-append" << true;
        QTest::newRow("grown, but the old end rewritten") << "grow-changed" << true;
    }

    void changedFileKeepsOnlyItsUnchangedEntries()
    {
        QFETCH(QString, change);
        QFETCH(bool, sameFile);
        RandomLog maker(7, {});
        const QString path = m_dir.filePath(QStringLiteral("change-%1.log").arg(change));
        constexpr int Records = 10 * int(RecordIndex::RecordsPerEntry);
        QByteArray content = maker.records(Records);
        QVERIFY(replaceFile(path, content));

        RecordIndex index;
        readThrough(path, index);
        QCOMPARE(index.entryCount(), 10u);
        std::vector<qint64> offsets;
        for (qint64 line = 0; line < 10 * RecordIndex::LinesPerEntry;
             line += RecordIndex::LinesPerEntry) {
            offsets.push_back(index.entryAtOrBefore(line)->offset);
        }
        const quint64 generation = index.generation();

        Player indexed(true);
        Player plain(false);
        for (Player *player : {&indexed, &plain}) {
            player->run(QStringLiteral("load"), path);
            for (int step = 0; step < Records - 1; ++step) {
                player->run(QStringLiteral("next"), path);
            }
            player->messages.take();
        }

        if (change == u"append") {
            QVERIFY(writeFile(path, maker.records(2), QIODevice::Append));
        } else if (change == u"truncate") {
            QVERIFY(QFile::resize(path, content.size() - 100));
        } else if (change == u"replace") {
            QByteArray other = maker.records(45);
            other.resize(content.size());
            QVERIFY(replaceFile(path, other));
        } else if (change == u"rewrite") {
            QVERIFY(rewriteLineEndInPlace(path, 3));
        } else if (change == u"rewrite-append") {
            QVERIFY(rewriteLineEndInPlace(path, 3));
            QVERIFY(writeFile(path, maker.records(1), QIODevice::Append));
        } else if (change == u"relength-append") {
            // Two lines of a record become one longer and one shorter, as an editor writes them.
            const qsizetype first = content.indexOf('\n', content.size() / 4);
            const qsizetype second = content.indexOf('\n', first + 1);
            QVERIFY(first > 0 && second > first + 2);
            QByteArray edited = content;
            edited.remove(first, 1).insert(second - 1, '\n');
            QCOMPARE(edited.size(), content.size());
            QVERIFY(writeFile(path, edited, QIODevice::ReadWrite));
            QVERIFY(writeFile(path, maker.records(1), QIODevice::Append));
        } else if (change == u"grow-changed") {
            content[content.size() - 10] = 'Z';
            QVERIFY(writeFile(path, content + maker.records(1), QIODevice::WriteOnly));
        }

        QFile changed(path);
        QVERIFY(changed.open(QIODevice::ReadOnly));
        const QByteArray now = changed.readAll();
        qsizetype unchanged = 0;
        while (unchanged < std::min(now.size(), content.size()) &&
               now[unchanged] == content[unchanged]) {
            ++unchanged;
        }
        {
            auto reader = LineReader::open(path);
            QVERIFY(reader);
            (*reader)->attachIndex(index);
        }
        QCOMPARE(index.generation() == generation, sameFile);
        if (sameFile) {
            const auto kept = std::count_if(offsets.begin(), offsets.end(),
                                            [&](qint64 offset) { return offset <= unchanged; });
            QCOMPARE(qint64(index.entryCount()), qint64(kept));
        }

        indexed.run(QStringLiteral("prev"), path);
        plain.run(QStringLiteral("prev"), path);
        QCOMPARE(indexed.state(), plain.state());
    }
};

QTEST_GUILESS_MAIN(TestRecordIndex)
#include "tst_recordindex.moc"
