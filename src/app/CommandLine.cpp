// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLine.h"

#include "log/query/DriveComparison.h"

#include "base/LocalFileUrl.h"
#include "log/file/LogRecord.h"
#include "log/file/ReadingName.h"
#include "log/formats/LogImport.h"
#include "log/index/GoToTarget.h"
#include "log/player/PlayPace.h"
#include "log/query/FindCondition.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace Veltrane {
namespace {

// Why the reference --compare names cannot be read as a log: a FIFO would be waited on for ever,
// a folder or a missing file read as nothing. Empty where it can.
QString notALogToCompare(const QString &path)
{
    // QFileInfo::exists follows symbolic links, so a link whose target is gone is reported here as
    // a path that does not exist rather than as a special file.
    const QFileInfo info(path);
    if (!info.exists()) {
        return QStringLiteral("--compare: %1 does not exist").arg(path);
    }
    // isFile is false both for a folder and for anything that is neither a folder nor a plain
    // file, which is why the second branch names FIFOs and devices. For example, "/tmp" gives
    // "--compare: /tmp is not a log but a folder".
    if (!info.isFile()) {
        return QStringLiteral("--compare: %1 is not a log but %2")
            .arg(path, info.isDir() ? QStringLiteral("a folder")
                                    : QStringLiteral("a special file (a FIFO or a device)"));
    }
    // An empty message means the path can be read as a plain file; referenceToCompare tests it
    // with isEmpty and returns the path itself.
    return {};
}

// The options QGuiApplication and QApplication take for themselves; they reach QApplication
// untouched, so a user can still say -platform or -style.
constexpr std::array kQtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name",   "qmljsdebugger"};
// These Qt options take no value, so they are registered as flags. A line such as "-reverse
// drive.log" then keeps drive.log as the positional log instead of reading it as the value of
// -reverse.
constexpr std::array kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The text is written by hand and not built from Options, so an option added there must be
// described here as well. %1 becomes ProgramName in the usage line only.
QString helpText()
{
    return QStringLiteral(
               "Usage: %1 [options] [log]\n"
               "Replays a log of engine readings, one record at a time, as text and as gauges.\n"
               "\n"
               "  log            the log to open at start-up, as if chosen in the Open dialog\n"
               "  --goto WHERE   open the log at a record (5000), a share (50%), start or end,\n"
               "                 a time into the drive (+1:30:00) or a logged time (08:15)\n"
               "  --play         start playing once the log is open\n"
               "  --pace FACTOR  Play's pace: 1/8, 1/4, 1/2, 1, 2, 4 or 8 times one record\n"
               "                 every 225 ms\n"
               "  --logged-timing\n"
               "                 Play waits between records as long as the log's times say\n"
               "  --follow       follow a log that is still being written: Play, Fast Forward\n"
               "                 and End wait at its end for each new record\n"
               "  --find CONDITION\n"
               "                 open the log at the first record where a condition on the\n"
               "                 readings holds, such as \"RPM > 6000 and TPS < 2\"\n"
               "  --export-csv OUT.csv, --export-log OUT.log\n"
               "                 write the log's records as CSV, or as a shortened log, and\n"
               "                 exit; no display is needed\n"
               "  --snapshot WHERE OUT.bmp\n"
               "                 save the picture Snapshot saves, at a record, and exit (PNG or\n"
               "                 JPEG when OUT ends in .png or .jpg); no display is needed\n"
               "  --snapshots FOLDER\n"
               "                 save a picture of each record into a folder, and exit\n"
               "  --chart OUT.png|OUT.svg\n"
               "                 draw the readings over the whole drive, as the Drive window\n"
               "                 does, and exit; no display is needed\n"
               "  --readings NAMES\n"
               "                 the readings --chart draws, such as RPM,TPS,Water,A/F; any\n"
               "                 channel the logger wrote beside the log too, such as [MAP]\n"
               "  --size WIDTHxHEIGHT\n"
               "                 the size of the chart in pixels (1600x900)\n"
               "  --table OUT.csv --x NAME --y NAME --z NAME\n"
               "                 fold the drive onto a table of X by Y: the mean of Z and the\n"
               "                 count of records in each cell, as CSV (TSV for .tsv), and exit;\n"
               "                 a name is a reading or a channel the logger wrote (\"[MAP]\")\n"
               "  --x-edges EDGES, --y-edges EDGES\n"
               "                 the table's cell edges, \"500 1000 1500\" or FROM:TO:STEP; found\n"
               "                 from the readings when not given\n"
               "  --where CONDITION\n"
               "                 only the records where a condition holds go in the table\n"
               "  --correct OUT.csv --fuel-table IN.tsv --x NAME --y NAME\n"
               "                 say what to change in a fuel table copied from the ECU's\n"
               "                 software (the engine speed on --x, the load on --y, in its\n"
               "                 breakpoints' unit): each cell's correction as CSV, or the new\n"
               "                 table in the layout copied for OUT.tsv; the records of a warm\n"
               "                 engine without fuel cut or throttle transients count\n"
               "  --target 14.7|lambda:1.00|[CHANNEL]\n"
               "                 the mixture --correct wants (the ECU's logged target, else\n"
               "                 14.7)\n"
               "  --dead-time TIME\n"
               "                 the fuel table holds injector pulse widths: the injectors'\n"
               "                 dead time, in the table's unit\n"
               "  --compare REF.log\n"
               "                 with --table, fold a second drive onto the same cells and write\n"
               "                 the difference of each cell, this drive less the reference;\n"
               "                 with --chart, draw it under this drive, lighter\n"
               "  --table-all    with --compare, write this drive's table, the reference's and\n"
               "                 the difference\n"
               "  --align start|mark:N,M|offset:SECONDS\n"
               "                 how the reference lines up in time with this drive\n"
               "  --stats        say what each channel did between --from and --to: its value\n"
               "                 at each, the change, its lowest, highest and mean, and exit\n"
               "  --from WHERE, --to WHERE\n"
               "                 the first and the last record to export, to chart, to fold or\n"
               "                 to sum up, as --goto reads them\n"
               "  --channel \"NAME = FORMULA\"\n"
               "                 a channel of your own for --table, --chart, --export-csv or\n"
               "                 --stats, such as \"Lambda = A/F / 147\" or \"Boost (kPa) =\n"
               "                 [MAP] - [Baro Pressure]\"; repeat it for more\n"
               "  --import SOURCE [OUT.log]\n"
               "                 bring in another logger's CSV, TSV, .msl or .mlg log as a log of\n"
               "                 this player's own (beside the source by default), and exit\n"
               "  --map MAP      the map file --import takes the readings' columns from\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "\n"
               "Qt's own options, such as -platform and -style, are also understood.\n")
        .arg(QLatin1String(ProgramName));
}

// Every name in LogRecord::ReadingNames, in their order, joined by ", ". --readings quotes this
// list when a name is neither a reading nor a logger channel.
QString readingNameList()
{
    QStringList names;
    for (const char *name : LogRecord::ReadingNames) {
        names << QLatin1String(name);
    }
    return names.join(QStringLiteral(", "));
}

// Puts the program name before the message and a pointer to --help after it. For example, "one
// export at a time" becomes "<program>: one export at a time (see <program> --help)". Only the
// first member of FailedRequest is given here.
FailedRequest failed(const QString &what)
{
    return {QStringLiteral("%1: %2 (see %1 --help)").arg(QLatin1String(ProgramName), what)};
}

// The log's absolute path; nothing for a file: URL of another host.
std::optional<QString> absoluteLogPath(const QString &argument, const QString &workingFolder)
{
    // Only an argument beginning with "file:", in any case, is read as a URL. Anything else is a
    // path, taken relative to workingFolder rather than the process's current folder. cleanPath
    // then folds "." and ".." away, so "logs/../a.log" in /home/u becomes /home/u/a.log, and an
    // absolute path stays as it was.
    QString path = argument;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const std::optional<QString> local = localPathOfUrl(QUrl(argument));
        if (!local) {
            return std::nullopt;
        }
        path = *local;
    }
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

// The options, each known by the parser and named once.
struct Options {
    // "?" is a third name for help. It is not in ours(), so the duplicate check in
    // parseCommandLine never counts it.
    QCommandLineOption help{
        QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")}};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")}};
    // An option built with a value name takes a value. Those built with a name alone
    // (logged-timing, play, follow, stats and table-all) are flags, and value returns an empty
    // string for them.
    QCommandLineOption goTo{QStringLiteral("goto"), QString(), QStringLiteral("where")};
    QCommandLineOption pace{QStringLiteral("pace"), QString(), QStringLiteral("factor")};
    QCommandLineOption loggedTiming{QStringLiteral("logged-timing")};
    QCommandLineOption play{QStringLiteral("play")};
    QCommandLineOption follow{QStringLiteral("follow")};
    QCommandLineOption find{QStringLiteral("find"), QString(), QStringLiteral("condition")};
    QCommandLineOption exportCsv{QStringLiteral("export-csv"), QString(), QStringLiteral("file")};
    QCommandLineOption exportLog{QStringLiteral("export-log"), QString(), QStringLiteral("file")};
    QCommandLineOption from{QStringLiteral("from"), QString(), QStringLiteral("where")};
    QCommandLineOption to{QStringLiteral("to"), QString(), QStringLiteral("where")};
    QCommandLineOption snapshot{QStringLiteral("snapshot"), QString(), QStringLiteral("where")};
    QCommandLineOption snapshots{QStringLiteral("snapshots"), QString(), QStringLiteral("folder")};
    QCommandLineOption import{QStringLiteral("import"), QString(), QStringLiteral("source")};
    QCommandLineOption map{QStringLiteral("map"), QString(), QStringLiteral("map")};
    QCommandLineOption chart{QStringLiteral("chart"), QString(), QStringLiteral("file")};
    QCommandLineOption readings{QStringLiteral("readings"), QString(), QStringLiteral("names")};
    QCommandLineOption size{QStringLiteral("size"), QString(), QStringLiteral("size")};
    QCommandLineOption table{QStringLiteral("table"), QString(), QStringLiteral("file")};
    // --x and --y serve --table and --correct alike, and read() lets them through with --correct.
    // --z serves --table alone.
    QCommandLineOption tableX{QStringLiteral("x"), QString(), QStringLiteral("name")};
    QCommandLineOption tableY{QStringLiteral("y"), QString(), QStringLiteral("name")};
    QCommandLineOption tableZ{QStringLiteral("z"), QString(), QStringLiteral("name")};
    QCommandLineOption xEdges{QStringLiteral("x-edges"), QString(), QStringLiteral("edges")};
    QCommandLineOption yEdges{QStringLiteral("y-edges"), QString(), QStringLiteral("edges")};
    QCommandLineOption where{QStringLiteral("where"), QString(), QStringLiteral("condition")};
    QCommandLineOption stats{QStringLiteral("stats")};
    // The only option that may be repeated: each --channel adds one definition, and
    // parseCommandLine's duplicate check skips it.
    QCommandLineOption channel{QStringLiteral("channel"), QString(), QStringLiteral("definition")};
    QCommandLineOption correct{QStringLiteral("correct"), QString(), QStringLiteral("file")};
    QCommandLineOption fuelTable{QStringLiteral("fuel-table"), QString(), QStringLiteral("file")};
    QCommandLineOption mixtureTarget{QStringLiteral("target"), QString(), QStringLiteral("target")};
    QCommandLineOption deadTime{QStringLiteral("dead-time"), QString(), QStringLiteral("time")};
    QCommandLineOption compare{QStringLiteral("compare"), QString(), QStringLiteral("reference")};
    QCommandLineOption tableAll{QStringLiteral("table-all")};
    QCommandLineOption align{QStringLiteral("align"), QString(), QStringLiteral("alignment")};

    // Every option of the program's own (not help and version, which end the reading).
    std::vector<const QCommandLineOption *> ours() const
    {
        // The pointers point into this Options, so the list is good only while the object lives.
        // parseCommandLine uses it both to register the options and to find one given twice. An
        // option missing from this list is never added to the parser, so parse reports it as
        // unknown.
        return {&goTo,      &pace,      &loggedTiming, &play,      &follow,        &find,
                &exportCsv, &exportLog, &from,         &to,        &snapshot,      &snapshots,
                &import,    &map,       &chart,        &readings,  &size,          &table,
                &tableX,    &tableY,    &tableZ,       &xEdges,    &yEdges,        &where,
                &stats,     &channel,   &correct,      &fuelTable, &mixtureTarget, &deadTime,
                &compare,   &tableAll,  &align};
    }
};

// The option's first name with two dashes, as the user is told it: xEdges gives "--x-edges", and
// tableX gives "--x".
QString dashed(const QCommandLineOption &option)
{
    return QStringLiteral("--") + option.names().constFirst();
}

// Reads the command line after the options were parsed: the rest of the arguments as they
// stand, the working folder for relative paths, and the options given.
class RequestReader {
public:
    // The parser, the options and the working folder are held by reference and must outlive the
    // reader. The positional arguments are copied, because read() takes the snapshot's picture
    // name out of them.
    RequestReader(const QCommandLineParser &parser, const Options &options,
                  const QString &workingFolder)
        : m_parser(parser), m_options(options), m_workingFolder(workingFolder),
          m_logs(parser.positionalArguments())
    {
    }

    // read() changes m_logs, so it is not const and is meant to be called once per reader. It
    // returns the first fault it meets, or the request of the one action the line asks for.
    CommandLineRequest read();

private:
    bool isSet(const QCommandLineOption &option) const { return m_parser.isSet(option); }
    // QCommandLineParser::value gives an empty string for an option that was not set, so callers
    // test isSet where unset and empty must be told apart.
    QString value(const QCommandLineOption &option) const { return m_parser.value(option); }
    // Unlike absoluteLogPath, this does not handle file: URLs. It resolves output files, the
    // --import source, --map, --fuel-table and --compare as plain paths against the working
    // folder.
    QString absolute(const QString &path) const
    {
        return QDir::cleanPath(QDir(m_workingFolder).absoluteFilePath(path));
    }

    CommandLineRequest readImport() const;
    // The one log the rest of the line names, as an absolute path; empty for none.
    Result<QString> logPath() const;
    // The channels of the log the command line names, which a condition may name, with the
    // user's own of --channel after them.
    LogChannels channelsOfLog() const;
    // --channel's definitions; why one cannot be read, or is not offered on the log.
    Result<std::vector<ChannelFormula>> formulas() const;
    // Checks that --from and --to can be read as places. It hands back their texts, left empty
    // when unset, for the action to place in the log.
    Result<SpanPlaces> span() const;
    // --compare's log, as an absolute path; why not where none is named or it is no log.
    Result<QString> referenceToCompare() const;
    // Each reads its action's own options, given whether a log was named; the log and the span
    // are filled in once they are read.
    Result<RunRequest> run(bool hasLog) const;
    CommandLineRequest table(bool hasLog) const;
    CommandLineRequest chart(bool hasLog) const;
    CommandLineRequest correct(bool hasLog) const;
    // Whether option, which writes a file from the log, has both.
    std::optional<FailedRequest> needsLogAndFile(const QCommandLineOption &option,
                                                 bool hasLog) const;

    // Borrowed, not owned: parseCommandLine's parser and Options live on its stack for the whole
    // of read().
    const QCommandLineParser &m_parser;
    const Options &m_options;
    const QString &m_workingFolder;
    // The positional arguments still to be accounted for. After a --snapshot, only the log
    // remains.
    QStringList m_logs;
};

// --import is answered before any other option is looked at, so apart from --map nothing else on
// the line is checked or used.
CommandLineRequest RequestReader::readImport() const
{
    // The option is set but its value is empty, as in --import "".
    if (value(m_options.import).isEmpty()) {
        return failed(QStringLiteral("--import needs a log to bring in"));
    }
    // A positional argument here is the output log rather than a log to open, so at most one is
    // allowed.
    if (m_logs.size() > 1) {
        return failed(
            QStringLiteral("--import writes one log, but %1 were given").arg(m_logs.size()));
    }
    ImportRequest request;
    request.source = absolute(value(m_options.import));
    // An empty output name is treated as none: target stays empty and the source decides where the
    // log goes.
    if (!m_logs.isEmpty() && !m_logs.constFirst().isEmpty()) {
        request.target = absolute(m_logs.constFirst());
    }
    if (isSet(m_options.map)) {
        request.map = absolute(value(m_options.map));
    }
    return request;
}

// Recomputed on each call; several methods call it and each reads the same unchanged m_logs. No
// positional argument gives an empty path, which is not a failure.
Result<QString> RequestReader::logPath() const
{
    if (m_logs.size() > 1) {
        return Failure{QStringLiteral("one log at a time, but %1 were given").arg(m_logs.size())};
    }
    if (m_logs.isEmpty()) {
        return QString();
    }
    // An empty name would otherwise become the working folder.
    if (m_logs.constFirst().isEmpty()) {
        return Failure{QStringLiteral("no file name given")};
    }
    // A file: URL naming another host fails here, as do relative names resolved against
    // m_workingFolder when that folder is missing. The second case only holds if localPathOfUrl
    // also rejects it.
    const std::optional<QString> path = absoluteLogPath(m_logs.constFirst(), m_workingFolder);
    if (!path) {
        return Failure{QStringLiteral("'%1' is not a local file").arg(m_logs.constFirst())};
    }
    return *path;
}

Result<SpanPlaces> RequestReader::span() const
{
    // --from is checked before --to, so when both are wrong only --from's fault is told.
    for (const QCommandLineOption *place : {&m_options.from, &m_options.to}) {
        if (!isSet(*place)) {
            continue;
        }
        if (const Result<GoToTarget> target = GoToTarget::parse(value(*place)); !target) {
            return Failure{QStringLiteral("%1: %2").arg(dashed(*place), target.error())};
        }
    }
    // Holds the texts as typed: "--from 50% --to end" gives SpanPlaces{"50%", "end"}. An unset
    // place stays an empty string.
    return SpanPlaces{value(m_options.from), value(m_options.to)};
}

// Reads the options the window uses. A fault returned here comes before any export check in
// read(). --logged-timing and --follow are taken without a log and are never refused.
Result<RunRequest> RequestReader::run(bool hasLog) const
{
    RunRequest request;
    if (isSet(m_options.goTo)) {
        if (!hasLog) {
            return Failure{QStringLiteral("--goto needs a log to go in")};
        }
        // Parsed only to reject a bad place now. The request keeps the text, so the window parses
        // it again once the log is open.
        const Result<GoToTarget> target = GoToTarget::parse(value(m_options.goTo));
        if (!target) {
            return Failure{QStringLiteral("--goto: %1").arg(target.error())};
        }
        request.goTo = value(m_options.goTo);
    }
    if (isSet(m_options.pace)) {
        // readFactor gives nothing for a text outside the accepted factors. The message then lists
        // them with factorList.
        const std::optional<int> factor = PlayPace::readFactor(value(m_options.pace));
        if (!factor) {
            return Failure{QStringLiteral("--pace: '%1' is not one of %2")
                               .arg(value(m_options.pace), PlayPace::factorList())};
        }
        request.pace = *factor;
    }
    request.loggedTiming = isSet(m_options.loggedTiming);
    request.follow = isSet(m_options.follow);
    if (isSet(m_options.find)) {
        if (!hasLog) {
            return Failure{QStringLiteral("--find needs a log to search")};
        }
        // An imported log's channels are known once it is imported; it is searched then.
        const Result<QString> log = logPath();
        // When logPath fails, log is false and the condition is parsed against the empty channel
        // set channelsOfLog returns for a failed path. The path's own fault is told later, in
        // read().
        const bool foreign = log && LogImport::isForeignLog(*log);
        const Result<FindCondition> condition =
            foreign ? Result<FindCondition>(FindCondition())
                    : FindCondition::parse(value(m_options.find), channelsOfLog());
        if (!condition) {
            return Failure{QStringLiteral("--find: %1").arg(condition.error())};
        }
        request.find = value(m_options.find);
    }
    if (isSet(m_options.play)) {
        if (!hasLog) {
            return Failure{QStringLiteral("--play needs a log to play")};
        }
        request.play = true;
    }
    return request;
}

// Checks the log first and then the file name. For --export-csv "" with no log, the missing log is
// the fault told. Every option gets the word "export", even --snapshots.
std::optional<FailedRequest> RequestReader::needsLogAndFile(const QCommandLineOption &option,
                                                            bool hasLog) const
{
    if (!hasLog) {
        return failed(QStringLiteral("%1 needs a log to export").arg(dashed(option)));
    }
    if (value(option).isEmpty()) {
        return failed(QStringLiteral("%1 needs a file name").arg(dashed(option)));
    }
    return std::nullopt;
}

// A --channel that cannot be read is dropped here, not reported, so a condition is parsed against
// the log's own channels. formulas() reports the fault itself when read() calls it.
LogChannels RequestReader::channelsOfLog() const
{
    const Result<QString> log = logPath();
    if (!log || log->isEmpty()) {
        return LogChannels();
    }
    const Result<std::vector<ChannelFormula>> own = formulas();
    return withFormulas(LogChannels::of(*log), *log, own ? *own : std::vector<ChannelFormula>())
        .channels;
}

Result<std::vector<ChannelFormula>> RequestReader::formulas() const
{
    std::vector<ChannelFormula> formulas;
    // Definitions are read in the order given. The first one that cannot be read stops the loop
    // with its error, and the others are not looked at.
    for (const QString &definition : m_parser.values(m_options.channel)) {
        Result<ChannelFormula> formula = ChannelFormula::fromDefinition(definition);
        if (!formula) {
            return Failure{QStringLiteral("--channel: %1").arg(formula.error())};
        }
        formulas.push_back(std::move(*formula));
    }
    const Result<QString> log = logPath();
    // A log that is not there is said by the action itself.
    if (!formulas.empty() && log && !log->isEmpty() && QFileInfo::exists(*log)) {
        // Only the first note is told, even when several formulas cannot be offered on this log.
        const OfferedFormulas offered = withFormulas(LogChannels::of(*log), *log, formulas);
        if (!offered.notes.isEmpty()) {
            return Failure{QStringLiteral("--channel: %1").arg(offered.notes.constFirst())};
        }
    }
    return formulas;
}

CommandLineRequest RequestReader::table(bool hasLog) const
{
    if (!hasLog) {
        return failed(QStringLiteral("--table needs a log to fold"));
    }
    // The suffix is lowercased, so "OUT.CSV" is accepted. A name with no suffix gives an empty
    // suffix and is refused, which also covers --table "".
    const QString suffix = QFileInfo(value(m_options.table)).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("tsv")) {
        return failed(QStringLiteral("--table writes a .csv or a .tsv file, not '%1'")
                          .arg(value(m_options.table)));
    }
    TableRequest request;
    // X, Y and Z are checked in that order. A missing one gets the shared message, and a blank one
    // names its option.
    for (const auto &[option, into] :
         {std::pair(&m_options.tableX, &request.x), std::pair(&m_options.tableY, &request.y),
          std::pair(&m_options.tableZ, &request.z)}) {
        if (!isSet(*option)) {
            return failed(QStringLiteral("--table needs --x, --y and --z"));
        }
        // A value of only spaces is refused, but an accepted value is stored untrimmed.
        if (value(*option).trimmed().isEmpty()) {
            return failed(QStringLiteral("%1 needs a reading or a channel").arg(dashed(*option)));
        }
        *into = value(*option);
    }
    for (const auto &[option, into] : {std::pair(&m_options.xEdges, &request.xEdges),
                                       std::pair(&m_options.yEdges, &request.yEdges)}) {
        if (!isSet(*option)) {
            continue;
        }
        // Unset edges leave the request's default, so the cells are found from the readings.
        Result<CellEdges> edges = CellEdges::read(value(*option));
        if (!edges) {
            return failed(QStringLiteral("%1: %2").arg(dashed(*option), edges.error()));
        }
        *into = std::move(*edges);
    }
    if (isSet(m_options.where)) {
        Result<FindCondition> condition =
            FindCondition::parse(value(m_options.where), channelsOfLog());
        if (!condition) {
            return failed(QStringLiteral("--where: %1").arg(condition.error()));
        }
        request.where = std::move(*condition);
    }
    request.target = absolute(value(m_options.table));
    if (isSet(m_options.compare)) {
        Result<QString> reference = referenceToCompare();
        if (!reference) {
            return failed(reference.error());
        }
        request.reference = *reference;
    }
    request.all = isSet(m_options.tableAll);
    return request;
}

// A value of spaces is refused as missing. Otherwise the path goes to notALogToCompare, which
// reports a missing file, a folder or a special file.
Result<QString> RequestReader::referenceToCompare() const
{
    if (value(m_options.compare).trimmed().isEmpty()) {
        return Failure{QStringLiteral("--compare needs the reference drive's log")};
    }
    const QString path = absolute(value(m_options.compare));
    if (const QString why = notALogToCompare(path); !why.isEmpty()) {
        return Failure{why};
    }
    return path;
}

// Checks in this order: log, output suffix, fuel table, axes, dead time and condition. Unlike
// --table, --x and --y may be left out, and the request keeps its defaults for them.
CommandLineRequest RequestReader::correct(bool hasLog) const
{
    if (!hasLog) {
        return failed(QStringLiteral("--correct needs a log to read the mixture from"));
    }
    const QString suffix = QFileInfo(value(m_options.correct)).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("tsv")) {
        return failed(QStringLiteral("--correct writes a .csv or a .tsv file, not '%1'")
                          .arg(value(m_options.correct)));
    }
    if (!isSet(m_options.fuelTable) || value(m_options.fuelTable).trimmed().isEmpty()) {
        return failed(QStringLiteral("--correct needs --fuel-table, the table copied from the "
                                     "ECU's software"));
    }
    CorrectRequest request;
    request.target = absolute(value(m_options.correct));
    request.fuelTable = absolute(value(m_options.fuelTable));
    for (const auto &[option, into] :
         {std::pair(&m_options.tableX, &request.x), std::pair(&m_options.tableY, &request.y)}) {
        if (isSet(*option)) {
            if (value(*option).trimmed().isEmpty()) {
                return failed(
                    QStringLiteral("%1 needs a reading or a channel").arg(dashed(*option)));
            }
            *into = value(*option);
        }
    }
    // Taken as typed, with no check here. It is empty when --target is not given.
    request.mixtureTarget = value(m_options.mixtureTarget);
    if (isSet(m_options.deadTime)) {
        bool ok = false;
        const double time = value(m_options.deadTime).toDouble(&ok);
        // Written as !(time >= 0) so that a NaN, for which every comparison is false, is refused
        // along with a negative time. "0" is accepted and "-0.5" is refused.
        if (!ok || !(time >= 0)) {
            return failed(QStringLiteral("--dead-time is a time of zero or more, not '%1'")
                              .arg(value(m_options.deadTime)));
        }
        request.deadTime = time;
    }
    if (isSet(m_options.where)) {
        Result<FindCondition> condition =
            FindCondition::parse(value(m_options.where), channelsOfLog());
        if (!condition) {
            return failed(QStringLiteral("--where: %1").arg(condition.error()));
        }
        request.where = std::move(*condition);
    }
    return request;
}

CommandLineRequest RequestReader::chart(bool hasLog) const
{
    if (!hasLog) {
        return failed(QStringLiteral("--chart needs a log to draw"));
    }
    // Checked before the suffix so that --chart "" is told a file name is missing rather than
    // given a suffix message.
    if (value(m_options.chart).isEmpty()) {
        return failed(QStringLiteral("--chart needs a file name"));
    }
    const QString suffix = QFileInfo(value(m_options.chart)).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
        return failed(QStringLiteral("--chart writes a .png or an .svg file, not '%1'")
                          .arg(value(m_options.chart)));
    }
    ChartRequest request;
    // The log's channels are looked up only when --readings is given. Without it, the split below
    // yields no names at all.
    const LogChannels channels = isSet(m_options.readings) ? channelsOfLog() : LogChannels();
    // Empty pieces are skipped, so "RPM,,TPS," gives two names.
    for (const QString &name : value(m_options.readings).split(u',', Qt::SkipEmptyParts)) {
        std::optional<int> reading = readingOfName(name);
        // A logger channel is tried only when the log has some. Otherwise an unknown name falls
        // through to the message listing the built-in readings.
        if (!reading && channels.loggerCount() > 0) {
            // Any channel the logger wrote beside the log, named as a condition names it.
            const Result<int> channel = channels.resolve(name);
            if (!channel) {
                return failed(QStringLiteral("--readings: %1").arg(channel.error()));
            }
            reading = *channel;
        }
        if (!reading) {
            return failed(QStringLiteral("--readings: '%1' is not one of %2")
                              .arg(name.trimmed(), readingNameList()));
        }
        // Each reading once, as the Drive window lists it: a name repeated draws no strip more.
        if (!request.readings.contains(*reading)) {
            request.readings.append(*reading);
        }
    }
    if (isSet(m_options.size)) {
        // Static, so the expression is compiled once. At most five digits per side keeps toInt far
        // from overflow before the range check.
        static const QRegularExpression sizeForm(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
        const QRegularExpressionMatch match = sizeForm.match(value(m_options.size));
        // A text that does not match gives 0 by 0, which the range check refuses. "1600x900" and
        // "1600X900" pass. "150x150", "1600 x 900" and "20000x900" fail.
        const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (width < 200 || height < 150 || width > 10000 || height > 10000) {
            return failed(QStringLiteral("--size: '%1' is not WIDTHxHEIGHT from 200x150 to "
                                         "10000x10000")
                              .arg(value(m_options.size)));
        }
        request.width = width;
        request.height = height;
    }
    request.target = absolute(value(m_options.chart));
    if (isSet(m_options.compare)) {
        Result<QString> reference = referenceToCompare();
        if (!reference) {
            return failed(reference.error());
        }
        request.reference = *reference;
        // An unreadable --align is simply not stored here. read() has already refused it before
        // chart() is called.
        if (isSet(m_options.align)) {
            // Checked below, with every other use of --align.
            if (const Result<AlignmentChoice> alignment =
                    AlignmentChoice::read(value(m_options.align))) {
                request.alignment = *alignment;
            }
        }
    }
    return request;
}

// Checks the options' combinations from the most general to the most particular. It then reads the
// one action's own options, and only at the end turns the log path into a request. Each step
// returns the first fault it meets.
CommandLineRequest RequestReader::read()
{
    // --map is refused before --import is handled, so --map alone never reaches the import reader.
    if (isSet(m_options.map) && !isSet(m_options.import)) {
        return failed(QStringLiteral("--map goes with --import"));
    }
    if (isSet(m_options.import)) {
        return readImport();
    }
    QString snapshotTarget;
    if (isSet(m_options.snapshot)) {
        // --snapshot WHERE OUT.bmp log: the picture's name comes before the log.
        if (isSet(m_options.snapshots)) {
            return failed(QStringLiteral("--snapshot or --snapshots, not both"));
        }
        // Exactly two positional arguments are needed: the picture, then the log. Only the
        // picture's name is checked for emptiness here; an empty log name is caught by logPath.
        if (m_logs.size() != 2 || m_logs.constFirst().isEmpty()) {
            return failed(QStringLiteral("--snapshot needs a place, a picture to write and a log"));
        }
        const Result<GoToTarget> target = GoToTarget::parse(value(m_options.snapshot));
        if (!target) {
            return failed(QStringLiteral("--snapshot: %1").arg(target.error()));
        }
        // "--snapshot 50% out.png drive.log" gives snapshotTarget <working folder>/out.png and
        // leaves m_logs holding only "drive.log". Every check that follows therefore sees one log.
        snapshotTarget = absolute(m_logs.takeFirst());
    }
    // Reached with more than one log only without --snapshot. With it, the count was checked
    // above.
    if (m_logs.size() > 1) {
        return failed(QStringLiteral("one log at a time, but %1 were given").arg(m_logs.size()));
    }
    // The checks of the window's options come first, as they always have, so that a line that
    // is wrong twice is told the same first fault.
    const bool hasLog = !m_logs.isEmpty();
    const Result<RunRequest> running = run(hasLog);
    if (!running) {
        return failed(running.error());
    }
    // The eight actions that write something and exit. With none, the window opens. With two or
    // more, the line is refused below.
    const int exports = int(isSet(m_options.exportCsv)) + int(isSet(m_options.exportLog)) +
                        int(isSet(m_options.snapshots)) + int(isSet(m_options.snapshot)) +
                        int(isSet(m_options.chart)) + int(isSet(m_options.table)) +
                        int(isSet(m_options.stats)) + int(isSet(m_options.correct));
    if (exports > 1) {
        return failed(QStringLiteral("one export at a time"));
    }
    if ((isSet(m_options.readings) || isSet(m_options.size)) && !isSet(m_options.chart)) {
        return failed(QStringLiteral("--readings and --size go with --chart"));
    }
    // --x, --y and --where are also allowed with --correct. --z and the edges are not, so
    // "--correct ... --z AFR" is told "--z goes with --table".
    if (!isSet(m_options.table)) {
        for (const QCommandLineOption *option :
             {&m_options.tableX, &m_options.tableY, &m_options.tableZ, &m_options.xEdges,
              &m_options.yEdges, &m_options.where}) {
            const bool correcting = isSet(m_options.correct) &&
                                    (option == &m_options.tableX || option == &m_options.tableY ||
                                     option == &m_options.where);
            if (isSet(*option) && !correcting) {
                return failed(QStringLiteral("%1 goes with --table").arg(dashed(*option)));
            }
        }
    }
    if (isSet(m_options.compare) && !isSet(m_options.table) && !isSet(m_options.chart)) {
        return failed(QStringLiteral("--compare goes with --table or --chart"));
    }
    if (isSet(m_options.tableAll) && !isSet(m_options.table)) {
        return failed(QStringLiteral("--table-all goes with --table"));
    }
    // --table-all with --table but without --compare passes the check above and is refused here.
    for (const QCommandLineOption *option : {&m_options.tableAll, &m_options.align}) {
        if (isSet(*option) && !isSet(m_options.compare)) {
            return failed(QStringLiteral("%1 goes with --compare").arg(dashed(*option)));
        }
    }
    // --align is read once here for every action. chart() later stores it only when it could be
    // read.
    if (isSet(m_options.align)) {
        if (const Result<AlignmentChoice> alignment = AlignmentChoice::read(value(m_options.align));
            !alignment) {
            return failed(QStringLiteral("--align: %1").arg(alignment.error()));
        }
    }
    if (!isSet(m_options.correct)) {
        for (const QCommandLineOption *option :
             {&m_options.fuelTable, &m_options.mixtureTarget, &m_options.deadTime}) {
            if (isSet(*option)) {
                return failed(QStringLiteral("%1 goes with --correct").arg(dashed(*option)));
            }
        }
    }
    // Read before the check on where --channel may go, but its fault is told after it. A misplaced
    // --channel is therefore told that first, even when its definition is also wrong.
    const Result<std::vector<ChannelFormula>> own = formulas();
    if (isSet(m_options.channel) &&
        !(isSet(m_options.table) || isSet(m_options.chart) || isSet(m_options.correct) ||
          isSet(m_options.exportCsv) || isSet(m_options.stats))) {
        return failed(QStringLiteral("--channel goes with --table, --chart, --export-csv or "
                                     "--stats; in the window, Chart > Channels of Your Own"));
    }
    if (!own) {
        return failed(own.error());
    }
    // Kept as a Result: a failing path is reported only by the branches below that need a log.
    const Result<QString> log = logPath();
    // Without a window there is no Import dialog: another logger's log, whatever its name, is
    // brought in first, not read as a log of records.
    if (exports > 0 && log && !log->isEmpty() &&
        (LogImport::isForeignLog(*log) || LogImport::startsLikeForeignLog(*log))) {
        return FailedRequest{
            QStringLiteral("%1: %2 is another logger's log, not one of this player's; bring it "
                           "in first with --import %2 [OUT.log]")
                .arg(QLatin1String(ProgramName), *log),
            1};
    }
    // A single snapshot has no span. It takes its place from --snapshot and its picture from
    // snapshotTarget, set when the arguments were first read.
    if (isSet(m_options.snapshot)) {
        if (isSet(m_options.from) || isSet(m_options.to)) {
            return failed(QStringLiteral("--snapshot takes one place; --from and --to go with "
                                         "--snapshots"));
        }
        if (!log) {
            return failed(log.error());
        }
        SnapshotRequest request;
        request.logPath = *log;
        request.at = value(m_options.snapshot);
        request.target = snapshotTarget;
        return request;
    }
    // With no export, the request from run() is the answer, given the log path. An empty path
    // opens the window with no log.
    if (exports == 0) {
        if (isSet(m_options.from) || isSet(m_options.to)) {
            return failed(QStringLiteral(
                "--from and --to go with --export-csv, --export-log, --snapshots or --stats"));
        }
        if (!log) {
            return failed(log.error());
        }
        RunRequest request = *running;
        request.logPath = *log;
        return request;
    }
    // The span is checked before the log, so a bad --from is told first. An empty path here gets a
    // message of its own, since no log was named.
    if (isSet(m_options.stats)) {
        const Result<SpanPlaces> places = span();
        if (!places) {
            return failed(places.error());
        }
        if (!log || log->isEmpty()) {
            return failed(log ? QStringLiteral("--stats needs a log to sum up") : log.error());
        }
        return StatsRequest{*log, *places, *own};
    }
    // Here exactly one export is set, and it is neither --snapshot nor --stats, which have
    // returned. When none of the first five is set, it can only be --snapshots.
    const QCommandLineOption &option = isSet(m_options.exportCsv)   ? m_options.exportCsv
                                       : isSet(m_options.exportLog) ? m_options.exportLog
                                       : isSet(m_options.chart)     ? m_options.chart
                                       : isSet(m_options.table)     ? m_options.table
                                       : isSet(m_options.correct)   ? m_options.correct
                                                                    : m_options.snapshots;
    // Only --table, --correct and --chart have readers of their own. The other exports are built
    // at the end from option alone.
    std::optional<CommandLineRequest> drawn;
    if (isSet(m_options.table)) {
        drawn = table(hasLog);
    } else if (isSet(m_options.correct)) {
        drawn = correct(hasLog);
    } else if (isSet(m_options.chart)) {
        drawn = chart(hasLog);
    }
    // A fault from the action's own reader is told before the log and file checks below.
    if (drawn && std::holds_alternative<FailedRequest>(*drawn)) {
        return *drawn;
    }
    // The readers above already checked the log and the file name for --table, --correct and
    // --chart. This decides only for --export-csv, --export-log and --snapshots.
    if (const auto fault = needsLogAndFile(option, hasLog)) {
        return *fault;
    }
    const Result<SpanPlaces> places = span();
    if (!places) {
        return failed(places.error());
    }
    if (!log) {
        return failed(log.error());
    }
    if (auto *table = drawn ? std::get_if<TableRequest>(&*drawn) : nullptr) {
        table->logPath = *log;
        table->span = *places;
        table->formulas = *own;
        return *drawn;
    }
    // The correction request is given the log and the formulas, but no span.
    if (auto *correcting = drawn ? std::get_if<CorrectRequest>(&*drawn) : nullptr) {
        correcting->logPath = *log;
        correcting->formulas = *own;
        return *drawn;
    }
    if (auto *chart = drawn ? std::get_if<ChartRequest>(&*drawn) : nullptr) {
        chart->logPath = *log;
        chart->span = *places;
        chart->formulas = *own;
        return *drawn;
    }
    // The one export left is --export-csv, --export-log or --snapshots. Its value is the file or
    // folder to write, made absolute.
    const QString target = absolute(value(option));
    if (isSet(m_options.snapshots)) {
        SnapshotRequest request;
        request.logPath = *log;
        request.target = target;
        request.each = true;
        request.span = *places;
        return request;
    }
    ExportRequest request;
    request.logPath = *log;
    request.target = target;
    // False means --export-log. The formulas are passed to either kind.
    request.csv = isSet(m_options.exportCsv);
    request.span = *places;
    request.formulas = *own;
    return request;
}

} // namespace

// Prints "<program>: <log>: <what>" to standard error and returns 1, so a caller can return the
// result as its exit status. qPrintable converts in the local 8-bit encoding.
int complainAboutLog(const QString &logPath, const QString &what)
{
    std::fprintf(stderr, "%s: %s: %s\n", ProgramName, qPrintable(logPath), qPrintable(what));
    return 1;
}

int complainAboutTarget(const QString &logPath, const QString &target, const QString &what)
{
    // Names the target only when the message does not already: with target "a.csv", the message
    // "cannot write a.csv" is printed as it is, while "disk full" becomes "a.csv: disk full".
    return complainAboutLog(
        logPath, what.contains(target) ? what : QStringLiteral("%1: %2").arg(target, what));
}

CommandLineRequest parseCommandLine(const QStringList &arguments, const QString &workingFolder,
                                    const QString &version)
{
    QCommandLineParser parser;
    // Qt spells its options with one dash ("-platform"); so do we, with two as well.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options after the log are still options, so "drive.log --play" plays.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Built once and kept alive until read() returns, since the parser, ours() and the reader all
    // refer to these same objects.
    const Options options;
    parser.addOptions({options.help, options.version});
    for (const QCommandLineOption *option : options.ours()) {
        parser.addOption(*option);
    }
    // Qt's own options are known here only to be let through to QApplication.
    for (const char *name : kQtOptionsWithValue) {
        parser.addOption(
            QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    }
    for (const char *name : kQtFlags) {
        parser.addOption(QCommandLineOption(QLatin1String(name)));
    }
    // Declared once, but the parser takes any number of positional arguments. read() decides how
    // many are allowed.
    parser.addPositionalArgument(QStringLiteral("log"), QString());

    if (!parser.parse(arguments)) {
        // The parser's own words name the option without its dashes; ours quote it as typed.
        const QStringList unknown = parser.unknownOptionNames();
        const auto typed = [&arguments](const QString &name) {
            // mid(1) skips the program's own name. Only the part before "=" is compared, so a
            // value is never quoted back.
            for (const QString &argument : arguments.mid(1)) {
                const QString bare = argument.section(u'=', 0, 0);
                if (bare == u'-' + name || bare == QStringLiteral("--") + name) {
                    return argument.section(u'=', 0, 0);
                }
            }
            return QStringLiteral("--") + name;
        };
        if (!unknown.isEmpty()) {
            return failed(QStringLiteral("unknown option '%1'").arg(typed(unknown.constFirst())));
        }
        // Any other failure here is taken as an option missing its value. The first dashed
        // argument whose name appears in the parser's error text is the one named. When none
        // matches, the parser's own text is passed on.
        for (const QString &argument : arguments.mid(1)) {
            if (parser.errorText().contains(argument.section(u'=', 0, 0)) &&
                argument.startsWith(u'-')) {
                return failed(QStringLiteral("option '%1' needs a value").arg(argument));
            }
        }
        return failed(parser.errorText());
    }

    // Help wins over version and over every check that follows, so "--help --bogus-combination"
    // still shows the help.
    if (parser.isSet(options.help)) {
        return ShowTextRequest{helpText()};
    }
    if (parser.isSet(options.version)) {
        return ShowTextRequest{QStringLiteral("%1 %2\n").arg(QLatin1String(ProgramName), version)};
    }
    // An option given twice would leave one of its values unused without a word
    // ("--export-csv a --export-csv b" wrote only b).
    for (const QCommandLineOption *option : options.ours()) {
        if (option != &options.channel &&
            parser.optionNames().count(option->names().constFirst()) > 1) {
            return failed(
                QStringLiteral("%1 is given more than once; give it once").arg(dashed(*option)));
        }
    }
    // Reached only with a parse that succeeded and no option repeated, so the reader sees at most
    // one value per option except --channel.
    return RequestReader(parser, options, workingFolder).read();
}

} // namespace Veltrane
