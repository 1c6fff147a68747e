// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Measures the player as a user meets it and prints the figures.
//
//   veltrane-bench all DRIVE_LOG      every timing (under Xvfb for the timer rates too)
//   veltrane-bench memory DRIVE_LOG   peak memory after playing the log, in a process of its own
//   veltrane-bench smoke DRIVE_LOG    a few rounds of each timing, to keep the program working
//   veltrane-bench depth              step back at records 3,000, 100,000 and 1,000,000 of a
//                                     1,000,000-record log, the bytes one step back reads, and
//                                     Fast Reverse from the end of a 100,000-record log (Xvfb)
//   veltrane-bench memory-long        peak memory after playing 1,000,000 records
//   veltrane-bench jumps              End right after opening a 1,000,000-record log, then jumps
//                                     to records 3,000, 500,000, 999,000 and random ones of it,
//                                     the record's display included
//   veltrane-bench ten-million        a 10,000,000-record log indexed with the window open: how
//                                     late a 10 ms timer comes and how long Read next takes
//                                     meanwhile, the resident memory after, and the index's
//                                     bytes a record
//   veltrane-bench paces DRIVE_LOG SECONDS
//                                     each of Play's seven paces for SECONDS in real time, then
//                                     the log at x8 with its own timing to its end (Xvfb)
//   veltrane-bench follow SECONDS     a log this process writes a record to every 300 ms,
//                                     followed for SECONDS with the system's notification and
//                                     with looks alone: from write to record shown; then the CPU
//                                     used while following a log nobody writes for SECONDS
//   veltrane-bench follow-big RECORDS SECONDS
//                                     a RECORDS-record log (10,000,000: 853 MB) followed at its
//                                     end while this process appends a record every 225 ms, for
//                                     SECONDS: from write to record shown, the records skipped,
//                                     how late a 10 ms GUI timer comes, the CPU used; then how
//                                     long Go to to its middle takes after one more record
//   veltrane-bench growing SECONDS    a 96,000-record log (six hours) that a logger grows by one
//                                     record every 225 ms while it is played near its end, run
//                                     fast backward and forward, and stepped back, each for
//                                     SECONDS in real time: the CPU time and the bytes read of
//                                     each step
//   veltrane-bench compare ROUNDS    two drives compared: a redraw of four strips with the
//                                     reference drawn under them, each drive 10,000,000 records,
//                                     paired with one drive's redraw; and --table --compare of
//                                     two 1,000,000-record drives, paired with the two tables
//                                     written one after the other
//   veltrane-bench soak MINUTES       Fast Forward and Fast Reverse in turn over a 100,000-record
//                                     log, a minute each way, printing the resident memory and
//                                     the records a second every ten seconds
//
// Run a Release build; QT_QPA_PLATFORM=offscreen for the step figures, a real (virtual) X
// display for the timer rates.
#include "SampleLogs.h"
#include "dialogs/FileDialogBackend.h"
#include "log/channels/ChannelsFile.h"
#include "log/channels/LogChannels.h"
#include "log/file/ContentHash.h"
#include "log/file/FileLogWatch.h"
#include "log/file/LineReader.h"
#include "log/file/RecordIndex.h"
#include "log/formats/LogImport.h"
#include "log/formats/SpanExport.h"
#include "log/index/BackgroundIndexer.h"
#include "log/index/LogTimeline.h"
#include "log/player/MessageSink.h"
#include "log/player/PlayPace.h"
#include "log/player/RecordFinder.h"
#include "log/query/CellEdges.h"
#include "log/query/ChannelSummaries.h"
#include "log/query/FindCondition.h"
#include "log/query/FormulaChannels.h"
#include "log/query/MarkBook.h"
#include "log/query/ReadingFold.h"
#include "log/query/SummaryBuilder.h"
#include "log/tuning/CorrectionRead.h"
#include "log/tuning/TableCorrection.h"
#include "support/LogPlayerTestAccess.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"
#include "ui/StatisticsDialog.h"
#include "ui/drive/DriveWindow.h"
#include "ui/drive/FuelView.h"
#include "ui/drive/RecordFilterBar.h"
#include "ui/drive/ScatterView.h"
#include "ui/drive/StripsWidget.h"
#include "ui/drive/TableView.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <time.h>
#endif

namespace {

using Veltrane::LogRecord::LineCount;

const auto kProcessStart = std::chrono::steady_clock::now();

class CountedMessages final : public Veltrane::MessageSink {
public:
    void showMessage(const QString & /*text*/) override { ++count; }
    int count = 0;
};

// Confirms every dialog with the path it holds.
class Confirming final : public Veltrane::FileDialogBackend {
public:
    std::optional<Veltrane::FileDialogAnswer>
    run(const Veltrane::FileDialogRequest & /*request*/) override
    {
        return Veltrane::FileDialogAnswer{{path}};
    }
    QString path;
};

struct Bench {
    CountedMessages messages;
    Confirming dialogs;
    Veltrane::Form11 window{messages, dialogs};

    void load(const QString &log)
    {
        dialogs.path = log;
        window.player().loadFile();
    }

    // The Drive window on log, at 1600 x 900, its summary built and drawn.
    Veltrane::DriveWindow &driveWindowOn(const QString &log)
    {
        load(log);
        window.showDriveWindow();
        Veltrane::DriveWindow &drive = *window.driveWindow();
        drive.resize(1600, 900);
        drive.finishSummary();
        QCoreApplication::processEvents();
        return drive;
    }
};

double microseconds(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1000.0;
}

void printPercentiles(const char *what, std::vector<qint64> samples)
{
    if (samples.empty()) {
        std::printf("%-58s no samples\n", what);
        return;
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double fraction) {
        return microseconds(samples[static_cast<std::size_t>(fraction * (samples.size() - 1))]);
    };
    std::printf("%-58s median %9.1f us   p99 %9.1f us   max %9.1f us   (%zu samples)\n", what,
                at(0.5), at(0.99), at(1.0), samples.size());
}

// A 10 ms timer on the GUI thread that notes how late each of its ticks comes, for the work on
// a worker not to hold the window up; onTick runs at each tick after the note.
class TickLateness {
public:
    explicit TickLateness(std::function<void()> onTick = {})
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this, onTick] {
            m_lateness.push_back(std::max<qint64>(0, m_sinceTick.nsecsElapsed() - 10000000));
            m_sinceTick.restart();
            if (onTick) {
                onTick();
            }
        });
    }
    void start()
    {
        m_sinceTick.start();
        m_ticker.start(10);
    }
    void stop() { m_ticker.stop(); }
    std::vector<qint64> &lateness() { return m_lateness; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    std::vector<qint64> m_lateness;
};

// "  GUI timer lateness meanwhile   0.20 ms median, 6.50 ms at most".
void printLateness(std::vector<qint64> lateness)
{
    if (lateness.empty()) {
        std::printf("%-58s no ticks\n", "  GUI timer lateness meanwhile");
        return;
    }
    std::sort(lateness.begin(), lateness.end());
    std::printf("%-58s %9.2f ms median, %.2f ms at most\n", "  GUI timer lateness meanwhile",
                microseconds(lateness[lateness.size() / 2]) / 1000,
                microseconds(lateness.back()) / 1000);
}

template <typename Step> std::vector<qint64> timeEach(int count, Step step)
{
    std::vector<qint64> samples;
    samples.reserve(static_cast<std::size_t>(count));
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        timer.start();
        step(i);
        samples.push_back(timer.nsecsElapsed());
    }
    return samples;
}

// Steps back rounds times from the same record; the forward step that restores the position is
// not timed.
std::vector<qint64> timeStepsBack(Veltrane::LogPlayer &player, int rounds)
{
    std::vector<qint64> samples;
    samples.reserve(static_cast<std::size_t>(rounds));
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        player.readPrevious();
        samples.push_back(timer.nsecsElapsed());
        player.readNext();
    }
    return samples;
}

void forwardStep(const QString &drive, int records)
{
    Bench bench;
    bench.window.show();
    (void)QTest::qWaitForWindowExposed(&bench.window);
    bench.load(drive);
    printPercentiles("forward step through the window (Read next)",
                     timeEach(records - 1, [&](int) { bench.window.player().readNext(); }));
}

void stepBack(const QString &log, int fromRecord, int rounds, const char *what, bool indexed = true)
{
    Bench bench;
    bench.window.player().setRecordIndexEnabled(indexed);
    bench.load(log);
    for (int i = 1; i < fromRecord; ++i) {
        bench.window.player().readNext();
    }
    printPercentiles(what, timeStepsBack(bench.window.player(), rounds));
}

// The bytes this process has read through read() and its kin so far; -1 where unknown.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

// Writes a generated log of records to folder and returns its path. A log written in parts is
// that many drives one after the other, so that the generator holds one drive in memory at a time.
QString longLog(const QTemporaryDir &folder, int records, int parts = 1)
{
    Q_ASSERT(records % parts == 0);
    const QString path = folder.filePath(QStringLiteral("long-%1.log").arg(records));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    for (int part = 0; part < parts; ++part) {
        if (file.write(Veltrane::SampleLogs::drive(records / parts, 20261114 + part)) < 0) {
            qFatal("cannot write %s", qPrintable(path));
        }
    }
    return path;
}

// Step back at several depths of one long log, each measured as stepBack() measures it.
void depth(int records, const std::vector<int> &depths, int rounds)
{
    QTemporaryDir folder;
    const QString log = longLog(folder, records);
    Bench bench;
    Veltrane::LogPlayer &player = bench.window.player();
    bench.load(log);
    int at = 1;
    for (const int record : depths) {
        for (; at < record; ++at) {
            player.readNext();
        }
        const std::vector<qint64> samples = timeStepsBack(player, rounds);
        const QByteArray what =
            QStringLiteral("step back from record %L1 of %L2").arg(record).arg(records).toUtf8();
        printPercentiles(what.constData(), samples);
    }
    const qint64 before = bytesReadSoFar();
    player.readPrevious();
    player.readNext();
    const qint64 read = bytesReadSoFar() - before;
    std::printf("%-58s %9.1f KiB\n", "bytes read by that last step back and a step forward",
                static_cast<double>(read) / 1024.0);
    std::printf(
        "%-58s %9.1f KiB\n", "record index held",
        static_cast<double>(Veltrane::LogPlayerTestAccess::recordIndex(player).heapBytes()) /
            1024.0);
}

// The line scanning on its own: a step back that re-reads every line before its record.
void withoutIndex(int records, int rounds)
{
    QTemporaryDir folder;
    stepBack(longLog(folder, records), records, rounds,
             "step back from the last of 100,000 records, no index", false);
}

// The resident memory now, in MB; -1 where unknown.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : -1;
}

void soak(int minutes)
{
    QTemporaryDir folder;
    const QString log = longLog(folder, 100000);
    Bench bench;
    bench.window.show();
    (void)QTest::qWaitForWindowExposed(&bench.window);
    bench.load(log);
    Veltrane::LogPlayer &player = bench.window.player();
    for (int i = 1; i < 50000; ++i) {
        player.readNext(); // from the middle, so that a minute each way meets no end
    }
    qint64 records = 0;
    QObject::connect(&player, &Veltrane::LogPlayer::captionChanged, &player, [&](int index) {
        records += index == Veltrane::LogRecord::LastValueLabel ? 1 : 0;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 lastReport = 0;
    qint64 recordsAtReport = 0;
    bool forward = false;
    qint64 turnedAt = -60000;
    std::printf("%8s %10s %10s %14s\n", "seconds", "direction", "RSS MB", "records/s");
    while (elapsed.elapsed() < qint64(minutes) * 60000) {
        const bool stopped =
            !player.PlayLogTimer().isActive() && !player.FastReverseTimer().isActive();
        if (stopped || elapsed.elapsed() - turnedAt >= 60000) {
            forward = !forward;
            forward ? player.fastForward() : player.fastReverse();
            turnedAt = elapsed.elapsed();
        }
        QTest::qWait(100);
        if (elapsed.elapsed() - lastReport >= 10000) {
            const qint64 now = elapsed.elapsed();
            std::printf("%8.0f %10s %10.1f %14.1f\n", double(now) / 1000.0,
                        forward ? "forward" : "reverse", residentMegabytes(),
                        double(records - recordsAtReport) * 1000.0 / double(now - lastReport));
            std::fflush(stdout);
            lastReport = now;
            recordsAtReport = records;
        }
    }
    player.pause();
}

// The CPU time this thread has used so far, in nanoseconds.
qint64 threadCpuNanoseconds()
{
#ifdef Q_OS_UNIX
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
#else
    return 0;
#endif
}

// A logger that appends one record every 225 ms, in real time, while steps run at their own
// pace; each step's CPU time and bytes read are measured apart from the logger's writes.
void growingPhase(Veltrane::LogPlayer &player, const QString &log, int seconds, int stepInterval,
                  void (Veltrane::LogPlayer::*step)(), const char *what)
{
    QFile logger(log);
    if (!logger.open(QIODevice::Append)) {
        qFatal("cannot append to %s", qPrintable(log));
    }
    quint32 seed = 1;
    QTimer append;
    append.setTimerType(Qt::PreciseTimer);
    QObject::connect(&append, &QTimer::timeout, &append, [&] {
        logger.write(Veltrane::SampleLogs::drive(1, seed++));
        logger.flush();
    });
    std::vector<qint64> cpu;
    qint64 bytes = 0;
    QTimer stepper;
    stepper.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stepper, &QTimer::timeout, &stepper, [&] {
        const qint64 readBefore = bytesReadSoFar();
        const qint64 cpuBefore = threadCpuNanoseconds();
        (player.*step)();
        cpu.push_back(threadCpuNanoseconds() - cpuBefore);
        bytes += bytesReadSoFar() - readBefore;
    });
    append.start(225);
    stepper.start(stepInterval);
    QTest::qWait(seconds * 1000);
    stepper.stop();
    append.stop();
    printPercentiles(what, cpu);
    std::printf("%-58s %9.1f KiB a step\n", "  bytes read",
                double(bytes) / 1024.0 / double(cpu.size()));
}

void growing(int seconds)
{
    QTemporaryDir folder;
    const QString log = longLog(folder, 96000);
    Bench bench;
    Veltrane::LogPlayer &player = bench.window.player();
    bench.load(log);
    for (int i = 1; i < 96000 - 40; ++i) {
        player.readNext();
    }
    using Veltrane::LogPlayer;
    growingPhase(player, log, seconds, LogPlayer::PlayInterval, &LogPlayer::onPlayLogTimerTick,
                 "growing log: Play near its end (CPU a step)");
    growingPhase(player, log, seconds, LogPlayer::FastInterval, &LogPlayer::onFastReverseTimerTick,
                 "growing log: Fast Reverse (CPU a step)");
    growingPhase(player, log, seconds, LogPlayer::FastInterval, &LogPlayer::onPlayLogTimerTick,
                 "growing log: Fast Forward (CPU a step)");
    growingPhase(player, log, seconds, 100, &LogPlayer::readPrevious,
                 "growing log: Read previous every 100 ms (CPU a step)");
    std::printf(
        "%-58s %9.1f KiB\n", "record index held",
        static_cast<double>(Veltrane::LogPlayerTestAccess::recordIndex(player).heapBytes()) /
            1024.0);
}

// The look at the file that comes before every forward step, on its own: the path and the open
// file, nothing written since the last look.
void lookBeforeStep(const QString &drive, int rounds)
{
    auto reader = Veltrane::LineReader::open(drive);
    if (!reader) {
        qFatal("cannot open %s", qPrintable(drive));
    }
    QString line;
    (*reader)->readLine(line);
    printPercentiles("the look at the log before a forward step, alone",
                     timeEach(rounds, [&](int) { (void)(*reader)->checkFile(); }));
}

// Bytes a record that the record index and the logged times of the log open hold.
double indexBytesPerRecord(Veltrane::LogPlayer &player, qint64 records)
{
    const Veltrane::LogTimeline *const timeline = player.shownLog().timeline();
    const std::size_t times = timeline != nullptr ? timeline->heapBytes() : 0;
    return double(Veltrane::LogPlayerTestAccess::recordIndex(player).heapBytes() + times) /
           double(records);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The reference for reading a whole log: wc -l on the same file, in the page cache; the median
// of three runs after one that warms the cache.
double wcLinesMs(const QString &log)
{
    std::vector<double> runs;
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer time;
        time.start();
        QProcess wc;
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), log});
        wc.waitForFinished(-1);
        if (run > 0) {
            runs.push_back(double(time.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

// wc -l on log, once: the reference a round of a whole-log read is paired with.
double wcOnceMs(const QString &log);

void jumps()
{
    QTemporaryDir folder;
    const QString log = longLog(folder, 1000000);
    // On a busy machine one run says little: five runs, each against a wc -l taken just before.
    constexpr int IndexRuns = 5;
    std::vector<double> indexTimes;
    std::vector<double> wcTimes;
    std::vector<double> indexRatios;
    for (int run = 0; run < IndexRuns; ++run) {
        const double wcMs = wcLinesMs(log);
        Veltrane::RecordIndex index;
        Veltrane::LogTimeline timeline;
        Veltrane::BackgroundIndexer indexer(index, timeline);
        QEventLoop loop;
        QObject::connect(&indexer, &Veltrane::BackgroundIndexer::finished, &loop,
                         &QEventLoop::quit);
        QElapsedTimer indexTime;
        indexTime.start();
        indexer.start(log);
        loop.exec();
        const double indexMs = double(indexTime.nsecsElapsed()) / 1e6;
        indexTimes.push_back(indexMs);
        wcTimes.push_back(wcMs);
        indexRatios.push_back(indexMs / wcMs);
    }
    const double gigabytes = double(QFileInfo(log).size()) / 1e9;
    std::printf("%-58s %9.1f ms (%.2f GB/s); wc -l %.1f ms; ratio %.2f (medians of %d)\n",
                "indexing 1,000,000 records in the background", median(indexTimes),
                gigabytes / (median(indexTimes) / 1000.0), median(wcTimes), median(indexRatios),
                IndexRuns);
    Bench bench;
    Veltrane::LogPlayer &player = bench.window.player();
    bench.load(log);
    QElapsedTimer end;
    end.start();
    player.jumpToLastRecord();
    std::printf("%-58s %9.1f ms\n", "End right after opening 1,000,000 records",
                double(end.nsecsElapsed()) / 1e6);
    for (const qint64 record : {3000, 500000, 999000}) {
        const QByteArray what =
            QStringLiteral("jump to record %L1 of 1,000,000").arg(record).toUtf8();
        printPercentiles(what.constData(), timeEach(200, [&](int round) {
                             player.jumpTo(round % 2 == 0 ? record : record + 1);
                         }));
    }
    quint32 state = 12345;
    printPercentiles("jump to a random record of 1,000,000", timeEach(1000, [&](int) {
                         state = state * 1664525u + 1013904223u;
                         player.jumpTo(1 + qint64(state % 1000000u));
                     }));
    QElapsedTimer goTo;
    goTo.start();
    player.goTo(QStringLiteral("50%"));
    std::printf("%-58s %9.1f ms\n", "Go to 50% once the worker is through",
                double(goTo.nsecsElapsed()) / 1e6);
    std::printf("%-58s %9.2f bytes\n", "index held a record, offsets and logged times",
                indexBytesPerRecord(player, 1000000));
}

// Find, statistics and marks over a 1,000,000-record log with one record unlike the others at its
// end, each timed once the log is in the page cache and indexed, against wc -l on the same file.
void findStatisticsMarks(int rounds)
{
    QTemporaryDir folder;
    const QString log = longLog(folder, 1000000);
    {
        QFile file(log);
        QByteArray last = "2026/11/14 23:59:59.000\r\n999\r\n";
        for (int reading = 1; reading < Veltrane::LogRecord::ReadingCount; ++reading) {
            last += "1\r\n";
        }
        if (!file.open(QIODevice::Append) || file.write(last) != last.size()) {
            qFatal("cannot write %s", qPrintable(log));
        }
    }
    Bench bench;
    Veltrane::LogPlayer &player = bench.window.player();
    bench.load(log);
    player.shownLog().waitForCounting();

    // This machine's speed wanders by a third from minute to minute, so each round takes its
    // own reference right before it, and the medians of the ratios are given.
    const auto condition = Veltrane::FindCondition::parse(QStringLiteral("Speed > 900"));
    std::vector<double> wcTimes;
    std::vector<double> findRatios;
    std::vector<double> statisticsRatios;
    for (int round = 0; round < rounds; ++round) {
        const double wcMs = wcLinesMs(log);
        wcTimes.push_back(wcMs);
        QElapsedTimer find;
        find.start();
        const Veltrane::SearchResult found =
            Veltrane::RecordFinder(player).findRecord(*condition, true);
        findRatios.push_back(double(find.nsecsElapsed()) / 1e6 / wcMs);
        if (found.record != 1000001) {
            qFatal("Find found record %lld", found.record);
        }
        QElapsedTimer statistics;
        statistics.start();
        Veltrane::StatisticsDialog dialog(player, std::nullopt);
        while (!dialog.readSlice()) {
        }
        statisticsRatios.push_back(double(statistics.nsecsElapsed()) / 1e6 / wcMs);
    }
    std::printf("%-58s %9.1f ms (median of %d)\n", "wc -l on 1,000,001 records", median(wcTimes),
                rounds);
    std::printf("%-58s %9.2f times wc -l (%.1f ms at the median wc)\n",
                "Find from the first record to the last", median(findRatios),
                median(findRatios) * median(wcTimes));
    std::printf("%-58s %9.2f times wc -l (%.1f ms at the median wc)\n",
                "Statistics over 1,000,001 records", median(statisticsRatios),
                median(statisticsRatios) * median(wcTimes));

    // 10,000 marks spread over the log, as the program writes them.
    std::vector<qint64> records;
    for (qint64 record = 1; record <= 1000000; record += 100) {
        records.push_back(record);
    }
    const std::vector<std::optional<QString>> lines = player.shownLog().recordDateLines(records);
    QByteArray content = Veltrane::MarkBook::formatLine().toUtf8() + '\n';
    for (std::size_t i = 0; i < records.size(); ++i) {
        content += QByteArray::number(records[i]) + '\t' + lines[i].value_or(QString()).toUtf8() +
                   "\ta note of a few words\n";
    }
    QFile marksFile(Veltrane::MarkBook::besidePath(log));
    if (!marksFile.open(QIODevice::WriteOnly) || marksFile.write(content) != content.size()) {
        qFatal("cannot write the marks file");
    }
    marksFile.close();
    std::vector<qint64> loads;
    for (int round = 0; round < 5; ++round) {
        Veltrane::MarkBook marks;
        QElapsedTimer load;
        load.start();
        marks.load(log, [&player](const std::vector<qint64> &wanted) {
            return player.shownLog().recordDateLines(wanted);
        });
        loads.push_back(load.nsecsElapsed());
        if (marks.marks().size() != records.size() || marks.marks().back().changed) {
            qFatal("the marks did not load as written");
        }
    }
    printPercentiles("10,000 marks loaded and checked against the log", loads);
}

// Exporting a whole 1,000,000-record log as CSV and as a log, in MB a second of output.
void exportSpeed(int rounds)
{
    QTemporaryDir folder;
    const QString log = longLog(folder, 1000000);
    wcLinesMs(log); // into the page cache
    for (const bool csv : {true, false}) {
        const QString target =
            folder.filePath(csv ? QStringLiteral("out.csv") : QStringLiteral("out.log"));
        std::vector<double> rates;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer time;
            time.start();
            const auto written = Veltrane::SpanExport::write(
                log, {}, csv ? Veltrane::SpanExport::Form::Csv : Veltrane::SpanExport::Form::Log,
                target);
            const double seconds = double(time.nsecsElapsed()) / 1e9;
            if (!written) {
                qFatal("export failed: %s", qPrintable(written.error()));
            }
            rates.push_back(double(QFileInfo(target).size()) / 1e6 / seconds);
        }
        std::sort(rates.begin(), rates.end());
        std::printf("%-58s %9.0f MB/s of output (median of %d)\n",
                    csv ? "export 1,000,000 records as CSV" : "export 1,000,000 records as a log",
                    rates[rates.size() / 2], rounds);
    }
}

// Bringing in a 100 MB CSV of an OBD app (device times, mph and °F converted), in MB a second
// of input.
void importSpeed(int rounds)
{
    QTemporaryDir folder;
    QByteArray text;
    {
        const QByteArray sample = Veltrane::SampleLogs::obdAppCsv(1000);
        const int records = int(100e6 / (double(sample.size()) / 1000.0));
        text = Veltrane::SampleLogs::obdAppCsv(records);
    }
    // The same rows with most cells of two rows in three left blank, as channels logged at a
    // lower rate leave them; and the same text in UTF-16 with its byte order mark.
    QByteArray sparse;
    {
        const QList<QByteArray> lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i == 0 || i % 3 == 0 || lines[i].isEmpty()) {
                sparse += lines[i];
            } else {
                const QList<QByteArray> cells = lines[i].split(',');
                for (qsizetype c = 0; c < cells.size(); ++c) {
                    sparse += (c < 3 ? cells[c] : QByteArray()) + (c + 1 < cells.size() ? "," : "");
                }
            }
            sparse += '\n';
        }
    }
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QByteArray wide = QByteArray("\xFF\xFE") + QByteArray(utf16(QString::fromUtf8(text)));
    for (const auto &[name, bytes, what] :
         {std::tuple("obd-app.csv", &text, "import of a 100 MB OBD app CSV"),
          std::tuple("sparse.csv", &sparse, "  the same, two rows in three mostly blank (held)"),
          std::tuple("wide.csv", &wide, "  the same text in UTF-16 (200 MB)")}) {
        const QString csv = folder.filePath(QLatin1String(name));
        {
            QFile file(csv);
            if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) < 0) {
                qFatal("cannot write %s", qPrintable(csv));
            }
        }
        wcLinesMs(csv); // into the page cache
        const QString target = folder.filePath(QStringLiteral("imported.log"));
        std::vector<double> rates;
        for (int round = 0; round < rounds; ++round) {
            QFile::remove(target);
            QElapsedTimer time;
            time.start();
            auto plan = Veltrane::LogImport::inspect(csv);
            if (!plan) {
                qFatal("cannot import: %s", qPrintable(plan.error()));
            }
            const auto written = Veltrane::LogImport::write(*plan, target);
            const double seconds = double(time.nsecsElapsed()) / 1e9;
            if (!written) {
                qFatal("import of %s failed: %s", name, qPrintable(written.error()));
            }
            rates.push_back(double(QFileInfo(csv).size()) / 1e6 / seconds);
        }
        std::sort(rates.begin(), rates.end());
        std::printf("%-58s %9.0f MB/s of input (median of %d)\n", what, rates[rates.size() / 2],
                    rounds);
        QFile::remove(csv);
    }
}

// A program run to its end: its wall-clock time and its peak resident memory.
struct Run {
    double seconds = 0;
    double megabytes = 0;
};

// The median of field over runs.
double medianRun(std::vector<Run> runs, double Run::*field)
{
    std::sort(runs.begin(), runs.end(),
              [field](const Run &a, const Run &b) { return a.*field < b.*field; });
    return runs[runs.size() / 2].*field;
}

// Runs the program through GNU time, whose own small process starts it: a child of this process
// would count this process's memory in its peak, which survives the exec.
Run runMeasured(const QStringList &arguments, const QStringList &environment, const QString &report)
{
    QProcess time;
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    settings.remove(QStringLiteral("DISPLAY"));
    settings.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const QString &setting : environment) {
        settings.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    }
    time.setProcessEnvironment(settings);
    time.setStandardErrorFile(QProcess::nullDevice());
    time.start(
        QStringLiteral("/usr/bin/time"),
        QStringList{QStringLiteral("-f"), QStringLiteral("%e %M"), QStringLiteral("-o"), report} +
            arguments);
    if (!time.waitForFinished(-1) || time.exitCode() != 0) {
        qFatal("%s failed", qPrintable(arguments.join(u' ')));
    }
    QFile reported(report);
    if (!reported.open(QIODevice::ReadOnly)) {
        qFatal("GNU time wrote no %s", qPrintable(report));
    }
    const QList<QByteArray> figures = reported.readAll().trimmed().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toDouble() / 1024.0};
}

// Writes the records of log as whitespace-separated rows (the time, then the thirteen readings)
// for Kst 2 to read.
void writeColumns(const QString &log, const QString &data)
{
    QFile source(log);
    QFile copy(data);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(data));
    }
    const QList<QByteArray> lines = source.readAll().split('\n');
    QByteArray rows;
    for (qsizetype record = 0; record + LineCount <= lines.size(); record += LineCount) {
        rows += QByteArray::number(double(record / LineCount) * 0.225);
        for (qsizetype line = record + 1; line < record + LineCount; ++line) {
            rows += ' ' + lines.at(line).trimmed();
        }
        rows += '\n';
        if (rows.size() > (1 << 22)) {
            copy.write(rows);
            rows.clear();
        }
    }
    copy.write(rows);
}

// --snapshot end on a 1,000,000-record log, the whole process, against Kst 2 drawing one column
// of the same records (a whitespace-separated copy) to a PNG, side by side.
void snapshotAgainstKst(int rounds)
{
    QTemporaryDir folder;
    const QString log = longLog(folder, 1000000);
    const QString data = folder.filePath(QStringLiteral("long.txt"));
    writeColumns(log, data);
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player");
    const QString picture = folder.filePath(QStringLiteral("end.bmp"));
    const QStringList environment = {QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QString report = folder.filePath(QStringLiteral("time.txt"));
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/time"))) {
        std::printf("GNU time is not installed (apt-get install time): no figures\n");
        return;
    }
    const bool kst = !QStandardPaths::findExecutable(QStringLiteral("kst2")).isEmpty();
    std::vector<Run> ours;
    std::vector<Run> theirs;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(runMeasured(
            {program, QStringLiteral("--snapshot"), QStringLiteral("end"), picture, log}, {},
            report));
        if (kst) {
            theirs.push_back(
                runMeasured({QStringLiteral("kst2"), data, QStringLiteral("-x"),
                             QStringLiteral("1"), QStringLiteral("-y"), QStringLiteral("3"),
                             QStringLiteral("--png"), folder.filePath(QStringLiteral("kst.png"))},
                            environment, report));
        }
    }
    std::printf("%-58s %9.2f s %7.1f MB\n", "--snapshot end of 1,000,000 records, whole process",
                medianRun(ours, &Run::seconds), medianRun(ours, &Run::megabytes));
    if (!kst) {
        std::printf("kst2 is not installed (apt-get install kst): no comparison\n");
        return;
    }
    std::printf("%-58s %9.2f s %7.1f MB\n", "kst2 drawing one column of the same to a PNG",
                medianRun(theirs, &Run::seconds), medianRun(theirs, &Run::megabytes));
    std::printf("%-58s %9.1f times faster, %.2f of its memory (medians of %d)\n", "  ratio",
                medianRun(theirs, &Run::seconds) / medianRun(ours, &Run::seconds),
                medianRun(ours, &Run::megabytes) / medianRun(theirs, &Run::megabytes), rounds);
}

// The Drive window's figures: the summary of a log built on its worker against wc -l, with the
// GUI thread's 10 ms timer measured meanwhile, and its memory; redraws of four strips over ten
// million records and over a thousand; scrubbing; --chart against Kst 2.
void driveChart(int records, int rounds)
{
    using namespace Veltrane;
    QTemporaryDir folder;
    const QString log = longLog(folder, records, std::max(1, records / 1000000));
    std::printf("%-58s %9.1f MB\n", "log", double(QFileInfo(log).size()) / 1e6);
    wcLinesMs(log); // into the page cache
    // Each round paired with a wc -l taken right before it: a ratio of the same moment of a
    // machine whose speed drifts.
    std::vector<double> builds;
    std::vector<double> wcs;
    std::vector<double> ratios;
    TickLateness ticks;
    DriveSummary summary;
    for (int round = 0; round < rounds; ++round) {
        wcs.push_back(wcOnceMs(log));
        SummaryBuilder builder(summary);
        QEventLoop loop;
        QObject::connect(&builder, &SummaryBuilder::finished, &loop, &QEventLoop::quit);
        QElapsedTimer time;
        time.start();
        ticks.start();
        builder.rebuild([&log](qint64 first) {
            return std::optional<ScanStart>(
                ScanStart{log, first, std::numeric_limits<qint64>::max(), {}, EveryReading});
        });
        loop.exec();
        ticks.stop();
        builds.push_back(double(time.nsecsElapsed()) / 1e6);
        ratios.push_back(builds.back() / wcs.back());
    }
    std::printf("%-58s %9.1f ms (wc -l %.1f ms: %.2f times, median of %d pairs)\n",
                "summary of every reading, built on the worker", median(builds), median(wcs),
                median(ratios), rounds);
    printLateness(ticks.lateness());
    std::printf("%-58s %9.3f bytes a record (%lld records)\n", "  summary memory, 13 readings",
                double(summary.heapBytes()) / double(summary.recordCount()),
                static_cast<long long>(summary.recordCount()));

    // Redraws: the picture made and painted at 1600 x 900, four strips.
    const QSize size(1600, 900);
    const ChartChoice choice{{1, 2, 9, 12}, TimeAxis::IntoDrive};
    DriveSummary tenMillion;
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(0, 8000);
        for (qint64 run = 0; run < 10000000 / DriveSummary::RunRecords; ++run) {
            RunRanges ranges;
            for (ValueRange &range : ranges) {
                const float a = value(random);
                const float b = value(random);
                range.low = std::min(a, b);
                range.high = std::max(a, b);
            }
            tenMillion.appendRun(ranges);
        }
    }
    SpanReadings thousand;
    thousand.first = 5000000;
    thousand.end = thousand.first + 1000;
    thousand.readings = EveryReading;
    for (std::vector<float> &values : thousand.values) {
        for (int i = 0; i < 1000; ++i) {
            values.push_back(float(1000 + (i * 37) % 500));
        }
    }
    QImage image(size, QImage::Format_RGB32);
    const auto redraw = [&](const ChartSources &sources, ChartSpan span) {
        return timeEach(100, [&](int) {
            const ChartPicture picture = chartPicture(sources, choice, span, size, 5000500);
            QPainter painter(&image);
            paintChart(painter, size, picture);
        });
    };
    printPercentiles("redraw, 4 strips 1600x900, all of 10,000,000 records",
                     redraw({&tenMillion, nullptr, nullptr}, {1, 10000001}));
    printPercentiles("redraw, 4 strips 1600x900, 1,000 records",
                     redraw({&tenMillion, &thousand, nullptr}, {5000000, 5001000}));

    // Scrubbing in the Drive window over the log: from a mouse move to the record shown.
    {
        Bench bench;
        DriveWindow &drive = bench.driveWindowOn(log);
        StripsWidget &strips = drive.strips();
        QTest::mousePress(&strips, Qt::LeftButton, {}, QPoint(100, strips.height() / 3));
        int x = 100;
        const std::vector<qint64> moves = timeEach(300, [&](int) {
            x += 3;
            const qint64 wanted = strips.recordAtX(x);
            QTest::mouseMove(&strips, QPoint(x, strips.height() / 3));
            if (bench.window.player().shownRecord() != wanted) {
                qFatal("the player is at %lld, not %lld", bench.window.player().shownRecord(),
                       wanted);
            }
        });
        QTest::mouseRelease(&strips, Qt::LeftButton, {}, QPoint(x, strips.height() / 3));
        printPercentiles("scrub: a mouse move to the record shown", moves);
    }

    // --chart of four readings against Kst 2 drawing the same columns, whole processes.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/time"))) {
        std::printf("GNU time is not installed (apt-get install time): no comparison\n");
        return;
    }
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player");
    const QString report = folder.filePath(QStringLiteral("time.txt"));
    const bool kst = !QStandardPaths::findExecutable(QStringLiteral("kst2")).isEmpty();
    const QString data = folder.filePath(QStringLiteral("long.txt"));
    if (kst) {
        writeColumns(log, data);
    }
    std::vector<Run> ours;
    std::vector<Run> theirs;
    for (int round = 0; round < 3; ++round) {
        ours.push_back(runMeasured(
            {program, QStringLiteral("--chart"), folder.filePath(QStringLiteral("chart.png")), log},
            {}, report));
        if (kst) {
            theirs.push_back(
                runMeasured({QStringLiteral("kst2"), data, QStringLiteral("-x"),
                             QStringLiteral("1"), QStringLiteral("-y"), QStringLiteral("3"),
                             QStringLiteral("-y"), QStringLiteral("4"), QStringLiteral("-y"),
                             QStringLiteral("5"), QStringLiteral("-y"), QStringLiteral("6"),
                             QStringLiteral("--png"), folder.filePath(QStringLiteral("kst.png"))},
                            {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, report));
        }
    }
    std::printf("%-58s %9.2f s %7.1f MB\n", "--chart of four readings, whole process",
                medianRun(ours, &Run::seconds), medianRun(ours, &Run::megabytes));
    if (!kst) {
        std::printf("kst2 is not installed (apt-get install kst): no comparison\n");
        return;
    }
    std::printf("%-58s %9.2f s %7.1f MB\n", "kst2 drawing the same four columns to a PNG",
                medianRun(theirs, &Run::seconds), medianRun(theirs, &Run::megabytes));
    std::printf("%-58s %9.1f times faster, %.2f of its memory (medians of 3)\n", "  ratio",
                medianRun(theirs, &Run::seconds) / medianRun(ours, &Run::seconds),
                medianRun(ours, &Run::megabytes) / medianRun(theirs, &Run::megabytes));
}

// The Drive window's Table and Scatter over a long log: the records read and kept on the worker,
// folded and drawn, against wc -l, with the GUI thread's 10 ms timer measured meanwhile, and their
// memory; then a redraw after the cell edges or the colour reading change, from memory.
void driveTable(int records, int rounds)
{
    using namespace Veltrane;
    QTemporaryDir folder;
    const QString log = longLog(folder, records, std::max(1, records / 1000000));
    std::printf("%-58s %9.1f MB\n", "log", double(QFileInfo(log).size()) / 1e6);
    wcLinesMs(log); // into the page cache
    Bench bench;
    DriveWindow &drive = bench.driveWindowOn(log);
    RecordFilterBar &filter = drive.recordFilter();
    for (const auto &[page, what] : {std::pair(1, "Table: records read and kept, folded, shown"),
                                     std::pair(2, "Scatter: records read and kept, drawn")}) {
        drive.pages().setCurrentIndex(page);
        filter.finishReading();
        std::vector<double> times;
        std::vector<double> wcs;
        std::vector<double> ratios;
        TickLateness ticks;
        for (int round = 0; round < rounds; ++round) {
            wcs.push_back(wcOnceMs(log));
            QEventLoop loop;
            // Queued, so that the page has drawn before the loop ends.
            const QMetaObject::Connection done =
                QObject::connect(&filter, &RecordFilterBar::keptChanged, &loop, &QEventLoop::quit,
                                 Qt::QueuedConnection);
            QElapsedTimer time;
            time.start();
            ticks.start();
            filter.apply();
            loop.exec();
            ticks.stop();
            QObject::disconnect(done);
            times.push_back(double(time.nsecsElapsed()) / 1e6);
            ratios.push_back(times.back() / wcs.back());
        }
        std::printf("%-58s %9.1f ms (wc -l %.1f ms: %.2f times, median of %d pairs)\n", what,
                    median(times), median(wcs), median(ratios), rounds);
        printLateness(ticks.lateness());
    }
    std::printf("%-58s %9.1f bytes a record (%lld records)\n", "records kept in memory",
                double(filter.kept()->heapBytes()) / double(filter.kept()->size()),
                static_cast<long long>(filter.kept()->size()));

    // The read alone, of the three readings the Table folds, in one piece on this thread and in
    // two halves on this thread and one more, each round of each paired with its own wc -l, and
    // the two reads of a round against each other: what decides whether the window splits.
    const qint64 middle = qint64(records) / 2;
    const quint32 three = (1U << 1) | (1U << 3) | (1U << 12);
    const std::vector<ScanStart> onePiece{
        ScanStart{log, 1, std::numeric_limits<qint64>::max(), {}, three}};
    const std::vector<ScanStart> halves{
        ScanStart{log, 1, middle, {}, three},
        ScanStart{log, middle, std::numeric_limits<qint64>::max(), {}, three}};
    auto memory = std::make_shared<BlockPool>(std::size_t(256) << 20);
    const auto readMs = [&](const std::vector<ScanStart> &parts) {
        QElapsedTimer time;
        time.start();
        const Result<KeptRecords> read = keepRecordsInParts(
            parts, RecordFilter({}, {}), [](int) { return true; }, records, UndecidedAtMost,
            KeptRecords::MostRecords, memory);
        if (!read) {
            qFatal("%s", qPrintable(read.error()));
        }
        return double(time.nsecsElapsed()) / 1e6;
    };
    std::vector<double> oneRatios;
    std::vector<double> halvesRatios;
    std::vector<double> halvesOverOne;
    for (int round = 0; round < rounds; ++round) {
        const double one = readMs(onePiece);
        oneRatios.push_back(one / wcOnceMs(log));
        const double split = readMs(halves);
        halvesRatios.push_back(split / wcOnceMs(log));
        halvesOverOne.push_back(split / one);
    }
    std::printf("%-58s %9.2f times wc -l (median of %d pairs)\n",
                "  the read alone, three readings, in one piece", median(oneRatios), rounds);
    std::printf("%-58s %9.2f times wc -l; %.2f times one piece\n",
                "  the same in two halves at once", median(halvesRatios), median(halvesOverOne));
    const KeptRecords &kept = *filter.kept();
    FoldPlan plan;
    plan.xEdges = *CellEdges::read(QStringLiteral("0:8000:250"));
    plan.yEdges = *CellEdges::read(QStringLiteral("0 1 1.5 2 2.5 3 3.5 4 5 6"));
    printPercentiles("fold alone: RPM by MAF, 32 even by 9 uneven cells",
                     timeEach(20, [&](int) { ReadingFold fold(kept, plan); }));
    TableView &table = drive.tableView();
    drive.pages().setCurrentIndex(1);
    const QStringList edges{QStringLiteral("500:7000:500"), QStringLiteral("0:8000:250")};
    printPercentiles("Table: refold and show after the X edges change", timeEach(40, [&](int i) {
                         table.setPlan(1, edges.at(i % 2), 3, QString(), 12);
                         table.table().viewport()->repaint();
                     }));
    printPercentiles("  of which folding again and showing, the settings aside",
                     timeEach(40, [&](int) {
                         table.fold();
                         table.table().viewport()->repaint();
                     }));
    ScatterView &scatter = drive.scatterView();
    drive.pages().setCurrentIndex(2);
    printPercentiles("Scatter: redraw after the colour reading changes", timeEach(40, [&](int i) {
                         scatter.setAxes(1, 3, i % 2 == 0 ? 12 : 9);
                         scatter.plot().repaint();
                     }));
}

double wcOnceMs(const QString &log)
{
    QElapsedTimer time;
    time.start();
    QProcess wc;
    wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), log});
    wc.waitForFinished(-1);
    return double(time.nsecsElapsed()) / 1e6;
}

// Writes three channels of records values beside log, as an import keeps a logger's: a manifold
// pressure, a lambda target and a knock count, each of its own type.
void writeChannelsBeside(const QString &log, qint64 records)
{
    using namespace Veltrane;
    QFile bytes(log);
    if (!bytes.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(log));
    }
    ContentHash hash;
    quint64 logBytes = 0;
    while (!bytes.atEnd()) {
        const QByteArray piece = bytes.read(1 << 20);
        hash.feed(piece.constData(), piece.size());
        logBytes += quint64(piece.size());
    }
    QFile file(ChannelsFile::pathBeside(log));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write beside %s", qPrintable(log));
    }
    using Type = ChannelsFormat::ValueType;
    ChannelsWriter writer({{QStringLiteral("MAP"), QStringLiteral("kPa"), Type::U16, 1, 0.1, 0, 0},
                           {QStringLiteral("Lambda Target"), QString(), Type::F32, 3, 1, 0, 0},
                           {QStringLiteral("Knock"), QString(), Type::U8, 0, 1, 0, 0}},
                          std::vector<QString>(13), [&file](QByteArrayView written) {
                              return file.write(written.data(), written.size()) == written.size();
                          });
    for (qint64 k = 0; k < records; ++k) {
        writer.set(0, quint64(300 + (k * 7919) % 2200));
        writer.set(1, std::bit_cast<quint32>(float(0.8 + double(k % 40) / 100.0)));
        writer.set(2, quint64(k % 5));
        if (!writer.endRecord()) {
            qFatal("cannot write beside %s", qPrintable(log));
        }
    }
    if (!writer.finish(logBytes, hash.value())) {
        qFatal("cannot write beside %s", qPrintable(log));
    }
}

// The three channels of writeChannelsBeside written beside log, the log in the page cache, and
// the log's channels as they are then read.
Veltrane::LogChannels threeChannelsBeside(const QString &log, qint64 records)
{
    writeChannelsBeside(log, records);
    wcLinesMs(log);
    Veltrane::LogChannels channels = Veltrane::LogChannels::of(log);
    if (channels.loggerCount() != 3) {
        qFatal("the channels beside %s are not taken: %s", qPrintable(log),
               qPrintable(channels.note()));
    }
    return channels;
}

// The channels another logger wrote, kept beside the log: an import of a binary log of 300
// channels keeping every one; one channel over 1,000,000 records summarised from its column; and
// --table over three logger channels, with its peak memory a record. Each round of a read of the
// whole log is paired with wc -l on it, and the median of the pairs' ratios given.
void channelsSpeed(int rounds)
{
    using namespace Veltrane;
    QTemporaryDir folder;
    {
        const QString source = folder.filePath(QStringLiteral("wide.mlg"));
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(SampleLogs::mlg(100000, 2, 20261114, 300 - 8)) < 0) {
            qFatal("cannot write %s", qPrintable(source));
        }
        file.close();
        wcLinesMs(source); // into the page cache
        const QString target = folder.filePath(QStringLiteral("wide.log"));
        std::vector<double> rates;
        for (int round = 0; round < rounds; ++round) {
            QFile::remove(target);
            QFile::remove(ChannelsFile::pathBeside(target));
            QFile::remove(target + QStringLiteral(".marks"));
            QElapsedTimer time;
            time.start();
            auto plan = LogImport::inspect(source);
            if (!plan) {
                qFatal("cannot import: %s", qPrintable(plan.error()));
            }
            if (const auto written = LogImport::write(*plan, target); !written) {
                qFatal("import failed: %s", qPrintable(written.error()));
            }
            rates.push_back(double(QFileInfo(source).size()) / 1e6 /
                            (double(time.nsecsElapsed()) / 1e9));
        }
        std::printf("%-58s %9.0f MB/s of input (%.1f MB, median of %d)\n",
                    "import of 100,000 records of 300 channels, all kept", median(rates),
                    double(QFileInfo(source).size()) / 1e6, rounds);
    }
    constexpr qint64 Records = 1000000;
    const QString log = longLog(folder, int(Records));
    const LogChannels channels = threeChannelsBeside(log, Records);
    std::vector<double> summaryRatios;
    double summaryMs = 0;
    for (int round = 0; round < rounds; ++round) {
        const double wc = wcOnceMs(log);
        QElapsedTimer time;
        time.start();
        const Result<ChannelSummary> summary = ChannelSummary::of(*channels.file(), 0);
        summaryMs = double(time.nsecsElapsed()) / 1e6;
        if (!summary || summary->recordCount() != Records) {
            qFatal("no summary of the channel");
        }
        summaryRatios.push_back(summaryMs / wc);
    }
    std::printf("%-58s %9.1f ms (%.2f times wc -l, median of %d pairs)\n",
                "a logger channel over 1,000,000 records summarised", summaryMs,
                median(summaryRatios), rounds);

    // The fold alone, in this process: what the Table and --table do over logger channels.
    FoldPlan plan;
    plan.x = LogChannels::FirstLoggerChannel;
    plan.y = LogChannels::FirstLoggerChannel + 1;
    plan.z = LogChannels::FirstLoggerChannel + 2;
    plan.xEdges = *CellEdges::read(QStringLiteral("0:250:10"));
    plan.yEdges = *CellEdges::read(QStringLiteral("0.8:1.2:0.05"));
    std::vector<double> foldRatios;
    double foldMs = 0;
    for (int round = 0; round < rounds; ++round) {
        const double wc = wcOnceMs(log);
        QElapsedTimer time;
        time.start();
        const Result<ReadingFold> fold = foldRecords(
            ScanStart{log, 1, std::numeric_limits<qint64>::max(), {}, EveryReading}, plan,
            [](int) { return true; }, channels);
        foldMs = double(time.nsecsElapsed()) / 1e6;
        if (!fold || fold->recordsInCells() == 0) {
            qFatal("no fold of the channels");
        }
        foldRatios.push_back(foldMs / wc);
    }
    std::printf("%-58s %9.1f ms (%.2f times wc -l, median of %d pairs)\n",
                "the Table's fold of three logger channels, 1,000,000 records", foldMs,
                median(foldRatios), rounds);

    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player");
    const QString report = folder.filePath(QStringLiteral("time.txt"));
    const auto table = [&](const QString &of) {
        return runMeasured({program, QStringLiteral("--table"),
                            folder.filePath(QStringLiteral("table.csv")), QStringLiteral("--x"),
                            QStringLiteral("[MAP]"), QStringLiteral("--y"),
                            QStringLiteral("[Lambda Target]"), QStringLiteral("--z"),
                            QStringLiteral("[Knock]"), of},
                           {}, report);
    };
    // The same program over a log of a thousand records: what it holds whatever the log's length.
    const QString small = folder.filePath(QStringLiteral("small.log"));
    {
        QFile file(small);
        if (!file.open(QIODevice::WriteOnly) || file.write(SampleLogs::drive(1000)) < 0) {
            qFatal("cannot write %s", qPrintable(small));
        }
    }
    writeChannelsBeside(small, 1000);
    std::vector<Run> smallRuns;
    std::vector<Run> runs;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        smallRuns.push_back(table(small));
        const double wc = wcOnceMs(log);
        runs.push_back(table(log));
        ratios.push_back(runs.back().seconds * 1000 / wc);
    }
    const double megabytes = medianRun(runs, &Run::megabytes);
    const double base = medianRun(smallRuns, &Run::megabytes);
    std::printf("%-58s %9.2f s (%.2f times wc -l, median of %d pairs)\n",
                "--table over three logger channels, 1,000,000 records",
                medianRun(runs, &Run::seconds), median(ratios), rounds);
    std::printf("%-58s %9.1f MB peak, %.1f MB over 1,000 records: %.1f bytes a record\n",
                "  its memory", megabytes, base,
                (megabytes - base) * 1024 * 1024 / double(Records));
}

// Channels of the user's own over 1,000,000 records: a formula of three logger channels computed
// from their columns, each round paired with wc -l on the log; and the Table's fold with Z such a
// formula, each round paired with the same fold with Z a logger channel. Each round computes the
// formula afresh, as a new log or a new formula does.
void formulasSpeed(int rounds)
{
    using namespace Veltrane;
    QTemporaryDir folder;
    constexpr qint64 Records = 1000000;
    const QString log = longLog(folder, int(Records));
    const LogChannels channels = threeChannelsBeside(log, Records);
    const auto offered = [&](const QString &formula) {
        OfferedFormulas made =
            withFormulas(channels, log, {{QStringLiteral("Mine"), QString(), formula}});
        if (!made.notes.isEmpty()) {
            qFatal("%s", qPrintable(made.notes.join(u'\n')));
        }
        return made.channels;
    };
    const QString ofThree = QStringLiteral("[MAP] * [Lambda Target] + [Knock]");
    std::vector<double> ratios;
    double computeMs = 0;
    for (int round = 0; round < rounds; ++round) {
        const double wc = wcOnceMs(log);
        const LogChannels mine = offered(ofThree);
        QElapsedTimer time;
        time.start();
        // A block at a time, as the strips' summary and the fold read a channel.
        std::vector<double> values;
        double sum = 0;
        for (qint64 first = 0; first < Records; first += ChannelsFormat::BlockRecords) {
            if (!mine.columns()->read(3, first, ChannelsFormat::BlockRecords, values)) {
                qFatal("the formula was not computed");
            }
            sum += values.front();
        }
        computeMs = double(time.nsecsElapsed()) / 1e6;
        if (std::isnan(sum)) {
            qFatal("the formula gave no number");
        }
        ratios.push_back(computeMs / wc);
    }
    std::printf("%-58s %9.1f ms (%.2f times wc -l, median of %d pairs)\n",
                "a formula of three channels over 1,000,000 records", computeMs, median(ratios),
                rounds);

    FoldPlan plan;
    plan.x = LogChannels::FirstLoggerChannel;
    plan.y = LogChannels::FirstLoggerChannel + 1;
    plan.xEdges = *CellEdges::read(QStringLiteral("0:250:10"));
    plan.yEdges = *CellEdges::read(QStringLiteral("0.8:1.2:0.05"));
    const auto foldMs = [&](const LogChannels &of, int z) {
        FoldPlan folded = plan;
        folded.z = z;
        QElapsedTimer time;
        time.start();
        const Result<ReadingFold> fold = foldRecords(
            ScanStart{log, 1, std::numeric_limits<qint64>::max(), {}, EveryReading}, folded,
            [](int) { return true; }, of);
        if (!fold || fold->recordsInCells() == 0) {
            qFatal("no fold of the channels");
        }
        return double(time.nsecsElapsed()) / 1e6;
    };
    std::vector<double> tableRatios;
    double loggerMs = 0;
    double formulaMs = 0;
    for (int round = 0; round < rounds; ++round) {
        loggerMs = foldMs(channels, LogChannels::FirstLoggerChannel + 2);
        formulaMs = foldMs(offered(QStringLiteral("[Knock] * 2 + [MAP] / 100")),
                           LogChannels::FirstLoggerChannel + 3);
        tableRatios.push_back(formulaMs / loggerMs);
    }
    std::printf("%-58s %9.1f ms (%.2f times Z a logger channel's %.1f ms, median of %d pairs)\n",
                "the Table's fold with Z a formula, 1,000,000 records", formulaMs,
                median(tableRatios), loggerMs, rounds);
}

// A 10,000,000-record log opened in the window: while the worker indexes it, a 10 ms timer on
// the GUI thread measures how late it comes, and every fifth tick a Read next is timed.
void tenMillion()
{
    constexpr qint64 Records = 10000000;
    QTemporaryDir folder;
    const QString log = longLog(folder, int(Records), 100);
    Bench bench;
    Veltrane::LogPlayer &player = bench.window.player();
    std::vector<qint64> steps;
    const std::size_t entries = std::size_t((Records + Veltrane::RecordIndex::RecordsPerEntry - 1) /
                                            Veltrane::RecordIndex::RecordsPerEntry);
    bool indexed = false;
    TickLateness ticks([&] {
        if (ticks.lateness().size() % 5 == 0) {
            QElapsedTimer step;
            step.start();
            player.readNext();
            steps.push_back(step.nsecsElapsed());
        }
        indexed = Veltrane::LogPlayerTestAccess::recordIndex(player).entryCount() >= entries;
    });
    QElapsedTimer indexing;
    indexing.start();
    bench.load(log);
    ticks.start();
    while (!indexed && indexing.elapsed() < 300000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ticks.stop();
    std::printf("%-58s %9.1f ms\n", "indexing 10,000,000 records with the window open",
                double(indexing.nsecsElapsed()) / 1e6);
    printPercentiles("  lateness of a 10 ms GUI timer meanwhile", ticks.lateness());
    printPercentiles("  Read next meanwhile", steps);
    std::printf("%-58s %9.1f MB\n", "resident memory after indexing 10,000,000 records",
                residentMegabytes());
    std::printf("%-58s %9.2f bytes\n", "index held a record, offsets and logged times",
                indexBytesPerRecord(player, Records));
}

// Each of Play's paces for a while in real time: the interval between the records shown,
// against the nominal one; then the sample played at x8 with its own timing, against the span its
// logged times give, divided by 8.
void paces(const QString &drive, int seconds)
{
    Bench bench;
    bench.window.show();
    (void)QTest::qWaitForWindowExposed(&bench.window);
    bench.load(drive);
    Veltrane::LogPlayer &player = bench.window.player();
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> shownAt;
    QObject::connect(&player, &Veltrane::LogPlayer::captionChanged, &player, [&](int index) {
        if (index == Veltrane::LogRecord::LastValueLabel) {
            shownAt.push_back(clock.nsecsElapsed());
        }
    });
    for (int pace = 0; pace < int(Veltrane::PlayPace::Factors.size()); ++pace) {
        player.reload();
        player.setPace(pace);
        shownAt.clear();
        player.play();
        QTest::qWait(seconds * 1000);
        player.pause();
        const Veltrane::PlayPace::Factor factor = Veltrane::PlayPace::Factors[std::size_t(pace)];
        const double nominalMs =
            double(Veltrane::PlayPace::FixedIntervalMs) * factor.denominator / factor.numerator;
        const double measuredMs = shownAt.size() > 1 ? double(shownAt.back() - shownAt.front()) /
                                                           1e6 / double(shownAt.size() - 1)
                                                     : 0.0;
        const QByteArray what = QStringLiteral("Play at %1 over %2 s: ms a record")
                                    .arg(player.pace().factorText())
                                    .arg(seconds)
                                    .toUtf8();
        std::printf("%-58s %9.2f ms (nominal %.3f, %+.2f %%)\n", what.constData(), measuredMs,
                    nominalMs, (measuredMs / nominalMs - 1.0) * 100.0);
    }
    player.setPace(Veltrane::PlayPace::Factors.size() - 1);
    player.setLoggedTiming(true);
    player.reload();
    const Veltrane::LogTimeline *const timeline = player.shownLog().timeline();
    const double spanMs = timeline != nullptr ? double(timeline->lengthMs()) / 8.0 : 0.0;
    const int messagesBefore = bench.messages.count;
    QElapsedTimer played;
    played.start();
    player.play();
    while (bench.messages.count == messagesBefore) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double playedMs = double(played.nsecsElapsed()) / 1e6;
    std::printf("%-58s %9.1f s (span / 8 %.1f s, %+.2f %%)\n",
                "the sample at x8 with its own timing, to its end", playedMs / 1000.0,
                spanMs / 1000.0, (playedMs / spanMs - 1.0) * 100.0);
}

// The CPU time this process has used so far, in nanoseconds.
qint64 processCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The sample drive's records one at a time, each with its line ends: what a logger appends.
std::function<QByteArray(int)> sampleRecords()
{
    const QList<QByteArray> lines = Veltrane::SampleLogs::drive(3000).split('\n');
    return [lines](int index) {
        QByteArray record;
        for (int line = index * LineCount; line < (index + 1) * LineCount; ++line) {
            record += lines.at(line) + '\n';
        }
        return record;
    };
}

// A log followed while this process writes a record to it every 300 ms: from the moment its
// fourteenth line is written to the moment the record is shown, with the system's notification
// and with the looks every 225 ms alone; then the CPU the process uses while it follows a log
// nobody writes.
void follow(int seconds)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("followed.log"));
    QFile writer(log);
    if (!writer.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(log));
    }
    // The sample's lines, with their line ends, a record's worth at a time.
    const auto recordAt = sampleRecords();
    writer.write(recordAt(0) + recordAt(1));
    writer.flush();

    for (const bool notified : {true, false}) {
        Bench bench;
        Veltrane::FileLogWatch watch;
        watch.setNotified(notified);
        Veltrane::LogPlayer &player = bench.window.player();
        player.setLogWatch(&watch);
        player.setFollowing(true);
        // At x8 Play is at the end, waiting, nearly whenever a record comes.
        player.setPace(int(Veltrane::PlayPace::Factors.size()) - 1);
        bench.load(log);
        player.play();
        QElapsedTimer clock;
        clock.start();
        qint64 writtenAt = 0;
        std::vector<qint64> latency;
        QObject::connect(&player, &Veltrane::LogPlayer::captionChanged, &player, [&](int index) {
            if (index == Veltrane::LogRecord::LastValueLabel && writtenAt != 0) {
                latency.push_back(clock.nsecsElapsed() - writtenAt);
                writtenAt = 0;
            }
        });
        QTimer write;
        int next = 2;
        QObject::connect(&write, &QTimer::timeout, &write, [&] {
            // Timed only when the player waits for it: one written while Play's interval runs
            // is shown at the pace, by design.
            const bool waiting = player.waitingAtEnd();
            writer.write(recordAt(next++));
            writer.flush();
            writtenAt = waiting ? clock.nsecsElapsed() : 0;
        });
        write.start(300);
        QTest::qWait(seconds * 1000);
        write.stop();
        printPercentiles(notified ? "following: a record written to it shown, notified"
                                  : "following: a record written to it shown, looks alone",
                         latency);
        player.setLogWatch(nullptr);
    }

    Bench bench;
    Veltrane::LogPlayer &player = bench.window.player();
    player.setFollowing(true);
    bench.load(log);
    player.jumpToLastRecord();
    const qint64 cpuBefore = processCpuNanoseconds();
    QElapsedTimer idle;
    idle.start();
    // An event loop of its own: QTest::qWait wakes every 10 ms, which would be counted here.
    QEventLoop waiting;
    QTimer::singleShot(seconds * 1000, &waiting, &QEventLoop::quit);
    waiting.exec();
    const double share =
        double(processCpuNanoseconds() - cpuBefore) / double(idle.nsecsElapsed()) * 100.0;
    std::printf("%-58s %9.3f %% of a core over %d s\n", "following a log nobody writes", share,
                seconds);
}

// A long log a logger grows by a record every 225 ms, followed at its end (End) as the records
// come, with the window's GUI timer watched for lateness; then Go to its middle right after one
// more record, which finds the log grown since it was indexed.
void followBig(int records, int seconds)
{
    QTemporaryDir folder;
    const QString log = longLog(folder, records, std::max(1, records / 100000));
    Bench bench;
    Veltrane::LogPlayer &player = bench.window.player();
    Veltrane::FileLogWatch watch;
    player.setLogWatch(&watch);
    player.setFollowing(true);
    bench.load(log);
    const std::size_t entries = std::size_t((records + Veltrane::RecordIndex::RecordsPerEntry - 1) /
                                            Veltrane::RecordIndex::RecordsPerEntry);
    QElapsedTimer indexing;
    indexing.start();
    while (Veltrane::LogPlayerTestAccess::recordIndex(player).entryCount() < entries &&
           indexing.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    player.jumpToLastRecord();

    QFile writer(log);
    if (!writer.open(QIODevice::Append)) {
        qFatal("cannot append to %s", qPrintable(log));
    }
    const auto recordAt = sampleRecords();
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> writtenAt;
    std::vector<qint64> latency;
    qint64 shown = 0;
    QObject::connect(&player, &Veltrane::LogPlayer::captionChanged, &player, [&](int index) {
        if (index != Veltrane::LogRecord::LastValueLabel) {
            return;
        }
        const qint64 record = player.shownRecord() - records; // appended ones from 1
        if (record >= 1 && record <= qint64(writtenAt.size()) && record > shown) {
            latency.push_back(clock.nsecsElapsed() - writtenAt[std::size_t(record - 1)]);
            shown = record;
        }
    });
    TickLateness ticks;
    QTimer write;
    int next = 0;
    QObject::connect(&write, &QTimer::timeout, &write, [&] {
        writer.write(recordAt(next++ % 2900));
        writer.flush();
        writtenAt.push_back(clock.nsecsElapsed());
    });
    const qint64 cpuBefore = processCpuNanoseconds();
    ticks.start();
    write.start(225);
    QEventLoop following;
    QTimer::singleShot(seconds * 1000, &following, &QEventLoop::quit);
    following.exec();
    write.stop();
    ticks.stop();
    const double cpu = double(processCpuNanoseconds() - cpuBefore) /
                       double(std::max<qint64>(1, clock.nsecsElapsed())) * 100.0;
    std::printf("following a %d-record log grown every 225 ms for %d s\n", records, seconds);
    printPercentiles("  from a record written to it shown", latency);
    std::printf("%-58s %9zu of %zu\n", "  records shown as they came", latency.size(),
                writtenAt.size());
    printPercentiles("  lateness of a 10 ms GUI timer meanwhile", ticks.lateness());
    std::printf("%-58s %9.1f %% of a core\n", "  CPU used meanwhile", cpu);

    writer.write(recordAt(next++ % 2900));
    writer.flush();
    player.pause();
    QElapsedTimer jump;
    jump.start();
    player.jumpTo(records / 2);
    std::printf("%-58s %9.1f ms\n", "  Go to the middle right after one more record",
                double(jump.nsecsElapsed()) / 1e6);
    player.setLogWatch(nullptr);
}

void opening(const QString &drive, int rounds)
{
    Bench bench;
    printPercentiles("opening the 3,000-record sample to its first record",
                     timeEach(rounds, [&](int) { bench.load(drive); }));
}

void snapshot(int rounds)
{
    QTemporaryDir folder;
    Bench bench;
    bench.window.show();
    (void)QTest::qWaitForWindowExposed(&bench.window);
    bench.dialogs.path = folder.filePath(QStringLiteral("window.bmp"));
    printPercentiles("snapshot from the click to the BMP file written",
                     timeEach(rounds, [&](int) { bench.window.snapshot(); }));
}

void timerRate(const QString &drive, bool reverse, int seconds, int fromRecord = 3000,
               const char *what = nullptr)
{
    Bench bench;
    bench.window.show();
    (void)QTest::qWaitForWindowExposed(&bench.window);
    bench.load(drive);
    Veltrane::LogPlayer &player = bench.window.player();
    if (reverse) {
        for (int i = 1; i < fromRecord; ++i) {
            player.readNext();
        }
    }
    int records = 0;
    QObject::connect(&player, &Veltrane::LogPlayer::captionChanged, &player, [&](int index) {
        records += index == Veltrane::LogRecord::LastValueLabel ? 1 : 0;
    });
    reverse ? player.fastReverse() : player.fastForward();
    QElapsedTimer elapsed;
    elapsed.start();
    QTest::qWait(seconds * 1000);
    player.pause();
    const double rate = records * 1000.0 / static_cast<double>(elapsed.elapsed());
    if (what == nullptr) {
        what = reverse ? "Fast Reverse sustained" : "Fast Forward sustained";
    }
    std::printf("%-58s %9.1f records a second over %d s\n", what, rate, seconds);
}

void peakMemory(const QString &drive, int records, const char *what)
{
    Bench bench;
    bench.window.show();
    bench.load(drive);
    for (int i = 1; i < records; ++i) {
        bench.window.player().onPlayLogTimerTick();
    }
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-58s %9.1f MB\n", what, static_cast<double>(usage.ru_maxrss) / 1024.0);
#endif
}

} // namespace

// The fuel correction: over a long log, paired round by round with the Table's fold of the same
// records (RPM by MAF, A/F); then, following a log being written, from a record added to the
// correction holding it and its table redrawn.
void fuelCorrection(int records, int rounds)
{
    using namespace Veltrane;
    QTemporaryDir folder;
    const QString log = longLog(folder, records, std::max(1, records / 1000000));
    wcLinesMs(log); // into the page cache
    const QString table =
        QStringLiteral("\t500\t1000\t1500\t2000\t2500\t3000\t3500\t4000\t5000\t6000\n"
                       "5\t60\t61\t62\t63\t64\t65\t66\t67\t68\t69\n"
                       "4\t55\t56\t57\t58\t59\t60\t61\t62\t63\t64\n"
                       "3\t50\t51\t52\t53\t54\t55\t56\t57\t58\t59\n"
                       "2\t45\t46\t47\t48\t49\t50\t51\t52\t53\t54\n"
                       "1\t40\t41\t42\t43\t44\t45\t46\t47\t48\t49\n");
    const Result<FuelTableLayout> layout = FuelTableLayout::of(*PastedTable::read(table));
    const ScanStart whole{log, 1, std::numeric_limits<qint64>::max(), std::nullopt, EveryReading};
    FoldPlan plan;
    plan.xEdges = *CellEdges::read(QStringLiteral("500:6000:500"));
    plan.yEdges = *CellEdges::read(QStringLiteral("1:5:1"));
    std::vector<double> ratios;
    std::vector<double> corrections;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer time;
        time.start();
        const Result<ReadingFold> fold = foldRecords(whole, plan, [](int) { return true; }, {});
        const double foldMs = double(time.nsecsElapsed()) / 1e6;
        time.restart();
        Result<CorrectionSetup> setup =
            setupOf(layout->x(), layout->y(), {}, QStringLiteral("RPM"), QStringLiteral("MAF"),
                    QStringLiteral("A/F"), CorrectionPreset::of({}));
        CorrectionReader reader(std::move(*setup), {});
        if (!fold || !reader.read(whole, {})) {
            qFatal("cannot read %s", qPrintable(log));
        }
        const TableCorrection correction =
            correctTable(*layout, reader.fold(), {}, FuelTableKind::Proportional);
        corrections.push_back(double(time.nsecsElapsed()) / 1e6);
        ratios.push_back(corrections.back() / foldMs);
    }
    std::printf("%-58s %9.1f ms (%.2f times the Table's fold, median of %d pairs)\n",
                "the correction over the whole log", median(corrections), median(ratios), rounds);

    // Following: the Fuel page of the Drive window on a log the player follows.
    Bench bench;
    LogPlayer &player = bench.window.player();
    FileLogWatch watch;
    player.setLogWatch(&watch);
    player.setFollowing(true);
    DriveWindow &drive = bench.driveWindowOn(log);
    const std::size_t entries =
        std::size_t((records + RecordIndex::RecordsPerEntry - 1) / RecordIndex::RecordsPerEntry);
    QElapsedTimer indexing;
    indexing.start();
    while (LogPlayerTestAccess::recordIndex(player).entryCount() < entries &&
           indexing.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    player.jumpToLastRecord();
    FuelView &fuel = drive.fuelView();
    drive.pages().setCurrentWidget(&fuel);
    fuel.setTableText(table);
    fuel.findChild<QComboBox *>(QStringLiteral("fuelY"))->setCurrentIndex(3);
    fuel.correct();
    fuel.finishReading();
    QFile writer(log);
    if (!writer.open(QIODevice::Append)) {
        qFatal("cannot append to %s", qPrintable(log));
    }
    const auto recordAt = sampleRecords();
    std::vector<qint64> added;
    for (int k = 0; k < 40; ++k) {
        writer.write(recordAt(k % 2900));
        writer.flush();
        QElapsedTimer waiting;
        waiting.start();
        while (player.shownRecord() < qint64(records) + k + 1 && waiting.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        QElapsedTimer time;
        time.start();
        fuel.extend();
        fuel.finishReading();
        added.push_back(time.nsecsElapsed());
    }
    printPercentiles("following: a record added to the correction, its table redrawn", added);
}

// A summary of records runs of random ranges, as a 10,000,000-record drive's would hold.
Veltrane::DriveSummary randomSummary(qint64 records, unsigned seed)
{
    using namespace Veltrane;
    DriveSummary summary;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0, 8000);
    for (qint64 run = 0; run < records / DriveSummary::RunRecords; ++run) {
        RunRanges ranges;
        for (ValueRange &range : ranges) {
            const float a = value(random);
            const float b = value(random);
            range.low = std::min(a, b);
            range.high = std::max(a, b);
        }
        summary.appendRun(ranges);
    }
    return summary;
}

// The same of readings that move as a drive's do: each a walk from run to run, a run's range a
// little either side of where it stands, so that a pixel column of the whole drive spans what
// the reading did in its minute or two rather than all it ever does.
Veltrane::DriveSummary walkingSummary(qint64 records, unsigned seed)
{
    using namespace Veltrane;
    DriveSummary summary;
    std::mt19937 random(seed);
    std::normal_distribution<float> step(0, 20);
    std::uniform_real_distribution<float> spread(0, 30);
    std::array<float, LogRecord::ReadingCount> at{};
    at.fill(4000);
    for (qint64 run = 0; run < records / DriveSummary::RunRecords; ++run) {
        RunRanges ranges;
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            at[r] = std::clamp(at[r] + step(random), 0.0f, 8000.0f);
            ranges[r].low = at[r] - spread(random);
            ranges[r].high = at[r] + spread(random);
        }
        summary.appendRun(ranges);
    }
    return summary;
}

void compareDrives(int rounds)
{
    using namespace Veltrane;
    // Redraws at 1600 x 900 of four strips over every record, the reference drawn under them,
    // each round paired with a redraw of the drive alone.
    const QSize size(1600, 900);
    const ChartChoice choice{{1, 2, 9, 12}, TimeAxis::IntoDrive};
    QImage image(size, QImage::Format_RGB32);
    const auto redrawMs = [&](const ChartSources &sources) {
        QElapsedTimer time;
        time.start();
        for (int i = 0; i < 10; ++i) {
            const ChartPicture picture =
                chartPicture(sources, choice, {1, 10000001}, size, 5000500);
            QPainter painter(&image);
            paintChart(painter, size, picture);
        }
        return double(time.nsecsElapsed()) / 1e7;
    };
    for (const auto &[what, made] :
         {std::pair("redraw, 4 strips 1600x900, two drives of 10,000,000", &walkingSummary),
          std::pair("  the same, random ranges (each column the strip's height)",
                    &randomSummary)}) {
        const DriveSummary drive = made(10000000, 7);
        const DriveSummary other = made(10000000, 11);
        ReferenceSources reference{&other, nullptr, nullptr, nullptr, {}, {}};
        ChartSources both{&drive, nullptr, nullptr};
        both.reference = &reference;
        std::vector<double> alone;
        std::vector<double> compared;
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            alone.push_back(redrawMs({&drive, nullptr, nullptr}));
            compared.push_back(redrawMs(both));
            ratios.push_back(compared.back() / alone.back());
        }
        std::printf("%-58s %9.2f ms (alone %.2f ms: %.2f times, median of %d pairs)\n", what,
                    median(compared), median(alone), median(ratios), rounds);
        std::fflush(stdout);
    }

    // --table of two drives against the two tables one after the other, whole processes.
    QTemporaryDir folder;
    const QString before = longLog(folder, 1000000, 1);
    const QString after = folder.filePath(QStringLiteral("after.log"));
    if (!QFile::copy(before, after)) {
        qFatal("cannot copy %s", qPrintable(before));
    }
    wcLinesMs(before);
    wcLinesMs(after);
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player");
    const QString report = folder.filePath(QStringLiteral("time.txt"));
    const auto table = [&](const QStringList &arguments) {
        return runMeasured(QStringList{program, QStringLiteral("--table"),
                                       folder.filePath(QStringLiteral("table.csv")),
                                       QStringLiteral("--x"), QStringLiteral("RPM"),
                                       QStringLiteral("--y"), QStringLiteral("MAF"),
                                       QStringLiteral("--z"), QStringLiteral("A/F")} +
                               arguments,
                           {}, report)
            .seconds;
    };
    std::vector<double> twoTables;
    std::vector<double> difference;
    std::vector<double> tableRatios;
    for (int round = 0; round < rounds; ++round) {
        twoTables.push_back(table({before}) + table({after}));
        difference.push_back(table({QStringLiteral("--compare"), after, before}));
        tableRatios.push_back(difference.back() / twoTables.back());
    }
    std::printf("%-58s %9.1f ms (two tables %.1f ms: %.2f times, median of %d pairs)\n",
                "--table --compare of two drives of 1,000,000 records", median(difference) * 1000,
                median(twoTables) * 1000, median(tableRatios), rounds);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Veltrane::installFontSubstitutions();
    const QStringList arguments = QApplication::arguments();
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("depth")) {
        withoutIndex(100000, 50);
        depth(1000000, {3000, 100000, 1000000}, 200);
        QTemporaryDir folder;
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            timerRate(longLog(folder, 100000), true, 10, 100000,
                      "Fast Reverse from the end of 100,000 records");
        }
        return 0;
    }
    if (mode == QLatin1String("jumps")) {
        jumps();
        return 0;
    }
    if (mode == QLatin1String("export")) {
        exportSpeed(std::max(1, arguments.value(2).toInt()));
        return 0;
    }
    if (mode == QLatin1String("channels")) {
        channelsSpeed(5);
        return 0;
    }
    if (mode == QLatin1String("formulas")) {
        formulasSpeed(std::max(1, arguments.value(2).toInt()));
        return 0;
    }
    if (mode == QLatin1String("import")) {
        importSpeed(std::max(1, arguments.value(2).toInt()));
        return 0;
    }
    if (mode == QLatin1String("snapshot")) {
        snapshotAgainstKst(std::max(1, arguments.value(2).toInt()));
        return 0;
    }
    if (mode == QLatin1String("find")) {
        findStatisticsMarks(std::max(1, arguments.value(2).toInt()));
        return 0;
    }
    if (mode == QLatin1String("drive-chart")) {
        driveChart(std::max(1000, arguments.value(2).toInt()),
                   std::max(1, arguments.value(3).toInt()));
        return 0;
    }
    if (mode == QLatin1String("drive-table")) {
        driveTable(std::max(1000, arguments.value(2).toInt()),
                   std::max(1, arguments.value(3).toInt()));
        return 0;
    }
    if (mode == QLatin1String("fuel")) {
        fuelCorrection(std::max(1000, arguments.value(2).toInt()),
                       std::max(1, arguments.value(3).toInt()));
        return 0;
    }
    if (mode == QLatin1String("compare")) {
        compareDrives(std::max(3, arguments.value(2).toInt()));
        return 0;
    }
    if (mode == QLatin1String("ten-million")) {
        tenMillion();
        return 0;
    }
    if (mode == QLatin1String("follow")) {
        follow(std::max(1, arguments.value(2).toInt()));
        return 0;
    }
    if (mode == QLatin1String("follow-big")) {
        followBig(std::max(1000, arguments.value(2).toInt()),
                  std::max(1, arguments.value(3).toInt()));
        return 0;
    }
    if (mode == QLatin1String("paces")) {
        paces(arguments.value(2), std::max(1, arguments.value(3).toInt()));
        return 0;
    }
    if (mode == QLatin1String("growing")) {
        growing(std::max(1, arguments.value(2).toInt()));
        return 0;
    }
    if (mode == QLatin1String("soak")) {
        soak(std::max(1, arguments.value(2).toInt()));
        return 0;
    }
    if (mode == QLatin1String("memory-long")) {
        QTemporaryDir folder;
        peakMemory(longLog(folder, 1000000, 10), 1000000,
                   "peak memory after playing 1,000,000 records");
        return 0;
    }
    const bool known = mode == QLatin1String("all") || mode == QLatin1String("memory") ||
                       mode == QLatin1String("smoke");
    if (arguments.size() != 3 || !known) {
        std::fprintf(
            stderr,
            "usage: veltrane-bench all|memory|smoke DRIVE_LOG, "
            "veltrane-bench depth|memory-long|jumps|ten-million, compare ROUNDS, veltrane-bench "
            "find|export|import|snapshot [ROUNDS], fuel RECORDS ROUNDS, "
            "veltrane-bench paces DRIVE_LOG SECONDS, veltrane-bench follow SECONDS, "
            "veltrane-bench follow-big RECORDS SECONDS, "
            "veltrane-bench drive-chart|drive-table RECORDS ROUNDS, "
            "veltrane-bench growing SECONDS, veltrane-bench soak MINUTES\n");
        return 2;
    }
    const bool smoke = mode == QLatin1String("smoke");
    const QString drive = arguments.at(2);
    if (mode == QLatin1String("memory")) {
        peakMemory(drive, 3000, "peak memory after playing the 3,000-record sample");
        return 0;
    }
    {
        // Start-up as with a log on the command line: from the top of the program to the window
        // on the screen with the log's first record in it.
        Bench bench;
        bench.window.show();
        bench.window.player().openChosenLog(drive);
        (void)QTest::qWaitForWindowExposed(&bench.window);
        const auto shown = std::chrono::steady_clock::now() - kProcessStart;
        std::printf("%-58s %9.1f ms\n", "start-up with a log to its first record shown",
                    std::chrono::duration<double, std::milli>(shown).count());
    }
    if (smoke) {
        depth(3000, {3000}, 3);
    }
    forwardStep(drive, smoke ? 50 : 3000);
    lookBeforeStep(drive, smoke ? 10 : 10000);
    opening(drive, smoke ? 3 : 200);
    stepBack(drive, smoke ? 50 : 3000, smoke ? 3 : 200,
             "step back from the last record of the 3,000-record sample");
    snapshot(smoke ? 2 : 50);
    if (!smoke) {
        QTemporaryDir folder;
        const QString longLog = folder.filePath(QStringLiteral("long.log"));
        QFile file(longLog);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(Veltrane::SampleLogs::drive(100000)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(longLog));
            return 1;
        }
        file.close();
        stepBack(longLog, 100000, 50, "step back from record 100,000 of 100,000");
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            timerRate(drive, false, 10);
            timerRate(drive, true, 10);
        }
    }
    return 0;
}
