// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/LogRecord.h"
#include "log/player/LogPlayer.h"
#include "support/Fixtures.h"
#include "support/LogPlayerTestAccess.h"
#include "support/PlayerCommands.h"
#include "support/PlayerRig.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedChooser.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <type_traits>
#include <utility>

using Veltrane::LogPlayer;
using Veltrane::LogRecord::DateTimeLabel;
using Veltrane::LogRecord::FirstValueLabel;
using Veltrane::LogRecord::LabelCount;
using Veltrane::LogRecord::LabelOrder;
using Veltrane::LogRecord::LineCount;

// Only the player's commands switch its timers and open or close its log: even a caller holding
// the player itself gets them read-only.
template <typename T> constexpr bool readOnly = std::is_const_v<std::remove_reference_t<T>>;
// Asked of a non-const LogPlayer reference, so a non-const overload of either accessor would stop
// the build.
static_assert(readOnly<decltype(std::declval<LogPlayer &>().PlayLogTimer())>);
static_assert(readOnly<decltype(std::declval<LogPlayer &>().FastReverseTimer())>);

namespace {

// Compared by equality, so the trailing spaces of the two log messages must match exactly.
const QString kEndOfFile = QStringLiteral("End of file.");
const QString kEndOfLog = QStringLiteral("End of log file.        ");
const QString kBeginning = QStringLiteral("Beginning of log file.    ");

struct Rig : PlayerRig {

    // The fourteen captions in the order a record fills them: date/time first.
    QStringList captions() const
    {
        QStringList shown;
        for (const int index : LabelOrder) {
            shown.append(player.caption(index));
        }
        return shown;
    }

    // Read next, steps times.
    void forward(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            player.readNext();
        }
    }

    // Playing and reversing mean the active state of the two timers, the only sign of playback the
    // tests read.
    bool playing() const { return player.PlayLogTimer().isActive(); }
    bool reversing() const { return player.FastReverseTimer().isActive(); }

    // A failure was reported in one message that names path and says reason, playback is off and
    // no log is left open.
    void expectFailureReport(const QString &path, QStringView reason)
    {
        const QStringList shown = messages.take();
        QCOMPARE(shown.size(), 1);
        // QVERIFY2 prints the whole message when the path or the reason is missing from it.
        QVERIFY2(shown[0].contains(path), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(reason), qPrintable(shown[0]));
        QVERIFY(!playing() && !reversing());
        // The failure also closes the log, so the later steps of a test have nothing left to read.
        QVERIFY(!player.logOpen());
    }

    // Runs one named command, as the window's buttons and timers would.
    void run(const QString &command)
    {
        // Returns null for an unknown name; the check makes a typo fail the test instead of
        // calling a null member pointer.
        const auto run = playerCommand(command);
        QVERIFY2(run != nullptr, qPrintable(command));
        (player.*run)();
    }
};

} // namespace

class TestLogPlayer final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // A copy of a fixture that a test may change or remove.
    QString copyOf(const char *name)
    {
        return copyOfFixture(name, m_dir.filePath(QLatin1String(name)));
    }

private Q_SLOTS:
    void startsWithNoLog()
    {
        Rig rig;
        QCOMPARE(rig.player.text1(), "C:\\");
        QCOMPARE(rig.player.text14(), "Text14");
        QCOMPARE(rig.player.text15(), "Text15");
        QCOMPARE(rig.player.LogFileNum(), 0);
        QCOMPARE(rig.player.LinePos(), 0);
        QCOMPARE(rig.player.caption(DateTimeLabel), "Date / Time");
        QCOMPARE(rig.player.caption(FirstValueLabel), "0");
        // The play timer runs at 225 ms and fast reverse at 10 ms, both as precise timers.
        QCOMPARE(rig.player.PlayLogTimer().interval(), 225);
        QCOMPARE(rig.player.FastReverseTimer().interval(), 10);
        QVERIFY(!rig.playing() && !rig.reversing());
        QCOMPARE(rig.player.PlayLogTimer().timerType(), Qt::PreciseTimer);
        QCOMPARE(rig.player.FastReverseTimer().timerType(), Qt::PreciseTimer);
    }

    void readsThreeRecordsToTheEnd()
    {
        Rig rig;
        rig.choose(fixture("three-records.log"));
        QCOMPARE(rig.captions(), recordLines(1));
        // After opening, LinePos counts one whole record; text14 changes only on the first step.
        QCOMPARE(rig.player.LinePos(), LineCount);
        QCOMPARE(rig.player.text14(), "Text14"); // opening leaves the counter box alone
        QCOMPARE(rig.player.LogFileNum(), 1);
        QVERIFY(rig.messages.take().isEmpty());

        rig.player.readNext();
        QCOMPARE(rig.captions(), recordLines(2));
        // Each step sets text14 to the new LinePos: 28 for record 2, 42 for record 3.
        QCOMPARE(rig.player.text14(), "28");
        QVERIFY(rig.messages.take().isEmpty());

        rig.player.readNext();
        QCOMPARE(rig.captions(), recordLines(3));
        QCOMPARE(rig.player.text14(), "42");
        // Reaching record 3 reports the end at once, because no record follows it.
        QCOMPARE(rig.messages.take(), QStringList{kEndOfLog});

        // A further step stays on record 3 at 42 and repeats the message.
        rig.player.readNext();
        QCOMPARE(rig.captions(), recordLines(3));
        QCOMPARE(rig.player.text14(), "42");
        QCOMPARE(rig.player.LinePos(), 42);
        QCOMPARE(rig.messages.take(), QStringList{kEndOfLog});
    }

    void emptyLogReportsEndOfFile()
    {
        Rig rig;
        rig.choose(fixture("three-records.log"));
        rig.player.readNext();
        rig.player.play();
        bool timersOffAtMessage = false;
        // The hook runs while the message is shown, so it records the timers at that moment rather
        // than after.
        rig.messages.onMessage = [&](const QString &) {
            timersOffAtMessage = !rig.playing() && !rig.reversing();
        };
        rig.player.OpenLogFileNow(fixture("empty.log"));
        QCOMPARE(rig.messages.take(), QStringList{kEndOfFile});
        QVERIFY(timersOffAtMessage);
        QCOMPARE(rig.captions(), recordLines(2)); // the captions keep what they showed
        // LinePos goes back to one record although the captions still show record 2.
        QCOMPARE(rig.player.LinePos(), LineCount);

        rig.player.readNext();
        QCOMPARE(rig.messages.take(), QStringList{kEndOfLog});
        QCOMPARE(rig.player.LinePos(), LineCount);
    }

    void shortRecordsRepeatTheLastLineRead()
    {
        Rig rig;
        rig.choose(fixture("sixteen-lines.log"));
        QCOMPARE(rig.captions(), recordLines(1));
        QVERIFY(rig.messages.take().isEmpty());
        rig.player.readNext();
        // Record 2 of sixteen lines has only L15 and L16: date/time first takes L15, and the other
        // thirteen captions repeat L16.
        QStringList expected(LabelCount, "L16");
        expected[0] = "L15";
        QCOMPARE(rig.captions(), expected);
        // The counter still moves by a whole record, to 28, though only 16 lines exist.
        QCOMPARE(rig.player.text14(), "28");
        QCOMPARE(rig.messages.take(), QStringList{kEndOfLog});

        // A second choice in the same rig replaces the log; a one-line log fills all fourteen
        // captions with L1.
        rig.choose(fixture("one-line.log"));
        QCOMPARE(rig.captions(), QStringList(LabelCount, "L1"));
        QVERIFY(rig.messages.take().isEmpty());
    }

    // Each record shown is said once, after its fourteen captions, with its readings as numbers:
    // none for a line that is not a number or that a short last record lacks. Every way to a
    // record says it, and a log opened again is a new version.
    void recordShownCarriesTheReadingsAsNumbers()
    {
        QByteArray content;
        for (int record = 1; record <= 3; ++record) {
            // Lines end in CRLF; the date line's seconds are 01 to 03, one for each record.
            content += "2026/12/15 08:00:0" + QByteArray::number(record) + "\r\n";
            for (int reading = 1; reading <= Veltrane::LogRecord::ReadingCount; ++reading) {
                const bool last = record == 3;
                if (last && reading > 5) {
                    break; // the last record ends inside its readings
                }
                // Reading n of record r holds r * 100 + n + .5, so reading 13 of record 1 is 113.5
                // at channel index 12; record 2 reading 4 is text instead.
                content += record == 2 && reading == 4
                               ? QByteArray(" n/a ")
                               : " " + QByteArray::number(record * 100 + reading) + ".5 ";
                content += "\r\n";
            }
        }
        const QString path = m_dir.filePath(QStringLiteral("values.log"));
        QVERIFY(writeFile(path, content));

        Rig rig;
        QList<QStringList> captionsAtSignal;
        // Connected before the spy, so it runs when the signal fires and shows which captions are
        // written by then.
        QObject::connect(&rig.player, &LogPlayer::recordShown, &rig.player,
                         [&] { captionsAtSignal.append(rig.captions()); });
        QSignalSpy shown(&rig.player, &LogPlayer::recordShown);
        // Turns each recorded signal into its ShownRecord and clears the spy, so every check sees
        // only the signals of its own step.
        const auto take = [&shown] {
            QList<Veltrane::ShownRecord> taken;
            for (const QList<QVariant> &args : std::as_const(shown)) {
                taken.append(args.at(0).value<Veltrane::ShownRecord>());
            }
            shown.clear();
            return taken;
        };
        // Readings are optional and indexed from channel 0 for the first reading.
        const auto reading = [](const Veltrane::ShownRecord &record, int channel) {
            return record.readings.at(std::size_t(channel));
        };

        rig.choose(path);
        QList<Veltrane::ShownRecord> taken = take();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(captionsAtSignal.last(), rig.captions()); // all fourteen written by then
        QCOMPARE(taken[0].record, 1);
        QCOMPARE(reading(taken[0], 0), 101.5);
        QCOMPARE(reading(taken[0], 12), 113.5);
        const quint64 firstVersion = taken[0].logVersion;

        rig.player.readNext();
        taken = take();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0].record, 2);
        QCOMPARE(reading(taken[0], 2), 203.5);
        QVERIFY(!reading(taken[0], 3).has_value()); // " n/a " is no number
        QCOMPARE(taken[0].logVersion, firstVersion);

        rig.player.readNext();
        taken = take();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0].record, 3);
        QCOMPARE(reading(taken[0], 4), 305.5);
        // The lines the short record lacks repeat its last line on screen, but hold no number.
        QCOMPARE(rig.player.caption(FirstValueLabel + 5), " 305.5 ");
        QVERIFY(!reading(taken[0], 5).has_value());
        QVERIFY(!reading(taken[0], 12).has_value());
        // shownValues holds the same readings the last signal carried.
        QCOMPARE(rig.player.shownValues().readings, taken[0].readings);
        rig.messages.take();

        rig.player.readPrevious();
        // A step back and a jump each emit one signal, records 2 then 1, in order.
        rig.player.jumpTo(1);
        taken = take();
        QCOMPARE(taken.size(), 2);
        QCOMPARE(taken[0].record, 2);
        QCOMPARE(taken[1].record, 1);

        rig.player.reload();
        taken = take();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0].record, 1);
        // Reload opens the log again, which gives a higher logVersion than the first opening.
        QVERIFY(taken[0].logVersion > firstVersion);
        QVERIFY(rig.messages.take().isEmpty());
    }

    // A log still being written grows by records, by half a record or by half a line; each
    // forward step shows the next whole record the file holds by then, never a shifted one.
    void growingLogShowsWholeRecords_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<QList<QByteArray>>("appended"); // before each Read next after the load
        QTest::addColumn<QList<QStringList>>("shown");   // the captions after each Read next
        QTest::addColumn<QList<int>>("linePos");
        QTest::addColumn<QStringList>("messages"); // after each Read next, "" for none

        // Builds lines L first to L last, each ending in CRLF.
        const auto lines = [](int first, int last) {
            QByteArray content;
            for (int line = first; line <= last; ++line) {
                content += 'L' + QByteArray::number(line) + "\r\n";
            }
            return content;
        };
        // A record cut short: the lines it has, then the last of them repeated.
        const auto cut = [](const QStringList &present) {
            QStringList captions = present;
            while (captions.size() < LabelCount) {
                captions.append(present.constLast());
            }
            return captions;
        };
        const QStringList r2 = recordLines(2), r3 = recordLines(3), r4 = recordLines(4);

        // 28 lines are records 1 and 2, so the first step shows record 2 and reports the end;
        // after 29 to 56 arrive, record 3 has a successor and brings no message.
        QTest::newRow("whole records") << lines(1, 28) << QList<QByteArray>{{}, lines(29, 56), {}}
                                       << QList<QStringList>{r2, r3, r4} << QList<int>{28, 42, 56}
                                       << QStringList{kEndOfLog, "", kEndOfLog};
        // With 35 lines, record 3 holds only L29 to L35 but still counts as a whole record,
        // LinePos 42.
        const QStringList r3Half = cut({"L29", "L30", "L31", "L32", "L33", "L34", "L35"});
        QTest::newRow("half a record, then the rest")
            << lines(1, 35) << QList<QByteArray>{{}, {}, lines(36, 56)}
            << QList<QStringList>{r2, r3Half, r4} << QList<int>{28, 42, 56}
            << QStringList{"", kEndOfLog, kEndOfLog};
        // Only the rest of record 3 arrives before the third step, so record 3 stays shown and the
        // end is reported again.
        QTest::newRow("half a record, its rest, then another record")
            << lines(1, 35) << QList<QByteArray>{{}, {}, lines(36, 42), lines(43, 56)}
            << QList<QStringList>{r2, r3Half, r3Half, r4} << QList<int>{28, 42, 42, 56}
            << QStringList{"", kEndOfLog, kEndOfLog, kEndOfLog};
        // A line without its line end shows as its text so far, here just L.
        const QStringList r3Cut = cut({"L29", "L"});
        QTest::newRow("half a line, then the rest")
            << lines(1, 29) + "L" << QList<QByteArray>{{}, {}, "30\r\n" + lines(31, 56)}
            << QList<QStringList>{r2, r3Cut, r4} << QList<int>{28, 42, 56}
            << QStringList{"", kEndOfLog, kEndOfLog};
        // The digit 3 alone still leaves no complete line, so record 3 shows as before.
        QTest::newRow("half a line, its rest in two parts")
            << lines(1, 29) + "L" << QList<QByteArray>{{}, {}, "3", "0\r\n" + lines(31, 56)}
            << QList<QStringList>{r2, r3Cut, r3Cut, r4} << QList<int>{28, 42, 42, 56}
            << QStringList{"", kEndOfLog, kEndOfLog, kEndOfLog};
        const QStringList r3Short = cut({"L29", "L30"});
        // A third record of two lines that never grows is shown again on every step at LinePos 42.
        QTest::newRow("a short final record that never grows")
            << lines(1, 30) << QList<QByteArray>{{}, {}, {}}
            << QList<QStringList>{r2, r3Short, r3Short} << QList<int>{28, 42, 42}
            << QStringList{"", kEndOfLog, kEndOfLog};
    }

    void growingLogShowsWholeRecords()
    {
        QFETCH(QByteArray, initial);
        QFETCH(QList<QByteArray>, appended);
        QFETCH(QList<QStringList>, shown);
        QFETCH(QList<int>, linePos);
        QFETCH(QStringList, messages);

        const QString path = m_dir.filePath(QStringLiteral("growing.log"));
        QVERIFY(writeFile(path, initial));
        Rig rig;
        rig.choose(path);
        QCOMPARE(rig.captions(), recordLines(1));
        for (qsizetype step = 0; step < appended.size(); ++step) {
            // Appends through a fresh QFile before each step, the way a logger adds to the file.
            QFile log(path);
            QVERIFY(log.open(QIODevice::Append));
            QCOMPARE(log.write(appended[step]), appended[step].size());
            log.close();
            rig.player.readNext();
            const QString context = QStringLiteral("Read next %1").arg(step + 1);
            QVERIFY2(rig.captions() == shown[step],
                     qPrintable(context + QStringLiteral(": ") + rig.captions().join(u' ')));
            QCOMPARE(rig.player.LinePos(), linePos[step]);
            const QStringList expected =
                messages[step].isEmpty() ? QStringList() : QStringList{messages[step]};
            QVERIFY2(rig.messages.take() == expected, qPrintable(context));
        }
        // Stepping back from the end re-reads the log as it now is: the record before is exact.
        rig.player.readPrevious();
        QCOMPARE(rig.captions(), recordLines(rig.player.LinePos() / LineCount));
    }

    // A log cut on disk and grown again while it is open: reading on at the old position would
    // start in the middle of a line, so the read fails and says why.
    void logCutAndRegrownWhileOpenIsReported()
    {
        const QString path = copyOf("three-records.log");
        Rig rig;
        rig.choose(path);
        rig.player.readNext();
        // Cut to 10 bytes, then written over with 70 lines marked N, so the old read position
        // falls inside the new text.
        QVERIFY(QFile::resize(path, 10));
        QVERIFY(writeFile(path, numberedLines(70).replace('L', 'N')));
        rig.player.play();
        // One play tick reads at the old position and must fail instead of showing a line cut in
        // the middle.
        rig.player.onPlayLogTimerTick();
        rig.expectFailureReport(path, u"written over");
        for (const QString &caption : rig.captions()) {
            QVERIFY2(caption.startsWith(u'L'), qPrintable(caption)); // nothing of the new text
        }
        // Reload reads the new text from its start.
        rig.player.reload();
        QCOMPARE(rig.captions().constFirst(), "N1");
    }

    // A file of gigabytes without a line end (sparse, so it costs no disk) is no log: it is
    // refused once a line passes what a log can hold, not read to its end.
    void fileWithoutLineEndsIsRefused()
    {
        const QString path = m_dir.filePath(QStringLiteral("endless-line.log"));
        // 20 GiB with no line end; the test expects the player to stop once a line passes 16 MiB.
        QVERIFY(writeSparseFile(path, qint64(20) * 1024 * 1024 * 1024));
        Rig rig;
        rig.choose(path);
        rig.expectFailureReport(path, u"16 MiB");
        QFile::remove(path);
    }

    void playStopsItselfAtTheEnd()
    {
        Rig rig;
        rig.choose(fixture("three-records.log"));
        rig.player.play();
        bool stoppedBeforeMessage = false;
        rig.messages.onMessage = [&](const QString &) { stoppedBeforeMessage = !rig.playing(); };
        // The first tick shows record 2 and playback goes on; the second reaches record 3, the
        // last.
        rig.player.onPlayLogTimerTick();
        QVERIFY(rig.playing());
        rig.player.onPlayLogTimerTick();
        QCOMPARE(rig.captions(), recordLines(3));
        QVERIFY(!rig.playing());
        QVERIFY(stoppedBeforeMessage);
        QCOMPARE(rig.messages.take(), QStringList{kEndOfLog});

        // Pause resumes play, whose first tick finds the end at once and stops again.
        rig.player.pause();
        QVERIFY(rig.playing());
        rig.player.onPlayLogTimerTick();
        QVERIFY(!rig.playing());
        QCOMPARE(rig.messages.take(), QStringList{kEndOfLog});
    }

    // A log far longer than a 16-bit line count could hold plays to its very end.
    void longLogPlaysToItsEnd()
    {
        // 2,400 records make 33,600 lines, past 32,767, the largest signed 16-bit value.
        constexpr int records = 2400;
        const QString path = m_dir.filePath(QStringLiteral("long.log"));
        QVERIFY(writeFile(path, numberedLines(records * LineCount)));
        Rig rig;
        rig.choose(path);
        // Fast forward starts the play timer, whose ticks the loop calls by hand: 2,399 ticks from
        // record 1 reach record 2,400.
        rig.player.fastForward();
        for (int step = 1; step < records; ++step) {
            rig.player.onPlayLogTimerTick();
        }
        QCOMPARE(rig.player.LinePos(), records * LineCount);
        QCOMPARE(rig.player.text14(), "33600");
        QCOMPARE(rig.captions(), recordLines(records));
        QCOMPARE(rig.messages.take(), QStringList{kEndOfLog});
        QVERIFY(!rig.playing());

        rig.player.readPrevious();
        QCOMPARE(rig.captions(), recordLines(records - 1));
        // After a step back, text15 holds the lines before the record now shown: 2,398 records,
        // 33,572 lines.
        QCOMPARE(rig.player.text15(), QString::number((records - 2) * LineCount));
    }

    void stepsStopPlayback_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("step");
        // 0 puts Read previous at the beginning, 2 puts Read next at the end of three records, 1
        // is in between.
        QTest::addColumn<int>("records"); // read forward before starting
        for (const char *start : {"play", "ff", "fr"}) {
            QTest::addRow("%s, Read next", start) << start << "next" << 0;
            QTest::addRow("%s, Read next at the end", start) << start << "next" << 2;
            QTest::addRow("%s, Read previous", start) << start << "prev" << 1;
            QTest::addRow("%s, Read previous at the beginning", start) << start << "prev" << 0;
        }
    }

    void stepsStopPlayback()
    {
        QFETCH(QString, start);
        QFETCH(QString, step);
        QFETCH(int, records);
        Rig rig;
        rig.choose(fixture("three-records.log"));
        rig.forward(records);
        rig.messages.take();
        rig.run(start);
        // Any message during the step must find both timers already off.
        rig.messages.onMessage = [&](const QString &) {
            QVERIFY(!rig.playing() && !rig.reversing());
        };
        rig.run(step);
        QVERIFY(!rig.playing());
        QVERIFY(!rig.reversing());
    }

    // Until a log is chosen the commands that read it do nothing, even with a file open.
    void commandsWaitForAChosenLog_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command :
             {"next", "tick", "prev", "rtick", "play", "ff", "fr", "pause", "reload"}) {
            QTest::newRow(command) << command;
        }
    }

    void commandsWaitForAChosenLog()
    {
        QFETCH(QString, command);
        Rig rig;
        // Opened directly, without a choice, so the commands below must still find no chosen log.
        rig.player.OpenLogFileNow(fixture("three-records.log"));
        rig.player.readNext();
        // The play timer is started by hand, so the check below shows that even Pause and Play
        // leave it running.
        Veltrane::LogPlayerTestAccess::playLogTimer(rig.player).start();
        rig.run(command);
        QCOMPARE(rig.player.text1(), "C:\\");
        QCOMPARE(rig.captions(), recordLines(1));
        QCOMPARE(rig.player.LinePos(), LineCount);
        QVERIFY(rig.messages.messages.isEmpty());
        QVERIFY(rig.playing());
        QVERIFY(!rig.reversing());
        QCOMPARE(rig.player.PlayLogTimer().interval(), 225);
        // Not even Reload may show the chooser.
        QVERIFY(rig.chooser.shownNames.isEmpty());
    }

    void logThatCannotBeOpenedIsReported_data()
    {
        QTest::addColumn<QString>("path");
        addPathsThatAreNotLogs(m_dir.path());
    }

    void logThatCannotBeOpenedIsReported()
    {
        QFETCH(QString, path);
        Rig rig;
        rig.choose(fixture("three-records.log"));
        // Playing when the bad path is opened; the hook below checks that playback is off before
        // the report.
        rig.player.play();
        rig.chooser.confirm(path);
        rig.messages.onMessage = [&](const QString &) {
            QVERIFY(!rig.playing() && !rig.reversing());
        };
        rig.player.openLogFile();
        rig.expectFailureReport(path, u"could not be opened");
        // text1 takes the chosen path even though it could not be opened.
        QCOMPARE(rig.player.text1(), path);

        // With no log open the readers do nothing.
        for (const char *command : {"next", "tick", "prev", "rtick"}) {
            rig.run(QLatin1String(command));
        }
        QCOMPARE(rig.captions(), recordLines(1));
        QVERIFY(rig.messages.messages.isEmpty());
    }

    // Counters go on past 2^31 lines (record 153,391,689 and on), written as plain digits.
    void countersGoPastTwoToThe31Lines()
    {
        Rig rig;
        rig.choose(fixture("five-records.log"));
        // 14 lines times 153,391,689 is 2,147,483,646; only the counter moves, so the file still
        // stands after record 1.
        Veltrane::LogPlayerTestAccess::setLinePos(rig.player, qint64(LineCount) * 153391689);
        rig.player.readNext();
        QCOMPARE(rig.captions(), recordLines(2));
        // One step adds 14, giving 2,147,483,660, past the largest signed 32-bit value.
        QCOMPARE(rig.player.LinePos(), qint64(2147483660));
        QCOMPARE(rig.player.text14(), "2147483660");
        rig.player.readNext();
        QCOMPARE(rig.captions(), recordLines(3));
        QCOMPARE(rig.player.text14(), "2147483674");
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // A name that cannot be opened is reported with why: the system's own reason, or what to do.
    void nameThatCannotBeOpenedSaysWhy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
#ifdef Q_OS_LINUX
        // The bytes of a Latin-1 name, which are no UTF-8: the file is there, but no decoded name
        // reaches it.
        const QByteArray latin1 = QFile::encodeName(m_dir.path()) + "/lat\xe9.log";
        // Made with POSIX open on the raw bytes, since a QString path would be encoded to other
        // bytes.
        const int made = ::open(latin1.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(made >= 0);
        ::close(made);
        QTest::newRow("name not UTF-8") << QFile::decodeName(latin1) << "not valid UTF-8";
        // 131,000 characters is more than a file name may hold, so the system's own reason is
        // expected.
        QTest::newRow("name too long")
            << m_dir.filePath(QString(131000, u'a')) << "File name too long";
#endif
        // An empty path gets a message that says what to do instead of a system reason.
        QTest::newRow("no name") << QString() << "No file name";
    }

    void nameThatCannotBeOpenedSaysWhy()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        Rig rig;
        rig.player.openChosenLog(path);
        rig.expectFailureReport(path, reason);
    }

#ifdef Q_OS_LINUX
    void lineThatCannotBeReadIsReported()
    {
        // A regular file to the system whose reads fail.
        const QString path = QStringLiteral("/proc/self/mem");
        Rig rig;
        // choose confirms the path and loads it, so the first read of the file fails.
        rig.choose(path);
        rig.expectFailureReport(path, u"could not be read");
    }
#endif

    // Read previous shows the record before the one shown, down to the first.
    void stepsBackOneRecord_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("text14");
        QTest::addColumn<QString>("text15");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("indexed");
        QStringList commands;
        // Commands build up: row n runs every command of rows 1 to n, and each row is added once
        // with the record index and once without.
        const auto row = [&](const char *command, int shown, const char *text14, const char *text15,
                             const QString &message) {
            commands.append(QLatin1String(command));
            for (const bool indexed : {true, false}) {
                // The zero-padded count keeps the rows in order, and the suffix tells the two
                // variants apart.
                QTest::addRow("%02lld %s%s", qlonglong(commands.size()), command,
                              indexed ? "" : ", no index")
                    << commands << shown << text14 << text15 << message << indexed;
            }
        };
        row("load", 1, "Text14", "Text15", {});
        row("next", 2, "28", "Text15", {});
        row("next", 3, "42", "Text15", {});
        // A step back writes text15 with the lines before the record now shown: 14 for record 2, 0
        // for record 1.
        row("prev", 2, "28", "14", {});
        row("prev", 1, "14", "0", {});
        // On record 1 a step back stays put and reports the beginning.
        row("prev", 1, "14", "0", kBeginning);
        // Forward steps leave text15 as the last step back wrote it.
        row("next", 2, "28", "0", {});
        row("next", 3, "42", "0", {});
        row("next", 4, "56", "0", {});
        row("next", 5, "70", "0", kEndOfLog);
        row("next", 5, "70", "0", kEndOfLog);
        row("prev", 4, "56", "42", {});
    }

    void stepsBackOneRecord()
    {
        QFETCH(QStringList, commands);
        QFETCH(int, shown);
        QFETCH(QString, text14);
        QFETCH(QString, text15);
        QFETCH(QString, message);
        QFETCH(bool, indexed);
        Rig rig;
        rig.player.setRecordIndexEnabled(indexed);
        // Only confirmed here; the load command of the first row opens it.
        rig.chooser.confirm(fixture("five-records.log"));
        for (const QString &command : commands) {
            // Messages are cleared before each command, so only the last command's message is
            // compared.
            rig.messages.take();
            rig.run(command);
        }
        QCOMPARE(rig.captions(), recordLines(shown));
        QCOMPARE(rig.player.LinePos(), shown * LineCount);
        QCOMPARE(rig.player.text14(), text14);
        QCOMPARE(rig.player.text15(), text15);
        QCOMPARE(rig.messages.take(), message.isEmpty() ? QStringList() : QStringList{message});

        // Forward steps go on from the record shown.
        if (shown < 5) {
            rig.player.readNext();
            QCOMPARE(rig.captions(), recordLines(shown + 1));
        }
    }

    void fastReverseRunsDownToTheBeginning()
    {
        Rig rig;
        rig.choose(fixture("five-records.log"));
        rig.forward(4);
        rig.messages.take();
        rig.player.fastReverse();
        // Four ticks walk from record 5 down to record 1 with no message, and fast reverse keeps
        // running.
        for (int record = 4; record >= 1; --record) {
            rig.player.onFastReverseTimerTick();
            QCOMPARE(rig.captions(), recordLines(record));
            QVERIFY(rig.reversing());
        }
        QVERIFY(rig.messages.messages.isEmpty());
        bool stoppedBeforeMessage = false;
        rig.messages.onMessage = [&](const QString &) { stoppedBeforeMessage = !rig.reversing(); };
        // The fifth tick, on record 1, stops fast reverse before it reports the beginning.
        rig.player.onFastReverseTimerTick();
        QVERIFY(stoppedBeforeMessage);
        QCOMPARE(rig.messages.take(), QStringList{kBeginning});
        QCOMPARE(rig.captions(), recordLines(1));
    }

    void stepsBackFromAShortFinalRecord()
    {
        Rig rig;
        rig.choose(fixture("short-final-record.log"));
        rig.player.readNext();
        rig.player.readNext();
        // The third record is short yet counts as whole, LinePos 42; stepping back from it shows
        // records 2 and 1 exactly.
        QCOMPARE(rig.player.LinePos(), 42);
        QCOMPARE(rig.messages.take(), QStringList{kEndOfLog});
        rig.player.readPrevious();
        QCOMPARE(rig.captions(), recordLines(2));
        QCOMPARE(rig.player.LinePos(), 28);
        rig.player.readPrevious();
        QCOMPARE(rig.captions(), recordLines(1));
        QCOMPARE(rig.player.LinePos(), LineCount);
        QVERIFY(rig.messages.messages.isEmpty());
    }

    // The beginning is the first record, whatever Text14 still shows from an earlier log.
    void beginningFollowsThePositionNotStaleText()
    {
        Rig rig;
        rig.choose(fixture("five-records.log"));
        rig.player.readNext();
        rig.player.readNext();
        rig.choose(fixture("three-records.log"));
        // text14 still shows 42 from the five-record log, but the new log stands on record 1.
        QCOMPARE(rig.player.text14(), "42");
        rig.player.readPrevious();
        QCOMPARE(rig.messages.take(), QStringList{kBeginning});
        QCOMPARE(rig.captions(), recordLines(1));
    }

    // A log cut on disk below the position: the step back stops playback and says so once,
    // instead of re-reading the file at every tick; Reload starts it again.
    void stepBackOverAShortenedLogIsReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("linesLeft");
        QTest::addColumn<QString>("text15");
        for (const char *command : {"prev", "rtick"}) {
            // Record 4 is shown; 20 lines leave only part of record 2, 10 lines part of record 1,
            // and text15 is expected to show the lines found.
            QTest::addRow("%s, cut inside the record before", command) << command << 20 << "20";
            QTest::addRow("%s, cut inside an earlier record", command) << command << 10 << "10";
            // With no lines left, text15 keeps its earlier text.
            QTest::addRow("%s, cut to zero bytes", command) << command << 0 << "Text15";
        }
    }

    void stepBackOverAShortenedLogIsReported()
    {
        QFETCH(QString, command);
        QFETCH(int, linesLeft);
        QFETCH(QString, text15);
        const QString path = copyOf("five-records.log");
        Rig rig;
        rig.choose(path);
        rig.forward(3);
        // Rewritten shorter while the player stands on record 4, at LinePos 56.
        QVERIFY(writeFile(path, numberedLines(linesLeft)));
        if (command == u"rtick") {
            rig.player.fastReverse();
        }
        bool stoppedBeforeMessage = false;
        rig.messages.onMessage = [&](const QString &) {
            stoppedBeforeMessage = !rig.playing() && !rig.reversing();
        };
        rig.run(command);

        const QStringList messages = rig.messages.take();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(path));
        QVERIFY(messages[0].contains(u"shorter"));
        QVERIFY(stoppedBeforeMessage);
        QVERIFY(!rig.playing() && !rig.reversing());
        // After the report the screen keeps record 4 and its counters.
        QCOMPARE(rig.captions(), recordLines(4));
        QCOMPARE(rig.player.LinePos(), 56);
        QCOMPARE(rig.player.text14(), "56");
        QCOMPARE(rig.player.text15(), text15);

        // The log is closed, so that no step reads on from its end should it grow again; Reload
        // shows it from its first record.
        QVERIFY(!rig.player.logOpen());
        rig.player.readNext();
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(rig.captions(), recordLines(4));
        rig.player.reload();
        // Reload of a file cut to zero bytes reports the end of the file, as opening an empty log
        // does.
        if (linesLeft == 0) {
            QCOMPARE(rig.messages.take(), QStringList{kEndOfFile});
        } else {
            QCOMPARE(rig.messages.take(), QStringList());
            QCOMPARE(rig.captions().constFirst(), "L1");
            QCOMPARE(rig.player.LinePos(), LineCount);
        }
    }

    void reopenThatFailsIsReported()
    {
        const QString path = copyOf("five-records.log");
        Rig rig;
        rig.choose(path);
        rig.player.readNext();
        QVERIFY(QFile::remove(path));
        rig.player.fastReverse();
        // The tick has to open the file again to step back, and the file is gone.
        rig.player.onFastReverseTimerTick();
        rig.expectFailureReport(path, u"could not be opened");
        // Once the failure has closed the log, a forward step says nothing.
        rig.player.readNext();
        QVERIFY(rig.messages.messages.isEmpty());

        // Once the file is back, Reload opens it again.
        QVERIFY(QFile::copy(fixture("five-records.log"), path));
        // Reload opens the restored file at record 1, and forward steps work again.
        rig.player.reload();
        QCOMPARE(rig.captions(), recordLines(1));
        rig.player.readNext();
        QCOMPARE(rig.captions(), recordLines(2));
    }

    void transportSwitchesTheTimers_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("playEnabled");
        QTest::addColumn<int>("playInterval");
        QTest::addColumn<bool>("reverseEnabled");
        const auto row = [](const char *buttons, bool play, int interval, bool reverse) {
            QTest::newRow(buttons)
                << QString::fromLatin1(buttons).split(u',') << play << interval << reverse;
        };
        // Pause with nothing running starts play at the 225 ms interval.
        row("pause", true, 225, false);
        row("play", true, 225, false);
        // Fast forward runs the play timer at 10 ms, and the interval stays after the timer stops.
        row("ff", true, 10, false);
        row("fr", false, 225, true);
        row("play,pause", false, 225, false);
        // Load stops playback; Pause then restarts the play timer at its last interval, 10 ms.
        row("ff,load,pause", true, 10, false);
        row("play,ff,play", true, 225, false);
        row("ff,pause,pause", true, 10, false);
        // The first Pause stops fast reverse, the second restarts play at 10 ms.
        row("ff,fr,pause,pause", true, 10, false);
        row("play,fr,pause,pause", true, 225, false);
        row("play,fr", false, 225, true);
        row("fr,play", true, 225, false);
        // Open and Reload stop playback and keep the 10 ms interval.
        row("ff,open", false, 10, false);
        row("ff,reload", false, 10, false);
    }

    void transportSwitchesTheTimers()
    {
        QFETCH(QStringList, buttons);
        QFETCH(bool, playEnabled);
        QFETCH(int, playInterval);
        QFETCH(bool, reverseEnabled);
        Rig rig;
        rig.choose(fixture("five-records.log"));
        for (const QString &button : buttons) {
            // Confirmed before every button, so load and open always find a path and never wait
            // for a chooser.
            rig.chooser.confirm(fixture("three-records.log"));
            rig.run(button);
            // Checked after every button: the two timers are never both on.
            QVERIFY2(!(rig.playing() && rig.reversing()), "both timers on");
        }
        QCOMPARE(rig.playing(), playEnabled);
        QCOMPARE(rig.player.PlayLogTimer().interval(), playInterval);
        QCOMPARE(rig.reversing(), reverseEnabled);
        QCOMPARE(rig.player.FastReverseTimer().interval(), 10);
    }

    void loadFileCancelLeavesPlaybackRunning()
    {
        Rig rig;
        rig.choose(fixture("three-records.log"));
        rig.player.play();
        rig.chooser.cancel();
        rig.player.loadFile();
        QVERIFY(rig.playing());
        QCOMPARE(rig.player.LogPath(), fixture("three-records.log"));
        QCOMPARE(rig.player.text1(), fixture("three-records.log"));
        // The test expects a cancel to clear the dialog's file name.
        QCOMPARE(rig.player.DialogFileName(), QString());
        rig.chooser.cancel();
        rig.player.loadFile();
        // The first choice offered no name, the first cancel offered the log in use, and the
        // second offered none after the cancel cleared it.
        QCOMPARE(rig.chooser.shownNames,
                 (QStringList{QString(), fixture("three-records.log"), QString()}));
    }

    void openLogFileCancelStopsPlayback()
    {
        Rig rig;
        rig.choose(fixture("three-records.log"));
        rig.player.readNext();
        rig.player.play();
        rig.chooser.cancel();
        // A cancelled Open stops playback, but the log stays open at record 2.
        rig.player.openLogFile();
        QVERIFY(!rig.playing() && !rig.reversing());
        QCOMPARE(rig.player.text1(), fixture("three-records.log"));
        rig.player.readNext();
        QCOMPARE(rig.captions(), recordLines(3));
        // Reload uses the last chosen log and starts again from record 1.
        rig.player.reload(); // still the last chosen log
        QCOMPARE(rig.captions(), recordLines(1));
    }

    void choosingTheLogInUseActsAsReload()
    {
        Rig rig;
        rig.choose(fixture("five-records.log"));
        rig.player.readNext();
        rig.player.readNext();
        rig.player.fastForward();
        // The same path again resets to record 1, stops fast forward and keeps channel 1.
        rig.choose(fixture("five-records.log"));
        QCOMPARE(rig.captions(), recordLines(1));
        QCOMPARE(rig.player.LinePos(), LineCount);
        QVERIFY(!rig.playing() && !rig.reversing());
        QCOMPARE(rig.player.LogFileNum(), 1);
    }

    void firstChoiceOpensOnChannelOne()
    {
        Rig rig;
        QSignalSpy closed(&Veltrane::LogPlayerTestAccess::channels(rig.player),
                          &Veltrane::TextChannels::channelClosed);
        rig.choose(fixture("three-records.log"));
        // The first choice finds no channel to close.
        QCOMPARE(closed.count(), 0);
        QCOMPARE(rig.player.LogFileNum(), 1);
        rig.choose(fixture("five-records.log"));
        // A new choice closes the old channel once and reopens on channel 1.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(rig.player.LogFileNum(), 1);
    }

    void shutDownStopsPlaybackThenClosesTheLogOnce()
    {
        Rig rig;
        rig.choose(fixture("three-records.log"));
        rig.player.fastReverse();
        QList<bool> timersOffAtClose;
        connect(&Veltrane::LogPlayerTestAccess::channels(rig.player),
                &Veltrane::TextChannels::channelClosed, this,
                [&] { timersOffAtClose.append(!rig.playing() && !rig.reversing()); });
        rig.player.shutDown();
        // A second shutDown must not close the channel again: one entry, with both timers already
        // off.
        rig.player.shutDown();
        QCOMPARE(timersOffAtClose, QList<bool>{true});
    }
};

QTEST_GUILESS_MAIN(TestLogPlayer)
#include "tst_logplayer.moc"
