// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLine.h"
#include "app/CommandLineChart.h"
#include "app/ProcessSetup.h"
#include "app/StandardErrorMessages.h"
#include "app/StartUpLog.h"
#include "log/formats/ImportSource.h"
#include "support/Fixtures.h"
#include "support/FuelDrive.h"
#include "support/ProgramRun.h"
#include "support/WindowRig.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"
#include "ui/ImportDialog.h"

#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using Veltrane::CommandLineRequest;
using Veltrane::parseCommandLine;

namespace {

// Which action a request is, for the table of command lines below.
enum class Action {
    // Run is also the default of Seen::action. Each value matches one alternative of the request
    // variant that seen() tells apart, except ShowHelp and ShowVersion, which share
    // ShowTextRequest and are told apart only by the text.
    Run,
    ShowHelp,
    ShowVersion,
    // A FailedRequest; its text is the complaint that a row's pattern must match, and it carries
    // no log path and no details.
    Fail,
    Export,
    Snapshot,
    Import,
    Chart,
    Table,
    Stats
};

// What a test reads of a request: its action, its log, its text, and what it asks of the action
// as one line (how Play goes, what an export or a snapshot writes, what an import brings in).
struct Seen {
    // Every return in seen() sets the action, so this default only matters for a Seen built
    // elsewhere.
    Action action = Action::Run;
    QString logPath;
    // Only the help, version and failure cases fill this; for every other action it stays empty,
    // which the rows' "^$" pattern insists on.
    QString text;
    // Built as one comparable string per action; Table leaves it empty, and readsTheCommandLine
    // does not compare it for Table, Fail, help or version.
    QString details;
};

// Tries each alternative with std::get_if in turn. The last, TableRequest, is taken with std::get,
// which throws std::bad_variant_access if the request holds any alternative not tried above.
Seen seen(const CommandLineRequest &request)
{
    using namespace Veltrane;
    if (const auto *run = std::get_if<RunRequest>(&request)) {
        // The pace is the index into the list 1/8, 1/4, 1/2, 1, 2, 4, 8 that the --pace complaint
        // names. So 1/4 gives "pace 1", x8 gives "pace 6", and no --pace gives "pace 3", the plain
        // pace.
        QStringList how{QStringLiteral("pace %1").arg(run->pace)};
        // The flags are appended in a fixed order, whatever order they had on the command line. So
        // "--play --pace 1/4 --logged-timing" reads back as "pace 1, logged timing, play".
        if (run->loggedTiming) {
            how.append(QStringLiteral("logged timing"));
        }
        if (run->play) {
            how.append(QStringLiteral("play"));
        }
        if (run->follow) {
            how.append(QStringLiteral("follow"));
        }
        return {Action::Run, run->logPath, {}, how.join(QStringLiteral(", "))};
    }
    if (const auto *shown = std::get_if<ShowTextRequest>(&request)) {
        // Help and version both arrive as a ShowTextRequest. Any text that does not start with
        // "Usage" is taken for the version.
        const bool version = !shown->text.startsWith(QLatin1String("Usage"));
        return {version ? Action::ShowVersion : Action::ShowHelp, {}, shown->text, {}};
    }
    if (const auto *failed = std::get_if<FailedRequest>(&request)) {
        return {Action::Fail, {}, failed->text, {}};
    }
    // The format word comes first, then the target and the span's ends. A span with no ends leaves
    // two empty fields, which is why the whole-log row expects "log /tmp/short.log" followed by
    // two spaces.
    if (const auto *exported = std::get_if<ExportRequest>(&request)) {
        return {Action::Export,
                exported->logPath,
                {},
                QStringLiteral("%1 %2 %3 %4")
                    .arg(exported->csv ? QStringLiteral("csv") : QStringLiteral("log"),
                         exported->target, exported->span.from, exported->span.to)};
    }
    // trimmed() drops the blanks that an empty place or span leaves at either end. "--snapshot end
    // pic.png" gives "end ... one" with no trailing spaces. "--snapshots" with no place would
    // start with a blank, and the expected row is trimmed the same way before the comparison.
    if (const auto *snapshot = std::get_if<SnapshotRequest>(&request)) {
        return {Action::Snapshot,
                snapshot->logPath,
                {},
                QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(snapshot->at, snapshot->target,
                         snapshot->each ? QStringLiteral("each") : QStringLiteral("one"),
                         snapshot->span.from, snapshot->span.to)
                    .trimmed()};
    }
    // An import has no log path here: source, target and map all go into details. An absent target
    // or map leaves an empty field, so "--import drive.csv" reads as the source followed by two
    // spaces.
    if (const auto *imported = std::get_if<ImportRequest>(&request)) {
        return {Action::Import,
                {},
                {},
                QStringLiteral("%1 %2 %3").arg(imported->source, imported->target, imported->map)};
    }
    // Only the readings chosen are compared, as their numbers joined by spaces. The output file
    // and the size are not part of details.
    if (const auto *chart = std::get_if<ChartRequest>(&request)) {
        QStringList readings;
        for (const int reading : chart->readings) {
            readings.append(QString::number(reading));
        }
        return {Action::Chart, chart->logPath, {}, readings.join(u' ')};
    }
    // Each formula shows as "name (unit) = formula". A channel defined without a unit prints "()",
    // as the Lambda row expects.
    if (const auto *stats = std::get_if<StatsRequest>(&request)) {
        QStringList formulas;
        for (const Veltrane::ChannelFormula &formula : stats->formulas) {
            formulas
                << QStringLiteral("%1 (%2) = %3").arg(formula.name, formula.unit, formula.formula);
        }
        return {Action::Stats,
                stats->logPath,
                {},
                QStringLiteral("%1 %2 %3")
                    .arg(stats->span.from, stats->span.to, formulas.join(QStringLiteral("; ")))};
    }
    // Table is the only alternative left, so it is taken directly and only its log is reported.
    // Its axes, edges and condition are not looked at here.
    const auto &table = std::get<TableRequest>(request);
    return {Action::Table, table.logPath, {}, {}};
}

} // namespace

using Veltrane::LogRecord::DateTimeLabel;
using Veltrane::LogRecord::LineCount;

namespace {

#ifdef Q_OS_UNIX
// What the program writes to standard error while run() runs, with standard error on writeEnd;
// what reached readEnd is read back.
QByteArray standardErrorOf(int writeEnd, int readEnd, const std::function<void()> &run)
{
    // Flushing stdio first sends anything already buffered to the real standard error rather than
    // into the capture.
    std::fflush(stderr);
    // A duplicate of the real standard error is kept so that descriptor 2 can be put back after
    // run().
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(writeEnd, STDERR_FILENO);
    run();
    // Flushing again before restoring pushes run()'s buffered output into the pipe or terminal.
    // Closing writeEnd afterwards leaves a pipe with no writer, so reads return end of file once
    // drained.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(writeEnd);
    QByteArray written;
    char buffer[256];
    // The loop stops when poll waits 200 ms with nothing arriving, when poll reports no POLLIN (as
    // on a hang-up), or when a read returns zero or an error.
    pollfd ready{readEnd, POLLIN, 0};
    while (::poll(&ready, 1, 200) > 0 && (ready.revents & POLLIN) != 0) {
        const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        // Only the count actually read is appended, since a read may fill part of the buffer.
        written.append(buffer, count);
    }
    ::close(readEnd);
    return written;
}
#endif

} // namespace

// Lets Action serve as a column type in QTest data tables, which hold their values in QVariant.
Q_DECLARE_METATYPE(Action)

class TestCommandLine final : public QObject {
    Q_OBJECT
private:
    // One temporary folder for the whole test object, shared by the tests that copy fixtures into
    // it. It is removed when the object is destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // The tests that write into m_dir depend on it, so the run stops here if it could not be
        // made.
        QVERIFY(m_dir.isValid());
        Veltrane::installFontSubstitutions();
    }

    // Rows give the arguments without the program name. readsTheCommandLine parses them against
    // the working folder /home/tuner, so relative names resolve there, as the expected paths show.
    void readsTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("logPath");
        QTest::addColumn<QString>("text"); // a pattern for the help, version or complaint
        // How Play is to go: the pace's index, logged timing, and Play once the log is open.
        QTest::addColumn<QString>("playing");

        // playing defaults to "pace 3", which is what a Run with no pace or play options reports.
        const auto row = [](const char *name, const QStringList &arguments, Action action,
                            const char *logPath, const char *text, const char *playing = "pace 3") {
            QStringList withProgram = arguments;
            // parseCommandLine receives a full argument list, so a program path is put first, as a
            // real launch would have it.
            withProgram.prepend(QStringLiteral("/usr/bin/veltrane-log-player"));
            QTest::newRow(name) << withProgram << action << QString::fromUtf8(logPath)
                                << QString::fromUtf8(text) << QString::fromUtf8(playing);
        };
        row("nothing", {}, Action::Run, "", "^$");
        row("absolute log", {"/logs/drive.log"}, Action::Run, "/logs/drive.log", "^$");
        row("upper-case name", {"/logs/X.LOG"}, Action::Run, "/logs/X.LOG", "^$");
        // Relative names resolve against the working folder, and dot segments collapse.
        // "drives/drive.log" becomes /home/tuner/drives/drive.log, and "../shared/./drive.log"
        // becomes /home/shared/drive.log.
        row("relative log", {"drives/drive.log"}, Action::Run, "/home/tuner/drives/drive.log",
            "^$");
        row("relative with dots", {"../shared/./drive.log"}, Action::Run, "/home/shared/drive.log",
            "^$");
        // In a file URL, %20 is decoded to a space. An empty host and localhost, in either letter
        // case, count as this machine; any other host is refused as not local.
        row("file URL", {"file:///logs/a%20b.log"}, Action::Run, "/logs/a b.log", "^$");
        row("file URL of localhost", {"file://localhost/logs/drive.log"}, Action::Run,
            "/logs/drive.log", "^$");
        row("file URL of LOCALHOST", {"FILE://LOCALHOST/logs/drive.log"}, Action::Run,
            "/logs/drive.log", "^$");
        row("file URL of another host", {"file://tuner-pc/logs/drive.log"}, Action::Fail, "",
            "^veltrane-log-player: 'file://tuner-pc/logs/drive.log' is not a local file[^\n]*$");
        row("empty name", {""}, Action::Fail, "",
            "^veltrane-log-player: no file name given[^\n]*$");
        // After "--", a name beginning with a dash is taken as a file, not an option.
        row("name with a dash after --", {"--", "-odd.log"}, Action::Run, "/home/tuner/-odd.log",
            "^$");
        // Qt's own options pass through with their values. Without that, "offscreen" would count
        // as a second log and fail the one-log rule.
        row("Qt options let through", {"-platform", "offscreen", "--style=fusion", "a.log"},
            Action::Run, "/home/tuner/a.log", "^$");
        // --goto may come before or after the log, with its value as the next argument or after
        // "="; the place itself is only kept here.
        row("--goto a place in a log", {"--goto", "50%", "a.log"}, Action::Run, "/home/tuner/a.log",
            "^$");
        row("--goto= after the log", {"a.log", "--goto=+1:30:00"}, Action::Run, "/home/tuner/a.log",
            "^$");
        row("--goto without a log", {"--goto", "end"}, Action::Fail, "",
            "^veltrane-log-player: --goto needs a log to go in[^\n]*$");
        row("--goto a place it cannot read", {"--goto", "soon", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --goto: \"soon\" is no place in a log[^\n]*$");
        row("--goto without its place", {"a.log", "--goto"}, Action::Fail, "",
            "^veltrane-log-player: option '--goto' needs a value[^\n]*$");
        row("--play --pace 1/4 --logged-timing",
            {"--play", "--pace", "1/4", "--logged-timing", "a.log"}, Action::Run,
            "/home/tuner/a.log", "^$", "pace 1, logged timing, play");
        row("--pace=x8", {"a.log", "--pace=x8"}, Action::Run, "/home/tuner/a.log", "^$", "pace 6");
        row("--follow --play", {"--follow", "--play", "a.log"}, Action::Run, "/home/tuner/a.log",
            "^$", "pace 3, play, follow");
        row("--logged-timing without a log", {"--logged-timing"}, Action::Run, "", "^$",
            "pace 3, logged timing");
        // A pace must be one of the listed factors; a bare "3" is not among them, and the
        // complaint lists the factors accepted.
        row("--pace it cannot read", {"--pace", "3", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --pace: '3' is not one of 1/8, 1/4, 1/2, 1, 2, 4, 8[^\n]*$");
        row("--pace without its factor", {"a.log", "--pace"}, Action::Fail, "",
            "^veltrane-log-player: option '--pace' needs a value[^\n]*$");
        row("--find a condition", {"--find", "RPM > 6000 and TPS < 2", "a.log"}, Action::Run,
            "/home/tuner/a.log", "^$");
        // The readings are matched by name in any letter case, so "rpm,A/F" gives the same numbers
        // as the repeated "RPM,rpm,A/F,RPM" row below, each reading once.
        row("--chart with its readings and size",
            {"--chart", "c.svg", "--readings", "rpm,A/F", "--size", "640x480", "a.log"},
            Action::Chart, "/home/tuner/a.log", "^$", "1 12");
        row("--chart of another kind", {"--chart", "c.bmp", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --chart writes a .png or an .svg file, not 'c.bmp'[^\n]*$");
        row("--readings with a name repeated, each drawn once",
            {"--chart", "c.png", "--readings", "RPM,rpm,A/F,RPM", "a.log"}, Action::Chart,
            "/home/tuner/a.log", "^$", "1 12");
        row("--readings it does not know", {"--chart", "c.png", "--readings", "RPM,Boost", "a.log"},
            Action::Fail, "",
            "^veltrane-log-player: --readings: 'Boost' is not one of Speed, RPM, [^\n]*A/F "
            "[^\n]*$");
        // "20x20" is written in the right form but is refused with the same complaint as a
        // malformed size.
        row("--size too small", {"--chart", "c.png", "--size", "20x20", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --size: '20x20' is not WIDTHxHEIGHT[^\n]*$");
        row("--readings without --chart", {"--readings", "RPM", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --readings and --size go with --chart[^\n]*$");
        // Edges may be given as from:to:step or as a list with spaces. In tablesWithoutADisplay,
        // "0:4:2" gives the cells from 0 to 2 and from 2 to 4.
        row("--table with its edges and condition",
            {"--table", "t.csv", "--x", "rpm", "--y", "MAF", "--z", "A/F", "--x-edges",
             "500:7000:500", "--y-edges", "0 1 2 4", "--where", "Water > 70", "a.log"},
            Action::Table, "/home/tuner/a.log", "^$");
        row("--table without --z", {"--table", "t.csv", "--x", "RPM", "--y", "MAF", "a.log"},
            Action::Fail, "", "^veltrane-log-player: --table needs --x, --y and --z[^\n]*$");
        // Edges are counted from 1 and must rise, so in "9 5" edge 2, which is 5, is refused.
        row("--table edges it cannot read",
            {"--table", "t.csv", "--x", "RPM", "--y", "MAF", "--z", "A/F", "--x-edges", "9 5",
             "a.log"},
            Action::Fail, "",
            "^veltrane-log-player: --x-edges: edge 2 \\(5\\) is not above the one before[^\n]*$");
        row("--where without --table", {"--where", "RPM > 1", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --where goes with --table[^\n]*$");
        // A chart, an export, snapshots, a table and stats are all mutually exclusive, so each
        // pair of them gets the same "one export at a time" complaint.
        row("--chart and an export", {"--chart", "c.png", "--export-csv", "c.csv", "a.log"},
            Action::Fail, "", "^veltrane-log-player: one export at a time[^\n]*$");
        // An unknown reading in a --find condition is caught while parsing. The complaint names
        // the reading and says where in the condition it stands.
        row("--find it cannot read", {"--find", "RMP > 5", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --find: unknown reading 'RMP' at 1[^\n]*$");
        row("--find without a log", {"--find", "RPM > 5"}, Action::Fail, "",
            "^veltrane-log-player: --find needs a log to search[^\n]*$");
        row("--play without a log", {"--play"}, Action::Fail, "",
            "^veltrane-log-player: --play needs a log to play[^\n]*$");
        row("help", {"--help"}, Action::ShowHelp, "", "^Usage: veltrane-log-player ");
        // -h is answered even when the files given would fail on their own, as two logs do in the
        // row below.
        row("short help wins over files", {"-h", "a.log", "b.log"}, Action::ShowHelp, "",
            "^Usage: ");
        // The version text is the program's name and the version string passed to
        // parseCommandLine, ending in one newline.
        row("version", {"--version"}, Action::ShowVersion, "", "^veltrane-log-player 9\\.8\\.7\n$");
        row("two logs", {"a.log", "b.log"}, Action::Fail, "",
            "^veltrane-log-player: one log at a time, but 2 were given [^\n]*$");
        row("unknown option", {"--loop", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: unknown option '--loop' [^\n]*$");
        row("Qt option without its value", {"-platform"}, Action::Fail, "",
            "^veltrane-log-player: option '-platform' needs a value[^\n]*$");
        row("--export-csv a span",
            {"--export-csv", "pull.csv", "--from", "5", "--to", "end", "a.log"}, Action::Export,
            "/home/tuner/a.log", "^$", "csv /home/tuner/pull.csv 5 end");
        // The whole log is exported when neither --from nor --to is given. The "=" form of the
        // option takes an absolute target as it stands.
        row("--export-log, the whole log", {"a.log", "--export-log=/tmp/short.log"}, Action::Export,
            "/home/tuner/a.log", "^$", "log /tmp/short.log  ");
        row("two exports", {"--export-csv", "a.csv", "--export-log", "b.log", "a.log"},
            Action::Fail, "", "^veltrane-log-player: one export at a time[^\n]*$");
        // A repeated option is refused, whether it is an export target, a place given once plainly
        // and once with "=", or a bare flag.
        row("one export twice", {"--export-csv", "a.csv", "--export-csv", "b.csv", "a.log"},
            Action::Fail, "",
            "^veltrane-log-player: --export-csv is given more than once; give it once[^\n]*$");
        row("a place twice", {"--export-csv=a.csv", "--from", "5", "--from=10", "a.log"},
            Action::Fail, "", "^veltrane-log-player: --from is given more than once[^\n]*$");
        row("a flag twice", {"--play", "a.log", "--play"}, Action::Fail, "",
            "^veltrane-log-player: --play is given more than once[^\n]*$");
        row("--export-csv without a log", {"--export-csv", "a.csv"}, Action::Fail, "",
            "^veltrane-log-player: --export-csv needs a log to export[^\n]*$");
        row("--export-log with an empty name", {"--export-log", "", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --export-log needs a file name[^\n]*$");
        row("--to it cannot read", {"--export-csv", "a.csv", "--to", "soon", "a.log"}, Action::Fail,
            "", "^veltrane-log-player: --to: \"soon\" is no place in a log[^\n]*$");
        // --from and --to go with the actions that work on a span; any other use is refused, with
        // those actions listed.
        row("--from without an export", {"--from", "5", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --from and --to go with --export-csv, --export-log, "
            "--snapshots or --stats[^\n]*$");
        row("--snapshot a place into a picture", {"--snapshot", "end", "pic.png", "a.log"},
            Action::Snapshot, "/home/tuner/a.log", "^$", "end /home/tuner/pic.png one");
        // --snapshots takes a folder and an optional span in place of a single place; the rows for
        // it leave the place empty.
        row("--snapshots a span into a folder",
            {"--snapshots", "pictures", "--from", "2", "--to", "+0:01", "a.log"}, Action::Snapshot,
            "/home/tuner/a.log", "^$", " /home/tuner/pictures each 2 +0:01");
        row("--snapshot without its picture", {"--snapshot", "end", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --snapshot needs a place, a picture to write and a log[^\n]*$");
        row("--snapshot a place it cannot read", {"--snapshot", "soon", "p.bmp", "a.log"},
            Action::Fail, "", "^veltrane-log-player: --snapshot: \"soon\" is no place[^\n]*$");
        // --snapshot names its one place itself, so a --from alongside it is refused.
        row("--snapshot with --from", {"--snapshot", "5", "p.bmp", "--from", "2", "a.log"},
            Action::Fail, "", "^veltrane-log-player: --snapshot takes one place[^\n]*$");
        row("--snapshots and --export-csv", {"--snapshots", "p", "--export-csv", "a.csv", "a.log"},
            Action::Fail, "", "^veltrane-log-player: one export at a time[^\n]*$");
        // With no target given, the import's target is left empty here; what name it gets beside
        // the source is settled later.
        row("--import beside the source", {"--import", "drive.csv"}, Action::Import, "", "^$",
            "/home/tuner/drive.csv  ");
        row("--import with a name and a map",
            {"--import", "/logs/drive.mlg", "out.log", "--map", "ecu.map"}, Action::Import, "",
            "^$", "/logs/drive.mlg /home/tuner/out.log /home/tuner/ecu.map");
        row("--import into two logs", {"--import", "a.csv", "b.log", "c.log"}, Action::Fail, "",
            "^veltrane-log-player: --import writes one log, but 2 were given[^\n]*$");
        row("--map without --import", {"--map", "m.map", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: --map goes with --import[^\n]*$");
        // Each --channel defines a channel as NAME (UNIT) = FORMULA; a formula may name logger
        // channels in brackets.
        row("--stats between two places, with two channels of one's own",
            {"--stats", "--from", "100", "--to", "+0:30", "--channel", "Lambda = A/F / 147",
             "--channel", "Boost (kPa) = [MAP] - [Baro]", "a.log"},
            Action::Stats, "/home/tuner/a.log", "^$",
            "100 +0:30 Lambda () = A/F / 147; Boost (kPa) = [MAP] - [Baro]");
        // A channel with nothing to use it is refused; the complaint names --table.
        row("--channel without an action that uses it", {"--channel", "L = A/F / 147", "a.log"},
            Action::Fail, "", "^veltrane-log-player: --channel goes with --table[^\n]*$");
        row("--channel without a formula", {"--stats", "--channel", "Lambda", "a.log"},
            Action::Fail, "",
            "^veltrane-log-player: --channel: a channel is defined as NAME = "
            "FORMULA[^\n]*$");
        row("--stats and --table", {"--stats", "--table", "t.csv", "a.log"}, Action::Fail, "",
            "^veltrane-log-player: one export at a time[^\n]*$");
    }

    void readsTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, logPath);
        QFETCH(QString, text);
        QFETCH(QString, playing);

        // The working folder and version are fixed so that the rows can spell out resolved paths
        // and the version text exactly.
        const Seen request = seen(
            parseCommandLine(arguments, QStringLiteral("/home/tuner"), QStringLiteral("9.8.7")));
        QCOMPARE(request.action, action);
        QCOMPARE(request.logPath, logPath);
        // Run, Export and Import details must match exactly. Snapshot, Chart and Stats are
        // compared after trimming the expected row. The playing column is unused for the other
        // actions.
        if (action == Action::Run || action == Action::Export || action == Action::Import) {
            QCOMPARE(request.details, playing);
        }
        if (action == Action::Snapshot || action == Action::Chart || action == Action::Stats) {
            QCOMPARE(request.details, playing.trimmed());
        }
        // The text column is a regular expression, and "^$" demands an empty text. The text seen
        // is printed when the match fails.
        QVERIFY2(QRegularExpression(text).match(request.text).hasMatch(), qPrintable(request.text));
    }

    // --goto opens the log at the place it names, as Go to would go there.
    void goToOpensTheLogThere()
    {
        const QString path = copyOfFixture("five-records.log", m_dir.filePath("goto.log"));
        const auto request = std::get<Veltrane::RunRequest>(
            parseCommandLine({QStringLiteral("veltrane-log-player"), QStringLiteral("--goto"),
                              QStringLiteral("end"), path},
                             m_dir.path(), QString()));
        // The place is kept as written; it is read only when the player goes there.
        QCOMPARE(request.goTo, QStringLiteral("end"));
        WindowRig rig;
        rig.window.player().openChosenLog(request.logPath);
        // "end" goes to the last record, 5 of the fixture's five.
        rig.window.player().goTo(request.goTo);
        QCOMPARE(rig.window.player().shownRecord(), qint64(5));
        // Each record has 14 lines and the fixture's lines read "L" plus their number, so record
        // 5's date line is line (5 − 1) × 14 + 1 = 57.
        QCOMPARE(rig.window.player().caption(DateTimeLabel), "L57");
        QCOMPARE(rig.messages.take(), QStringList());
        // This log's date lines are not times, so a time of day cannot be found. It gives one
        // message naming the log and leaves the record shown where it was.
        rig.window.player().goTo(QStringLiteral("08:15")); // its times do not read
        const QStringList messages = rig.messages.take();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.constFirst().contains(path), qPrintable(messages.constFirst()));
        QCOMPARE(rig.window.player().shownRecord(), qint64(5));
    }

    // Another logger's log given at start-up goes where --goto says, once it is brought in and
    // open; before, the place was asked of no log and lost.
    void goToTakesAnImportedLogOnceOpen()
    {
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("obd.csv"));
        // Three rows, half a second apart; the last has RPM 3200, which the caption checked at the
        // end should show.
        QVERIFY(writeFile(csv, "Time,RPM\n0.0,3000\n0.5,3100\n1.0,3200\n"));
        const auto request = std::get<Veltrane::RunRequest>(
            parseCommandLine({QStringLiteral("veltrane-log-player"), QStringLiteral("--goto"),
                              QStringLiteral("end"), csv},
                             folder.path(), QString()));
        WindowRig rig;
        rig.show();
        // The rig answers the next file dialog with this name, so the import writes obd.log beside
        // the source.
        rig.dialogs.confirm(folder.filePath(QStringLiteral("obd.log")));
        QSignalSpy ended(&rig.window, &Veltrane::Form11::backgroundWorkEnded);
        // The zero-interval timer fires from whichever event loop runs next, the dialog's own or
        // the wait below. It accepts the Import dialog once it is visible, then stops itself.
        QTimer accept;
        connect(&accept, &QTimer::timeout, &rig.window, [&] {
            auto *dialog = rig.window.findChild<Veltrane::ImportDialog *>();
            if (dialog != nullptr && dialog->isVisible()) {
                accept.stop();
                dialog->accept();
            }
        });
        accept.start(0);
        Veltrane::openStartUpLog(rig.window, request);
        // The background work may have ended already during openStartUpLog, so the wait happens
        // only if the spy has seen nothing yet.
        QVERIFY(!ended.isEmpty() || ended.wait());
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(rig.window.player().LogPath(), folder.filePath(QStringLiteral("obd.log")));
        // The place asked for at start-up is applied after the import and open: "end" is record 3,
        // the last of three rows, showing that row's 3200.
        QCOMPARE(rig.window.player().shownRecord(), qint64(3));
        QCOMPARE(rig.window.player().caption(15), QStringLiteral("3200"));
    }

    // Another logger's log named .log, given on the command line, is brought in through the
    // Import dialog (beside it under a name of its own); a command without a window refuses it
    // with status 1 and names --import.
    void anotherLoggersDotLogIsBroughtIn()
    {
        // Its times are since 1970 in UTC, shown on the machine's clock: one in UTC here.
        const QByteArray zone = qgetenv("TZ");
        // The scope guard puts TZ back and reloads it even when a check below fails, so later
        // tests keep the machine's zone.
        qputenv("TZ", "UTC");
        tzset();
        const auto restore = qScopeGuard([&zone] {
            qputenv("TZ", zone);
            tzset();
        });
        QTemporaryDir folder;
        const QString source = folder.filePath(QStringLiteral("session.log"));
        copyOfFixture("loggers/race-logger.log", source);
        const QByteArray before = readFileBytes(source);
        // Without a window, the export refuses the foreign log with status 1, names --import, and
        // leaves no CSV behind.
        const ProgramRun headless = runProgram(
            QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player"),
            {QStringLiteral("--export-csv"), QStringLiteral("out.csv"),
             QStringLiteral("session.log")},
            folder.path());
        QVERIFY(headless.finished);
        QCOMPARE(headless.exitCode, 1);
        QVERIFY2(headless.standardError.contains(QLatin1String("another logger's log")) &&
                     headless.standardError.contains(QLatin1String("--import")),
                 qPrintable(headless.standardError));
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("out.csv"))));

        // Parsing alone does not look inside the file, so the same log gives an ordinary
        // RunRequest; recognising it happens when it is opened.
        const auto request = std::get<Veltrane::RunRequest>(parseCommandLine(
            {QStringLiteral("veltrane-log-player"), source}, folder.path(), QString()));
        WindowRig rig;
        rig.show();
        const QString imported = folder.filePath(QStringLiteral("session-imported.log"));
        // The default beside the source would be session.log, which is the source itself. The name
        // the dialog is first offered is checked below to be session-imported.log.
        rig.dialogs.confirm(imported);
        QSignalSpy ended(&rig.window, &Veltrane::Form11::backgroundWorkEnded);
        QTimer accept;
        connect(&accept, &QTimer::timeout, &rig.window, [&] {
            auto *dialog = rig.window.findChild<Veltrane::ImportDialog *>();
            if (dialog != nullptr && dialog->isVisible()) {
                accept.stop();
                dialog->accept();
            }
        });
        accept.start(0);
        Veltrane::openStartUpLog(rig.window, request);
        QVERIFY(!ended.isEmpty() || ended.wait());
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(rig.window.player().LogPath(), imported);
        QCOMPARE(QFileInfo(rig.dialogs.requests.constFirst().fileName).fileName(),
                 QStringLiteral("session-imported.log"));
        QCOMPARE(rig.window.player().caption(DateTimeLabel),
                 QStringLiteral("2015/03/15 15:56:02.950"));
        // Bringing the log in leaves the source byte for byte as it was.
        QCOMPARE(readFileBytes(source), before);
    }

    // A log given at start-up opens as one chosen in the Open dialog of Load File does.
    void opensTheGivenLogAsAChosenOne_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("dateTime"); // empty for a missing log, which cannot be opened
        QTest::newRow("a log") << "drive.log"
                               << "L1";
        QTest::newRow("upper-case name") << "X.LOG"
                                         << "L1";
        // An empty dateTime also tells the test not to copy the fixture, so this name points at
        // nothing.
        QTest::newRow("missing file") << "missing.log"
                                      << "";
    }

    void opensTheGivenLogAsAChosenOne()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, dateTime);
        if (!dateTime.isEmpty()) {
            copyOfFixture("three-records.log", m_dir.filePath(fileName));
        }
        const auto request = std::get<Veltrane::RunRequest>(parseCommandLine(
            {QStringLiteral("veltrane-log-player"), fileName}, m_dir.path(), QString()));
        const QString path = m_dir.filePath(fileName);
        // The name given resolves against m_dir, the working folder passed to the parser.
        QCOMPARE(request.logPath, path);

        WindowRig rig;
        rig.window.player().openChosenLog(request.logPath);
        Veltrane::LogPlayer &player = rig.window.player();
        // The log's path, the dialog's file name and the Text1 field all take the path, even for a
        // missing log that fails to open.
        QCOMPARE(player.LogPath(), path);
        QCOMPARE(player.DialogFileName(), path);
        QCOMPARE(rig.control<QLineEdit>("Text1")->text(), path);
        if (dateTime.isEmpty()) {
            const QStringList messages = rig.messages.take();
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages.constFirst().contains(path));
            QVERIFY(!player.logOpen());
        } else {
            QCOMPARE(rig.messages.take(), QStringList());
            QCOMPARE(player.caption(DateTimeLabel), dateTime);
            QCOMPARE(player.LinePos(), LineCount);
        }

        // The next Open dialog starts from the path given.
        rig.dialogs.cancel();
        // The rig's next dialog answer is a cancel, so the Open dialog raised by Command10 returns
        // at once; only the file name it started from is checked.
        rig.click("Command10");
        QCOMPARE(rig.dialogs.requests.size(), 1);
        QCOMPARE(rig.dialogs.requests.constFirst().fileName, path);
    }

    // The program itself, with no display at all: what it prints and the status it ends with.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Help and version end with status 0. The usage errors below end with status 2 and write a
        // single line to standard error, with nothing on standard output.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "^Usage: [^\\0]*-v, --version"
                                << "^$";
        // The expected version is built into the pattern from the same VELTRANE_VERSION string the
        // program is built with.
        QTest::newRow("--version")
            << QStringList{"--version"} << 0 << "^veltrane-log-player " VELTRANE_VERSION "\n$"
            << "^$";
        QTest::newRow("two files") << QStringList{"a.log", "b.log"} << 2 << "^$"
                                   << "^veltrane-log-player: [^\n]+\n$";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "^$"
                                        << "^veltrane-log-player: [^\n]+\n$";
        QTest::newRow("--goto without a log") << QStringList{"--goto", "end"} << 2 << "^$"
                                              << "^veltrane-log-player: --goto [^\n]+\n$";
        QTest::newRow("empty name") << QStringList{""} << 2 << "^$"
                                    << "^veltrane-log-player: no file name given[^\n]*\n$";
    }

    // An export runs with no display at all, and leaves nothing behind when it fails.
    void exportsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("err");
        QTest::newRow("records 2 to 3 as CSV")
            << QStringList{"--export-csv", "out.csv", "--from", "2", "--to", "3"} << 0
            << QByteArray("Time,Speed,RPM,TPS,MAF,O2(L),O2(R),INJ,Timing,IACV,Water,Fuel,Battery,"
                          "A/F\r\nL15,L16,L17,L18,L19,L20,L21,L22,L23,L24,L25,L26,L27,L28\r\n"
                          "L29,L30,L31,L32,L33,L34,L35,L36,L37,L38,L39,L40,L41,L42\r\n")
            << "^$";
        QTest::newRow("the last record as a log")
            << QStringList{"--export-log", "out.log", "--from", "end"} << 0
            << numberedLines(70, "\n").mid(numberedLines(56, "\n").size()) << "^$";
        // A target whose folder is missing fails with status 1. The message names the log and is
        // followed by a reason.
        QTest::newRow("into a folder that is not there")
            << QStringList{"--export-csv", "missing/out.csv"} << 1 << QByteArray()
            << "^veltrane-log-player: [^\n]*five.log: [^\n]+\n$";
        // --from 6 lies past the five records, so the export still writes the last record, with
        // status 0 and one note on standard error.
        QTest::newRow("from past the end: the last record, and a note")
            << QStringList{"--export-log", "out.log", "--from", "6"} << 0
            << numberedLines(70, "\n").mid(numberedLines(56, "\n").size())
            << "^veltrane-log-player: [^\n]+\n$";
    }

    void exportsWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, written);
        QFETCH(QString, err);
        QTemporaryDir folder;
        const QString log = copyOfFixture("five-records.log", folder.filePath("five.log"));
        const ProgramRun program = runProgram(
            (QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player")),
            arguments << log, folder.path());
        QVERIFY(program.finished);
        const QString standardError = program.standardError;
        QCOMPARE(program.exitCode, status);
        QVERIFY2(QRegularExpression(err).match(standardError).hasMatch(),
                 qPrintable(standardError));
        // In every row, the target is the second argument, right after --export-csv or
        // --export-log.
        const QString target = folder.filePath(arguments.at(1));
        // The target exists exactly when the run ended with 0, so a failed export leaves no file
        // behind.
        QCOMPARE(QFileInfo::exists(target), status == 0);
        if (status == 0) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), written);
        }
    }

    // --snapshot and --snapshots save, with no display at all, the pictures that Snapshot saves
    // in the window with the same record shown; what cannot be saved leaves nothing behind.
    void snapshotsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("pictures"); // "name record", each as Snapshot saves it
        QTest::addColumn<QString>("err");
        QTest::newRow("record 3 as a BMP")
            << QStringList{"--snapshot", "3", "at3.bmp"} << 0 << QStringList{"at3.bmp 3"} << "^$";
        QTest::newRow("the last record as a PNG")
            << QStringList{"--snapshot", "end", "end.png"} << 0 << QStringList{"end.png 5"} << "^$";
        // Snapshots into a folder are named after the log with the record number in six digits,
        // for example five-000002.bmp for record 2.
        QTest::newRow("records 2 to 3 into a folder")
            << QStringList{"--snapshots", ".", "--from", "2", "--to", "3"} << 0
            << QStringList{"five-000002.bmp 2", "five-000003.bmp 3"} << "^$";
        QTest::newRow("into a folder that is not there")
            << QStringList{"--snapshot", "2", "missing/p.bmp"} << 1 << QStringList()
            << "^veltrane-log-player: [^\n]*five.log: [^\n]*missing/p.bmp: [^\n]+\n$";
        QTest::newRow("a span into a folder that is not there")
            << QStringList{"--snapshots", "missing"} << 1 << QStringList()
            << "^veltrane-log-player: [^\n]*five.log: [^\n]*missing[^\n]*\n$";
    }

    void snapshotsWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, pictures);
        QFETCH(QString, err);
        QTemporaryDir folder;
        const QString log = copyOfFixture("five-records.log", folder.filePath("five.log"));
        const ProgramRun program = runProgram(
            (QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player")),
            arguments << log, folder.path());
        QVERIFY(program.finished);
        const QString standardError = program.standardError;
        QCOMPARE(program.exitCode, status);
        QVERIFY2(QRegularExpression(err).match(standardError).hasMatch(),
                 qPrintable(standardError));
        // Every file in the folder except the log is listed, so a failed run must leave no partial
        // picture behind.
        QStringList written = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        written.removeOne(QStringLiteral("five.log"));
        QStringList expectedNames;
        for (const QString &picture : std::as_const(pictures)) {
            expectedNames.append(picture.section(u' ', 0, 0));
        }
        QCOMPARE(written, expectedNames);

        // The same records shown in the window, saved through its Snapshot button.
        Veltrane::installFontSubstitutions();
        WindowRig rig;
        rig.show();
        rig.load(log);
        for (const QString &picture : std::as_const(pictures)) {
            const QString name = picture.section(u' ', 0, 0);
            // The number after the space in each picture entry is the record shown before Snapshot
            // is pressed.
            rig.window.player().jumpTo(picture.section(u' ', 1).toLongLong());
            const QString saved = folder.filePath(QStringLiteral("window-") + name);
            // The rig answers Snapshot's save dialog with a name of its own, so the window's
            // picture sits beside the one the program wrote.
            rig.dialogs.confirm(saved);
            rig.window.snapshot();
            // A .png written without a display must really be a PNG, starting with the PNG
            // signature, and not a BMP under a .png name.
            QVERIFY(!name.endsWith(QLatin1String(".png")) ||
                    readFileBytes(folder.filePath(name)).startsWith("\x89PNG"));
            // Snapshot writes a BMP, so a PNG is compared pixel by pixel after both are converted
            // to RGB32; a BMP must match byte for byte.
            if (name.endsWith(QLatin1String(".png"))) {
                // Snapshot saves a BMP; the PNG holds the same pixels.
                QCOMPARE(QImage(folder.filePath(name)).convertToFormat(QImage::Format_RGB32),
                         QImage(saved).convertToFormat(QImage::Format_RGB32));
            } else {
                QCOMPARE(readFileBytes(folder.filePath(name)), readFileBytes(saved));
            }
        }
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // --chart draws the readings with no display at all, at the size asked, over a span.
    void chartsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("picture"); // the file written and its size, or empty
        QTest::addColumn<QString>("err");
        // With no --size, the picture is 1600 by 900.
        QTest::newRow("the whole drive as a PNG")
            << QStringList{"--chart", "c.png"} << 0 << "c.png 1600x900"
            << "^$";
        QTest::newRow("two readings over a span, smaller")
            << QStringList{"--chart", "c.png", "--readings", "rpm,a/f", "--from",
                           "2",       "--to",  "4",          "--size",  "640x480"}
            << 0 << "c.png 640x480"
            << "^$";
        // An SVG row gives no size; it is only checked to contain an "<svg" element.
        QTest::newRow("as an SVG") << QStringList{"--chart", "c.svg"} << 0 << "c.svg"
                                   << "^$";
        QTest::newRow("into a folder that is not there")
            << QStringList{"--chart", "missing/c.png"} << 1 << ""
            << "^veltrane-log-player: [^\n]*five.log: [^\n]*missing/c.png[^\n]*\n$";
    }

    void chartsWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, picture);
        QFETCH(QString, err);
        QTemporaryDir folder;
        const QString log = copyOfFixture("five-records.log", folder.filePath("five.log"));
        const ProgramRun program = runProgram(
            (QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player")),
            arguments << log, folder.path());
        QVERIFY(program.finished);
        QCOMPARE(program.exitCode, status);
        QVERIFY2(QRegularExpression(err).match(program.standardError).hasMatch(),
                 qPrintable(program.standardError));
        QStringList written = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        written.removeOne(QStringLiteral("five.log"));
        // Exactly one picture is written on success, and none on failure.
        QCOMPARE(written,
                 picture.isEmpty() ? QStringList() : QStringList{picture.section(u' ', 0, 0)});
        if (picture.endsWith(QLatin1String(".svg"))) {
            QVERIFY(readFileBytes(folder.filePath(written.front())).contains("<svg"));
        } else if (!picture.isEmpty()) {
            // The format is named so that the file is read as a PNG whatever its contents suggest;
            // its size is then compared with the row's.
            const QImage image(folder.filePath(written.front()), "png");
            QCOMPARE(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()),
                     picture.section(u' ', 1));
        }
    }

    // --table folds the log with no display at all: the cells as the fold gives them.
    void tablesWithoutADisplay()
    {
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("drive.log"));
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // RPM 1000, 1000, 2000, 2000, 3000; MAF 1, 1, 1, 3, 3; A/F 140, 150, 130, -, 160.
        const double rpm[] = {1000, 1000, 2000, 2000, 3000};
        const double maf[] = {1, 1, 1, 3, 3};
        const char *const airFuel[] = {"140", "150", "130", "-", "160"};
        // Each record is 14 lines: the date, speed 0, RPM, 0, MAF, eight zeros, then A/F, where
        // "-" stands for a record with no A/F value.
        for (int record = 0; record < 5; ++record) {
            file.write("2026/11/14 08:00:0" + QByteArray::number(record) + ".000\n0\n");
            file.write(QByteArray::number(rpm[record]) + "\n0\n" + QByteArray::number(maf[record]) +
                       "\n");
            for (int line = 5; line <= 12; ++line) {
                file.write("0\n");
            }
            file.write(QByteArray(airFuel[record]) + "\n");
        }
        file.close();
        const ProgramRun program = runProgram(
            (QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player")),
            {"--table", "t.tsv", "--x", "RPM", "--y", "MAF", "--z", "A/F", "--x-edges",
             "1000 2000 3000", "--y-edges", "0:4:2", "--where", "RPM < 3000", log},
            folder.path());
        QVERIFY(program.finished);
        QCOMPARE(program.exitCode, 0);
        // --where "RPM < 3000" drops record 5, so 4 of 5 records are kept. All four fall inside
        // the edges and land in a cell.
        QCOMPARE(program.standardError,
                 QStringLiteral("veltrane-log-player: 4 of 5 records kept, 4 in the table's "
                                "cells\n"));
        // Y rows run from the highest edge down. Records 1 and 2 (RPM 1000, MAF 1) give a mean of
        // (140 + 150) / 2 = 145.0. Record 3 gives 130.0. Record 4 counts in the cell from 2 to 4
        // but has no A/F, so that cell's mean stays blank.
        QCOMPARE(QString::fromUtf8(readFileBytes(folder.filePath("t.tsv"))),
                 QStringLiteral("A/F mean: MAF by RPM\tfrom 1000 to 2000\tfrom 2000 to 3000\n"
                                "from 2 to 4\t\t\n"
                                "from 0 to 2\t145.0\t130.0\n"
                                "\n"
                                "records: MAF by RPM\tfrom 1000 to 2000\tfrom 2000 to 3000\n"
                                "from 2 to 4\t0\t1\n"
                                "from 0 to 2\t2\t1\n"));
    }

    // --correct without a window: the drive with four cells 8 % lean against the table pasted
    // from an ECU's software gives the new table in the layout pasted, those four cells richer;
    // a table or a target that cannot be read is refused with why.
    void correctsAFuelTable_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // The status line tells how many records told the mixture, how many cells were trusted,
        // and how many changed.
        QTest::newRow("the new table")
            << QStringList{"--correct", "new.tsv", "--fuel-table", "ve.tsv",      "--x",      "RPM",
                           "--y",       "MAF",     "--target",     "lambda:1.00", "drive.log"}
            << 0 << "600 of 600 records told the mixture; 20 of 20 cells trusted, 4 changed";
        QTest::newRow("a table of targets")
            << QStringList{"--correct", "new.csv", "--fuel-table", "ve.tsv",      "--x",      "RPM",
                           "--y",       "MAF",     "--target",     "targets.tsv", "drive.log"}
            << 0 << "20 of 20 cells trusted";
        // A table that cannot be read, an unusable target and a table without axes each end with
        // status 1. A misused option such as a lone --dead-time ends with status 2.
        QTest::newRow("no such table")
            << QStringList{"--correct", "new.tsv", "--fuel-table", "none.tsv", "drive.log"} << 1
            << "none.tsv cannot be read: no such file";
        QTest::newRow("a target channel the log lacks")
            << QStringList{"--correct", "new.csv",  "--fuel-table", "ve.tsv",   "--x", "RPM", "--y",
                           "MAF",       "--target", "[AFR Target]", "drive.log"}
            << 1 << "The target is a mixture";
        QTest::newRow("a table without its axes")
            << QStringList{"--correct", "new.csv", "--fuel-table", "values.tsv", "drive.log"} << 1
            << "without its axes";
        QTest::newRow("--dead-time alone")
            << QStringList{"--dead-time", "0.9", "drive.log"} << 2 << "goes with --correct";
    }

    void correctsAFuelTable()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir folder;
        QVERIFY(FuelDrive::writeDrive(folder.filePath("drive.log"), FuelDrive::leanCellsDrive()));
        QVERIFY(writeFile(folder.filePath("ve.tsv"), FuelDrive::fuelTableText().toUtf8()));
        // values.tsv holds bare numbers with no axis row or column, for the "without its axes"
        // row.
        QVERIFY(writeFile(folder.filePath("values.tsv"), "1\t2\n3\t4\n"));
        // The mixtures wanted: the four lean cells meant to be so.
        QVERIFY(writeFile(folder.filePath("targets.tsv"), "\t1000\t2000\t3000\t4000\n"
                                                          "100\t14.7\t14.7\t14.7\t14.7\n"
                                                          "80\t14.7\t14.7\t14.7\t14.7\n"
                                                          "60\t14.7\t15.876\t15.876\t14.7\n"
                                                          "40\t14.7\t15.876\t15.876\t14.7\n"
                                                          "20\t14.7\t14.7\t14.7\t14.7\n"));
        const ProgramRun program = runProgram(
            (QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player")),
            arguments, folder.path());
        QVERIFY(program.finished);
        QCOMPARE(program.exitCode, exitCode);
        QVERIFY2(program.standardError.contains(said), qPrintable(program.standardError));
        // Only this row's new table is compared in full; the others check only the status and the
        // message.
        if (QTest::currentDataTag() == QLatin1String("the new table")) {
            QCOMPARE(QString::fromUtf8(readFileBytes(folder.filePath("new.tsv"))),
                     QStringLiteral("\t1000\t2000\t3000\t4000\n"
                                    "100\t80.0\t82.5\t85.0\t86.0\n"
                                    "80\t70.0\t72.5\t75.0\t76.0\n"
                                    "60\t60.0\t67.4\t70.1\t66.0\n"
                                    "40\t50.0\t56.7\t59.4\t56.0\n"
                                    "20\t40.0\t42.5\t45.0\t46.0\n"));
        }
    }

    // --compare without a window: a drive and the same drive with the A/F of one span made
    // leaner; the difference table shows that span's cells leaner and no change elsewhere, and
    // the lines that cannot be are refused with why.
    void comparesTwoDrives_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // X edges from 500 to 4500 by 1000 give four columns; Y edges from 10 to 110 by 20 give
        // five rows, 20 cells in all.
        const QStringList table{"--table",   "d.csv",         "--x",       "RPM",
                                "--y",       "MAF",           "--z",       "A/F",
                                "--x-edges", "500:4500:1000", "--y-edges", "10:110:20"};
        QTest::newRow("the difference")
            << (table + QStringList{"--compare", "before.log", "after.log"}) << 0
            << "600 of 600 records kept, 600 of 600 of the reference";
        QTest::newRow("all three, aligned")
            << (table + QStringList{"--compare", "before.log", "--table-all", "--align", "start",
                                    "after.log"})
            << 0 << "of the reference";
        // A missing reference and a FIFO are refused with status 2 before any reading; the FIFO
        // row needs the special file made below.
        QTest::newRow("no such reference")
            << (table + QStringList{"--compare", "none.log", "after.log"}) << 2
            << "none.log does not exist";
        // A FIFO would be waited on for ever.
        QTest::newRow("a FIFO as the reference")
            << (table + QStringList{"--compare", "fifo.log", "after.log"}) << 2
            << "is not a log but a special file";
        QTest::newRow("--compare alone")
            << QStringList{"--compare", "before.log", "after.log"} << 2 << "goes with --table";
        QTest::newRow("--align of no form")
            << (table + QStringList{"--compare", "before.log", "--align", "soon", "after.log"}) << 2
            << "no alignment";
    }

    void comparesTwoDrives()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        std::vector<FuelDrive::Record> before = FuelDrive::leanCellsDrive();
        for (FuelDrive::Record &record : before) {
            // Steady readings make the two drives identical except for the span changed below.
            record.readings = FuelDrive::steadyReadings(*record.readings[FuelDrive::Rpm],
                                                        *record.readings[FuelDrive::Maf], 1.0);
        }
        // One pass over every cell: the span of records 201 to 220, 10 % leaner.
        std::vector<FuelDrive::Record> after = before;
        // Records 201 to 220 are indexes 200 to 219. Their A/F of 1.1 × 147 = 161.7 is 14.7 above
        // the drive's 147.
        for (std::size_t i = 200; i < 220; ++i) {
            after[i].readings[FuelDrive::AirFuel] = 1.1 * 147;
        }
        QTemporaryDir folder;
        QVERIFY(FuelDrive::writeDrive(folder.filePath("before.log"), before));
        QVERIFY(FuelDrive::writeDrive(folder.filePath("after.log"), after));
        // The FIFO is made for every row, so the folder is the same whatever the arguments.
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath("fifo.log")).constData(), 0600), 0);
        const ProgramRun program = runProgram(
            (QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player")),
            arguments, folder.path());
        QVERIFY(program.finished);
        QCOMPARE(program.exitCode, exitCode);
        QVERIFY2(program.standardError.contains(said), qPrintable(program.standardError));
        if (exitCode != 0) {
            return;
        }
        const QString text = QString::fromUtf8(readFileBytes(folder.filePath("d.csv")));
        // With --table-all, the file holds several tables and the difference comes last, so the
        // text is cut at the last heading of that form.
        const QString difference = text.mid(text.lastIndexOf(QStringLiteral("A/F mean, this")));
        QVERIFY2(difference.startsWith(QStringLiteral(
                     "A/F mean, this drive less the reference: MAF by RPM,from 500 to 1500")),
                 qPrintable(text));
        // Each cell got one record of thirty 10 % leaner: +0.49 in every cell.
        const QStringList lines = difference.trimmed().split(u'\n');
        QCOMPARE(lines.size(), 6);
        for (const QString &line : lines.mid(1)) {
            for (const QString &cell : line.split(u',').mid(1)) {
                QVERIFY2(cell == QStringLiteral("+0.49"), qPrintable(line));
            }
        }
        // "this drive" opens the file only when --table-all asks for every table.
        QCOMPARE(text.startsWith(QStringLiteral("this drive\n")),
                 arguments.contains(QStringLiteral("--table-all")));
    }

    // --compare with --chart draws the reference under the drive, on the same axis: the span
    // made leaner stands above the drive's trace; lined up far past the drive, nothing of it is
    // drawn; a mark neither drive has is said.
    void drawsTheReferenceUnderTheDrive()
    {
        std::vector<FuelDrive::Record> before = FuelDrive::leanCellsDrive();
        for (FuelDrive::Record &record : before) {
            record.readings = FuelDrive::steadyReadings(*record.readings[FuelDrive::Rpm],
                                                        *record.readings[FuelDrive::Maf], 1.0);
        }
        std::vector<FuelDrive::Record> after = before;
        for (std::size_t i = 200; i < 220; ++i) {
            after[i].readings[FuelDrive::AirFuel] = 1.1 * 147;
        }
        QTemporaryDir folder;
        QVERIFY(FuelDrive::writeDrive(folder.filePath("before.log"), before));
        QVERIFY(FuelDrive::writeDrive(folder.filePath("after.log"), after));
        Veltrane::ChartRequest request;
        request.logPath = folder.filePath("before.log");
        request.readings = {FuelDrive::AirFuel};
        request.reference = folder.filePath("after.log");
        // Fewer records than pixels: each record's value is drawn, the reference's too.
        const auto highest = [](const std::vector<float> &values) {
            float high = -1;
            for (const float value : values) {
                high = std::isnan(value) ? high : std::max(high, value);
            }
            return high;
        };
        const auto referenceValues = [](const Veltrane::StripData &strip) {
            std::vector<float> values;
            for (const auto &point : strip.referencePoints) {
                values.push_back(point.second);
            }
            return values;
        };
        Veltrane::Result<Veltrane::ChartPicture> picture = Veltrane::chartOf(request);
        QVERIFY2(picture, qPrintable(picture.error()));
        QVERIFY(picture->compared);
        const Veltrane::StripData &strip = picture->strips.front();
        // The reference's highest point is the leaner span's 161.7, while the drive itself stays
        // under 150.
        QCOMPARE(highest(referenceValues(strip)), float(1.1 * 147));
        QVERIFY(highest(strip.values) < 150);

        // An offset of 100000 records lines the reference up far past the drive's end, so none of
        // it falls in the chart.
        request.alignment = *Veltrane::AlignmentChoice::read(QStringLiteral("offset:100000"));
        picture = Veltrane::chartOf(request);
        QVERIFY2(picture, qPrintable(picture.error()));
        QCOMPARE(highest(referenceValues(picture->strips.front())), -1.0f);

        // Neither log has marks, so lining up by marks fails, and the error says how many marks
        // there are.
        request.alignment = *Veltrane::AlignmentChoice::read(QStringLiteral("mark:1,1"));
        picture = Veltrane::chartOf(request);
        QVERIFY(!picture);
        QVERIFY2(picture.error().contains(QStringLiteral("has 0 marks")),
                 qPrintable(picture.error()));

        const ProgramRun program = runProgram(
            (QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player")),
            {"--chart", "both.png", "--compare", "after.log", "--align", "start", "before.log"},
            folder.path());
        QVERIFY(program.finished);
        QCOMPARE(program.exitCode, 0);
        // The run without a window draws both drives at the default width of 1600.
        QVERIFY(QImage(folder.filePath("both.png")).width() == 1600);
    }

    // A real ECU's log brought in: the preset counts none of the records of fuel cut (its
    // injection at zero, its flag set), and folds in its own target and correction.
    void correctionOfARealLogLeavesOutFuelCut()
    {
        QTemporaryDir folder;
        const QString source = folder.filePath(QStringLiteral("long.mlg"));
        QVERIFY(QFile::copy(fixture("realworld/mlgconv_long.mlg"), source));
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player");
        // The import writes long.log beside the source, which the runs below fold.
        QCOMPARE(runProgram(program, {"--import", source}, folder.path()).exitCode, 0);
        QVERIFY(writeFile(folder.filePath("ve.tsv"),
                          "\t500\t1500\t3000\t6000\n100\t80\t82\t84\t86\n"
                          "60\t60\t62\t64\t66\n20\t40\t42\t44\t46\n"));
        // On success, returns the second space-separated word of standard error: the first count
        // in a line like "600 of 600 records told the mixture". On failure it returns all of
        // standard error so that a check shows why.
        const auto told = [&](const QStringList &more) {
            const ProgramRun run = runProgram(program,
                                              QStringList{"--correct", "c.csv", "--fuel-table",
                                                          "ve.tsv", "--x", "RPM", "--y", "[MAP]"} +
                                                  more + QStringList{"long.log"},
                                              folder.path());
            return run.exitCode == 0 ? run.standardError.section(QLatin1Char(' '), 1, 1)
                                     : run.standardError;
        };
        const QString all = told({});
        // The count is read with the default locale, which accepts that locale's digit grouping.
        QVERIFY2(QLocale().toInt(all) > 10000, qPrintable(all));
        // Narrowing to the fuel-cut records, by zero injection or by the flag set, leaves none
        // counted, so the preset leaves them all out.
        QCOMPARE(told({"--where", "INJ = 0"}), QStringLiteral("0"));
        QCOMPARE(told({"--where", "[DFCO] > 0"}), QStringLiteral("0"));
    }

    // A channel the logger wrote folds the table as a reading does: a real binary log brought
    // in, its MAP as Y. Each cell's mean and count are those of a plain count over the source's
    // MAP and the log's RPM and A/F; a name of no channel is refused with the channels there are.
    void foldsALoggerChannelOfARealLog()
    {
        QTemporaryDir folder;
        const QString source = folder.filePath(QStringLiteral("v2.mlg"));
        QVERIFY(QFile::copy(fixture("realworld/mlgconv_v2.mlg"), source));
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player");
        const ProgramRun imported =
            runProgram(program, QStringList{"--import", source}, folder.path());
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.standardError));
        const QString log = folder.filePath(QStringLiteral("v2.log"));
        // X edges of 0 to 8000 by 1000 give eight columns; Y edges of 0 to 250 by 5 give fifty MAP
        // rows.
        const ProgramRun folded =
            runProgram(program,
                       {"--table", "t.csv", "--x", "rpm", "--y", "[map]", "--z", "A/F", "--x-edges",
                        "0:8000:1000", "--y-edges", "0:250:5", log},
                       folder.path());
        QVERIFY2(folded.exitCode == 0, qPrintable(folded.standardError));
        // The plain count: MAP from the source's rows, RPM and A/F from the log's lines.
        auto rows = Veltrane::ImportSource::open(source);
        QVERIFY(rows);
        // Index of the MAP column; it equals the column count when there is no MAP, which the next
        // check rules out.
        const std::size_t map =
            std::size_t(std::find_if((*rows)->columns().begin(), (*rows)->columns().end(),
                                     [](const auto &column) { return column.name == u"MAP"; }) -
                        (*rows)->columns().begin());
        QVERIFY(map < (*rows)->columns().size());
        const std::vector<Veltrane::LoggerChannel> channels = (*rows)->loggerChannels();
        const QList<QByteArray> lines = readFileBytes(log).split('\n');
        struct Cell {
            double sum = 0;
            int values = 0;
            int records = 0;
        };
        std::map<std::pair<int, int>, Cell> cells;
        std::vector<QByteArrayView> cellsOfRow;
        // Source row n became record n of the log, so both are walked in step until the source has
        // no more rows.
        for (qsizetype record = 0;; ++record) {
            const Veltrane::Result<bool> row = (*rows)->next(cellsOfRow);
            QVERIFY(row);
            if (!*row) {
                break;
            }
            const float rpm = lines[record * LineCount + 2].trimmed().toFloat();
            const float manifold = float(channels[map].valueOf((*rows)->rawRow()[map]));
            bool isNumber = false;
            const float airFuel = lines[record * LineCount + 13].trimmed().toFloat(&isNumber);
            // Values outside the edges, or a MAP that is NaN, belong to no cell and are skipped,
            // as the fold skips them.
            if (rpm < 0 || rpm >= 8000 || manifold < 0 || manifold >= 250 || std::isnan(manifold)) {
                continue;
            }
            // The cell's column is RPM / 1000 and its row MAP / 5; for example, RPM 2500 with MAP
            // 62 falls in cell (2, 12).
            Cell &cell = cells[{int(rpm / 1000), int(manifold / 5)}];
            // A record whose A/F is not a number still counts in the cell but adds nothing to its
            // mean.
            cell.sum += isNumber ? double(airFuel) : 0;
            cell.values += isNumber ? 1 : 0;
            cell.records += 1;
        }
        QVERIFY(cells.size() > 3);
        const QStringList table =
            QString::fromUtf8(readFileBytes(folder.filePath(QStringLiteral("t.csv")))).split(u'\n');
        QVERIFY(table.size() > 102);
        QVERIFY2(table.first().startsWith(QStringLiteral("A/F mean: MAP by RPM,from 0 to 1000")),
                 qPrintable(table.first()));
        for (const auto &[at, cell] : cells) {
            // Rows run from the highest Y down: fifty of them, a blank line, then the counts.
            const QStringList means = table[50 - at.second].split(u',');
            const QStringList counts = table[102 - at.second].split(u',');
            QCOMPARE(counts[at.first + 1].toInt(), cell.records);
            if (cell.values > 0) {
                QVERIFY2(std::abs(means[at.first + 1].toDouble() - cell.sum / cell.values) < 0.001,
                         qPrintable(means[at.first + 1]));
            }
        }
        const ProgramRun unknown = runProgram(
            program, {"--table", "u.csv", "--x", "RPM", "--y", "[Boost]", "--z", "A/F", log},
            folder.path());
        // An unknown logger channel given to --table ends with status 1 and lists the log's
        // channels.
        QCOMPARE(unknown.exitCode, 1);
        QVERIFY2(unknown.standardError.contains(
                     QStringLiteral("--y: 'Boost' is not a channel of the log; it has Speed, ")),
                 qPrintable(unknown.standardError));
        // The logger's own where a reading has its name, and its other channels bare.
        QVERIFY2(unknown.standardError.contains(QStringLiteral("[logger:RPM], MAP, MAPxRPM")),
                 qPrintable(unknown.standardError));
        // A condition on the logger's channel keeps the cells at 60 kPa and above alone.
        const ProgramRun where =
            runProgram(program,
                       {"--table", "w.csv", "--x", "rpm", "--y", "[map]", "--z", "A/F", "--x-edges",
                        "0:8000:1000", "--y-edges", "0:250:5", "--where", "[MAP] >= 60", log},
                       folder.path());
        QVERIFY2(where.exitCode == 0, qPrintable(where.standardError));
        int expectedAbove = 0;
        for (const auto &[at, cell] : cells) {
            // Y row 12 starts at 12 × 5 = 60 kPa, so rows 12 and up are those the condition keeps.
            expectedAbove += at.second >= 12 ? cell.records : 0;
        }
        const QStringList kept =
            QString::fromUtf8(readFileBytes(folder.filePath(QStringLiteral("w.csv")))).split(u'\n');
        int countedAbove = 0;
        for (int row = 52; row < 102 && row < kept.size(); ++row) {
            const QStringList counts = kept[row].split(u',');
            for (int x = 1; x < counts.size(); ++x) {
                countedAbove += counts[x].toInt();
            }
        }
        QVERIFY(expectedAbove > 0);
        QCOMPARE(countedAbove, expectedAbove);
        // A channel of the user's own folds as any other: each cell's mean is its records' mean
        // of A/F / 1.47.
        const ProgramRun own = runProgram(program,
                                          {"--table", "l.csv", "--x", "rpm", "--y", "[map]", "--z",
                                           "Lambda100", "--x-edges", "0:8000:1000", "--y-edges",
                                           "0:250:5", "--channel", "Lambda100 = A/F / 1.47", log},
                                          folder.path());
        QVERIFY2(own.exitCode == 0, qPrintable(own.standardError));
        const QStringList lambdas =
            QString::fromUtf8(readFileBytes(folder.filePath(QStringLiteral("l.csv")))).split(u'\n');
        QVERIFY2(lambdas.first().startsWith(QStringLiteral("Lambda100 mean: MAP by RPM")),
                 qPrintable(lambdas.first()));
        for (const auto &[at, cell] : cells) {
            const QStringList means = lambdas[50 - at.second].split(u',');
            QCOMPARE(lambdas[102 - at.second].split(u',')[at.first + 1].toInt(), cell.records);
            if (cell.values > 0) {
                // Each kept value is A/F / 1.47, so the mean of the own channel is the A/F sum
                // over 1.47, divided by the count of values.
                const double expected = cell.sum / 1.47 / cell.values;
                QVERIFY2(std::abs(means[at.first + 1].toDouble() - expected) < 0.001,
                         qPrintable(
                             QStringLiteral("%1, not %2").arg(means[at.first + 1]).arg(expected)));
            }
        }
        // --stats between two records: the change, lowest, highest and mean of the records
        // between, both included, as a plain reading of the log's lines gives them.
        const ProgramRun stats = runProgram(
            program,
            {"--stats", "--from", "100", "--to", "300", "--channel", "Lambda100 = A/F / 1.47", log},
            folder.path());
        QVERIFY2(stats.exitCode == 0, qPrintable(stats.standardError));
        const QStringList told = stats.standardOutput.split(u'\n');
        // Both ends are included, so records 100 to 300 make 201.
        QVERIFY2(
            told.first().startsWith(QStringLiteral("From record 100 to record 300: 201 records")),
            qPrintable(told.first()));
        // Each entry is a name, its line within a record, and a scale; Lambda100 reads A/F's line
        // scaled by 1 / 1.47.
        for (const auto &[name, line, scale] :
             {std::tuple(QStringLiteral("RPM"), 2, 1.0), std::tuple(QStringLiteral("A/F"), 13, 1.0),
              std::tuple(QStringLiteral("Lambda100"), 13, 1 / 1.47)}) {
            double low = 1e300;
            double high = -1e300;
            double sum = 0;
            int values = 0;
            // Zero-based records 99 to 299 are records 100 to 300.
            for (qsizetype record = 99; record < 300; ++record) {
                bool isNumber = false;
                const double value =
                    lines[record * LineCount + line].trimmed().toDouble(&isNumber) * scale;
                if (isNumber) {
                    low = std::min(low, value);
                    high = std::max(high, value);
                    sum += value;
                    ++values;
                }
            }
            const QString prefix = name + u'\t';
            const auto row = std::find_if(told.begin(), told.end(), [&prefix](const QString &text) {
                return text.startsWith(prefix);
            });
            QVERIFY2(row != told.end(), qPrintable(stats.standardOutput));
            const QStringList fields = row->split(u'\t');
            // The change is the last record's value less the first's; fields 4 to 7 hold the
            // change, lowest, highest and mean.
            const double first = lines[99 * LineCount + line].trimmed().toDouble() * scale;
            const double last = lines[299 * LineCount + line].trimmed().toDouble() * scale;
            // The tolerance grows with the largest value, so that RPM and A/F are held to the same
            // relative precision.
            QVERIFY2(std::abs(fields[4].toDouble() - (last - first)) < 1e-4 * std::max(1.0, high),
                     qPrintable(*row));
            QVERIFY2(std::abs(fields[5].toDouble() - low) < 1e-4 * std::max(1.0, high),
                     qPrintable(*row));
            QVERIFY2(std::abs(fields[6].toDouble() - high) < 1e-4 * std::max(1.0, high),
                     qPrintable(*row));
            QVERIFY2(std::abs(fields[7].toDouble() - sum / values) < 1e-4 * std::max(1.0, high),
                     qPrintable(*row));
        }
        // --chart draws a logger channel's strip; a name of none is refused with the reason.
        const ProgramRun chart = runProgram(
            program, {"--chart", "c.png", "--readings", "RPM,[MAP]", log}, folder.path());
        QVERIFY2(chart.exitCode == 0, qPrintable(chart.standardError));
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("c.png"))).size() > 0);
        const ProgramRun noChannel = runProgram(
            program, {"--chart", "d.png", "--readings", "RPM,[Boost]", log}, folder.path());
        // An unknown channel in --readings ends with status 2, where the same name in --table
        // ended with status 1.
        QCOMPARE(noChannel.exitCode, 2);
        QVERIFY2(noChannel.standardError.contains(
                     QStringLiteral("--readings: 'Boost' is not a channel of the log")),
                 qPrintable(noChannel.standardError));
    }

    // --import brings a log in with no display at all; a source it cannot read, or a log already
    // there under the default name, writes nothing.
    // Other loggers' real logs, as a user brings them in: each imports with its markers as
    // marks, and the log written opens in the player (a snapshot of its last record).
    void realLogsImportAndOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("marks");
        // The marks column is how many markers the source has; 0 means no marks file is written.
        QTest::newRow("v1 with markers") << "mlgconv_markers.mlg" << 9;
        QTest::newRow("v2 with a field of another type") << "mlgconv_v2.mlg" << 0;
        QTest::newRow("a tuning suite's .msl") << "megasquirt1_ms_test.msl" << 0;
    }

    void realLogsImportAndOpen()
    {
        QFETCH(QString, name);
        QFETCH(int, marks);
        QTemporaryDir folder;
        const QString source = folder.filePath(name);
        QVERIFY(QFile::copy(fixture(QStringLiteral("realworld/%1").arg(name).toUtf8().constData()),
                            source));
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player");
        const ProgramRun imported =
            runProgram(program, QStringList{"--import", source}, folder.path());
        QVERIFY(imported.finished);
        QCOMPARE(imported.exitCode, 0);
        // The log is written beside the source, under its complete base name with .log.
        const QString log = folder.filePath(QFileInfo(name).completeBaseName() + ".log");
        QFile kept(log + QStringLiteral(".marks"));
        QCOMPARE(kept.exists(), marks > 0);
        if (marks > 0) {
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The marks file holds one line more than there are marks.
            QCOMPARE(kept.readAll().count('\n'), marks + 1);
        }
        // Opening the imported log and saving its last record proves the written log reads back in
        // the player.
        const ProgramRun opened =
            runProgram(program, QStringList{"--snapshot", "end", folder.filePath("last.png"), log},
                       folder.path());
        QVERIFY(opened.finished);
        QVERIFY2(opened.exitCode == 0, qPrintable(opened.standardError));
        QVERIFY(QFileInfo(folder.filePath("last.png")).size() > 0);
    }

    void importsWithoutADisplay_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("target");
        QTest::addColumn<bool>("logThere");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("err");
        const QByteArray csv("Time,RPM,Speed (mph)\n0.5,3000,50\n");
        // The expected log has CRLF lines: the map's start time, Speed 80.5 (50 mph × 1.609344 =
        // 80.47 km/h, rounded), RPM 3000, and "-" on each of the eleven lines with no column.
        const QByteArray log("2026/11/14 09:00:00.000\r\n80.5\r\n3000\r\n-\r\n-\r\n-\r\n-\r\n"
                             "-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n");
        QTest::newRow("beside the source")
            << csv << QStringList() << false << 0 << log
            << "^veltrane-log-player: [^\n]*pull.csv is a CSV of channels with a time column\n"
               "veltrane-log-player: its first record was logged at 2026/11/14 09:00:00.000 "
               "\\(from the map\\)\n"
               "veltrane-log-player: took Speed from \"Speed\", RPM from \"RPM\"\n"
               "veltrane-log-player: Time from \"Time\"\n"
               "veltrane-log-player: converted Speed: mph to km/h\n"
               "veltrane-log-player: no column for [^\n]*\n"
               "veltrane-log-player: every column kept as a channel beside the log, in "
               "[^\n]*pull.log.channels\n$";
        QTest::newRow("under another name")
            << csv << QStringList{"other.log"} << false << 0 << log << "converted Speed";
        // A log already there under the default name is left as it was, holding "kept", and the
        // import ends with status 1.
        QTest::newRow("not over a log already there")
            << csv << QStringList() << true << 1 << QByteArray("kept")
            << "^veltrane-log-player: [^\n]*pull.log is there already[^\n]*\n$";
        // A quote left open in row 2 fails the import with the line and column of the field, and
        // no log is written.
        QTest::newRow("a source it cannot read")
            << QByteArray("Time,RPM,Speed\n\"0,1,2\n") << QStringList() << false << 1
            << QByteArray() << "line 2, column 1: a quoted field is not closed";
    }

    void importsWithoutADisplay()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, target);
        QFETCH(bool, logThere);
        QFETCH(int, status);
        QFETCH(QByteArray, written);
        QFETCH(QString, err);
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("pull.csv"));
        QVERIFY(writeFile(csv, source));
        // The target is the one named in the row, or pull.log beside the source.
        const QString log =
            folder.filePath(target.isEmpty() ? QStringLiteral("pull.log") : target.constFirst());
        if (logThere) {
            QVERIFY(writeFile(log, "kept"));
        }
        QFile map(folder.filePath(QStringLiteral("start.map")));
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.write("Start = 2026/11/14 09:00:00\n");
        map.close();
        const ProgramRun program = runProgram(
            (QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player")),
            QStringList{"--import", "pull.csv"} + target + QStringList{"--map", "start.map"},
            folder.path());
        QVERIFY(program.finished);
        const QString standardError = program.standardError;
        QCOMPARE(program.exitCode, status);
        QVERIFY2(QRegularExpression(err).match(standardError).hasMatch(),
                 qPrintable(standardError));
        // The log exists exactly when the row expects contents: new from the import, or the one
        // already there and kept.
        QCOMPARE(QFileInfo::exists(log), !written.isEmpty());
        if (!written.isEmpty()) {
            QCOMPARE(readFileBytes(log), written);
        }
        // The source is never changed, whether the import succeeds or not.
        QCOMPARE(readFileBytes(csv), source);
    }

    // With no HOME, Qt's file dialog would keep its state at the root of the file system; it goes
    // to a folder of the run's own instead, which goes with it.
    void noHomeWritesNothingOutsideTheRun()
    {
        const QByteArray home = qgetenv("HOME");
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        // Put back even when a check below fails, so that the tests after it keep their HOME.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", home);
            // XDG_CONFIG_HOME is set again only if it had a value, so an unset variable stays
            // unset.
            if (!configHome.isEmpty()) {
                qputenv("XDG_CONFIG_HOME", configHome);
            }
        });
        qunsetenv("HOME");
        qunsetenv("XDG_CONFIG_HOME");
        QString kept;
        {
            // While the guard lives, Qt's user settings go to a folder of the run's own; when it
            // goes out of scope, that folder goes with it, which the check after the block
            // confirms.
            const Veltrane::UserSettingsGuard guard;
            QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
            kept = settings.fileName();
            settings.setValue(QStringLiteral("probe"), 1);
            settings.sync();
            QVERIFY2(!kept.startsWith(QLatin1String("/.config")), qPrintable(kept));
            QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
        }
        QVERIFY(!QFileInfo::exists(kept));
    }

    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        // No working folder is passed here; these arguments name no file that must exist.
        const ProgramRun program = runProgram(
            (QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-log-player")),
            arguments);
        QVERIFY(program.finished);
        // A crash would also end the process, so the exit must be normal before the status means
        // anything.
        QVERIFY(program.normalExit);
        const QString standardOutput = program.standardOutput;
        const QString standardError = program.standardError;
        QCOMPARE(program.exitCode, status);
        QVERIFY2(QRegularExpression(out).match(standardOutput).hasMatch(),
                 qPrintable(standardOutput));
        QVERIFY2(QRegularExpression(err).match(standardError).hasMatch(),
                 qPrintable(standardError));
    }

    // A run without a window shows how far it is on a terminal, on one line it wipes at the end,
    // and writes nothing of it where standard error is a file or a pipe.
    void progressLineOnlyOnATerminal_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QByteArray>("written");
        // On a terminal, each step rewrites the line after a carriage return; the end clears it
        // with carriage return and the erase-to-end-of-line sequence.
        QTest::newRow("terminal") << true
                                  << QByteArray("\rveltrane-log-player: 40%"
                                                "\rveltrane-log-player: 100%\r\033[K");
        QTest::newRow("pipe") << false << QByteArray();
    }

    void progressLineOnlyOnATerminal()
    {
#ifdef Q_OS_UNIX
        QFETCH(bool, terminal);
        QFETCH(QByteArray, written);
        // openpty gives the master first and the slave second; the program writes to the slave, so
        // standard error is a terminal, and the test reads the master.
        int ends[2] = {-1, -1}; // read, write
        if (terminal) {
            if (::openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr) != 0) {
                QSKIP("this machine gives no pseudo-terminal");
            }
        } else {
            QCOMPARE(::pipe(ends), 0);
        }
        // The progress object is destroyed inside run(), so what it writes at its end is captured
        // too.
        const QByteArray seen = standardErrorOf(ends[1], ends[0], [] {
            const Veltrane::TerminalProgress progress;
            progress.callback()(40);
            progress.callback()(100);
        });
        QCOMPARE(seen, written);
#else
        QSKIP("a terminal is asked for as Unix has it");
#endif
    }
};

// QTEST_MAIN supplies the main function, with an application object, so the window tests can make
// widgets.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
