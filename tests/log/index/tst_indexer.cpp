// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The background indexer: a worker thread reads the whole log and the GUI thread takes in what
// it found. Run under ThreadSanitizer as well as the other sanitizers.
#include "log/file/LineReader.h"
#include "log/file/LogRecord.h"
#include "log/file/RecordIndex.h"
#include "log/index/BackgroundIndexer.h"
#include "log/index/LogTimeline.h"
#include "log/player/LogPlayer.h"
#include "support/Fixtures.h"
#include "support/LogPlayerTestAccess.h"
#include "support/PlayerRig.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedChooser.h"
#include "support/TimedLogs.h"

#include "support/ScriptedProgressWait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using Veltrane::BackgroundIndexer;
using Veltrane::LineReader;
using Veltrane::LogTimeline;
using Veltrane::RecordIndex;
using Veltrane::LogRecord::LineCount;

namespace {

// Records logged 225 ms apart from 08:00, more than one block of them.
QByteArray drive(int records)
{
    return TimedLog().records(records, 8 * 3600000, 225, [](int record, int) {
        return QByteArray::number((record - 1) % 97) + ".5";
    });
}

// An index made the way the player makes it when it opens the log: attached to the file as it
// is then.
void attachAsThePlayerDoes(const QString &path, RecordIndex &index)
{
    auto reader = LineReader::open(path);
    QVERIFY(reader);
    (*reader)->attachIndex(index);
}

} // namespace

class TestIndexer final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_long;
    static constexpr int LongRecords = 2 * BackgroundIndexer::BlockRecords + 1000;

private Q_SLOTS:
    void initTestCase()
    {
        m_long = m_dir.filePath(QStringLiteral("long.log"));
        QVERIFY(writeFile(m_long, drive(LongRecords)));
        // The index takes in only what was read of the file as it knows it: a file written a
        // moment ago could still change without its times moving.
        QTRY_VERIFY(!Veltrane::lookIsRacy(Veltrane::lookAtPath(m_long).identity));
    }

    // What the worker hands in is what reading the log on the GUI thread gives.
    void findsWhatReadingTheLogFinds()
    {
        RecordIndex index;
        LogTimeline timeline;
        attachAsThePlayerDoes(m_long, index);
        BackgroundIndexer indexer(index, timeline);
        QSignalSpy finished(&indexer, &BackgroundIndexer::finished);
        indexer.start(m_long);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.constFirst().constFirst().toLongLong(), qint64(LongRecords));
        QVERIFY(!indexer.running());

        RecordIndex read;
        {
            auto reader = LineReader::open(m_long);
            QVERIFY(reader);
            (*reader)->attachIndex(read);
            QCOMPARE((*reader)->skipLines(qint64(LongRecords) * LineCount),
                     qint64(LongRecords) * LineCount);
        }
        QCOMPARE(index.entryCount(), read.entryCount());
        for (qint64 line = 0; line < qint64(LongRecords) * LineCount; line += 56 * 997) {
            QCOMPARE(index.entryAtOrBefore(line)->offset, read.entryAtOrBefore(line)->offset);
            QCOMPARE(index.entryAtOrBefore(line)->hashBefore,
                     read.entryAtOrBefore(line)->hashBefore);
        }
        LogTimeline readTimeline;
        QVERIFY(readTimeline.update(m_long));
        QCOMPARE(timeline.recordCount(), readTimeline.recordCount());
        QCOMPARE(timeline.lengthMs(), readTimeline.lengthMs());
        QCOMPARE(timeline.lengthMs(), qint64(LongRecords - 1) * 225);
        QVERIFY(timeline.update(m_long)); // whole already: nothing to read again
        QCOMPARE(timeline.recordCount(), qint64(LongRecords));
    }

    // Stopped at once, restarted, destroyed while it reads: the worker always ends, and only
    // the last start's blocks are taken in.
    void stopsWhenAsked()
    {
        RecordIndex index;
        LogTimeline timeline;
        attachAsThePlayerDoes(m_long, index);
        {
            BackgroundIndexer indexer(index, timeline);
            indexer.start(m_long);
            indexer.stop();
            QVERIFY(!indexer.running());
            indexer.start(m_long);
            indexer.start(m_long);
            QSignalSpy finished(&indexer, &BackgroundIndexer::finished);
            QVERIFY(finished.wait(20000));
            QCOMPARE(timeline.recordCount(), qint64(LongRecords));
            indexer.start(m_long); // and destroyed while it reads
        }
    }

    // Waited for to its end, and finished or started again by what hears its own signal.
    void finishesWhenWaitedFor()
    {
        RecordIndex index;
        LogTimeline timeline;
        attachAsThePlayerDoes(m_long, index);
        BackgroundIndexer indexer(index, timeline);
        indexer.start(m_long);
        indexer.finish();
        QVERIFY(!indexer.running());
        QVERIFY(timeline.complete());
        QCOMPARE(timeline.recordCount(), qint64(LongRecords));

        int heard = 0;
        connect(&indexer, &BackgroundIndexer::finished, this, [&] {
            indexer.finish();
            if (++heard == 1) {
                indexer.start(m_long);
            }
        });
        indexer.start(m_long);
        QTRY_COMPARE_WITH_TIMEOUT(heard, 2, 20000);
        indexer.finish();
        QCOMPARE(timeline.recordCount(), qint64(LongRecords));
    }

    // A file that turns out not to be a log is refused once, with the reader's own reason.
    void refusesWhatIsNoLog()
    {
        const QString path = m_dir.filePath(QStringLiteral("not-a-log.log"));
        QVERIFY(writeFile(path, drive(3) + QByteArray(17 * 1024 * 1024, 'x')));
        RecordIndex index;
        LogTimeline timeline;
        BackgroundIndexer indexer(index, timeline);
        QSignalSpy failed(&indexer, &BackgroundIndexer::failed);
        indexer.start(path);
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.constFirst().at(0).toString(), path);
        QVERIFY(failed.constFirst().at(1).toString().contains(u"16 MiB"));
        indexer.drain(); // nothing more is said
        indexer.drain();
        QCOMPARE(failed.size(), 1);
    }

    // A log the worker finds to be no log, past what the player has read, is refused by the
    // player once, as its own reader would refuse it there: the log closes.
    void playerRefusesWhatTheWorkerFindsNoLog()
    {
        const QString path = m_dir.filePath(QStringLiteral("long-line.log"));
        QVERIFY(writeFile(path, drive(3) + QByteArray(17 * 1024 * 1024, 'x')));
        RecordingMessages messages;
        ScriptedChooser chooser;
        Veltrane::LogPlayer player(messages);
        player.setLogFileChooser(&chooser);
        chooser.confirm(path);
        player.loadFile();
        QCOMPARE(messages.take(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(messages.messages.size(), 1, 20000);
        QVERIFY(messages.messages.constFirst().contains(path));
        QVERIFY(messages.messages.constFirst().contains(u"16 MiB"));
        QVERIFY(!player.logOpen());
        player.jumpBy(1); // nothing more is read or said
        QCOMPARE(messages.messages.size(), 1);
    }

    // Right after opening a long log, End and Go to "end" wait for the worker (held until the
    // wait begins, so that the wait always runs) rather than reading the log themselves; the
    // totals read "counting…" meanwhile, and Cancel leaves the record shown as it was.
    void waitsForTheWorker_data()
    {
        QTest::addColumn<bool>("goTo");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("End, waited for") << false << false;
        QTest::newRow("End, cancelled") << false << true;
        QTest::newRow("Go to end, waited for") << true << false;
        QTest::newRow("Go to end, cancelled") << true << true;
    }

    void waitsForTheWorker()
    {
        QFETCH(bool, goTo);
        QFETCH(bool, cancel);
        PlayerRig rig;
        Veltrane::LogPlayer &player = rig.player;
        ScriptedProgressWait wait;
        wait.cancelAfterPolls = cancel ? 0 : -1;
        wait.beforeFirstPoll = [&player] { Veltrane::LogPlayerTestAccess::releaseIndexer(player); };
        player.setProgressWait(&wait, 0);
        Veltrane::LogPlayerTestAccess::holdNextIndexer(player);
        rig.choose(m_long);
        QVERIFY2(player.shownLog().whereShownRecordLies().startsWith(
                     QStringLiteral("Record 1 of counting\u2026")),
                 qPrintable(player.shownLog().whereShownRecordLies()));
        if (goTo) {
            player.goTo(QStringLiteral("end"));
        } else {
            player.jumpToLastRecord();
        }
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(wait.calls, 1);
        QCOMPARE(wait.shownWhat, QStringLiteral("Indexing long.log"));
        QVERIFY(!wait.percentWrong);
        QCOMPARE(player.shownRecord(), cancel ? qint64(1) : qint64(LongRecords));
        QCOMPARE(player.LinePos(), cancel ? qint64(LineCount) : qint64(LongRecords) * LineCount);
        if (!cancel) {
            QVERIFY(player.shownLog().timelineSoFar()->complete());
            QVERIFY(player.shownLog().whereShownRecordLies().startsWith(
                QStringLiteral("Record %L1 of %L1 \u00b7").arg(LongRecords)));
        }
    }

    // The player starts the worker when a log opens; what it hands in shortens later jumps and
    // never changes what they show.
    void playerIndexesInTheBackground()
    {
        RecordingMessages messages;
        ScriptedChooser chooser;
        Veltrane::LogPlayer player(messages);
        player.setLogFileChooser(&chooser);
        chooser.confirm(m_long);
        player.loadFile();
        QTRY_COMPARE_WITH_TIMEOUT(
            Veltrane::LogPlayerTestAccess::recordIndex(player).entryCount(),
            std::size_t((LongRecords + Veltrane::RecordIndex::RecordsPerEntry - 1) /
                        Veltrane::RecordIndex::RecordsPerEntry),
            20000);
        player.jumpToLastRecord();
        QCOMPARE(player.shownRecord(), qint64(LongRecords));
        QCOMPARE(player.shownLog().whereShownRecordLies(),
                 QStringLiteral("Record %L1 of %L1 \u00b7 %2 into the drive\n"
                                "Play \u00d71, one record every 225 ms")
                     .arg(LongRecords)
                     .arg(Veltrane::formatDuration(qint64(LongRecords - 1) * 225)));
        QCOMPARE(messages.take(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestIndexer)
#include "tst_indexer.moc"
