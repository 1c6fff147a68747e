// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLine.h"

#include "base/LocalFileUrl.h"
#include "log/file/LogRecord.h"
#include "log/index/GoToTarget.h"
#include "log/player/PlayPace.h"
#include "log/query/FindCondition.h"
#include "log/query/ReadingFold.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <optional>

namespace Veltrane {
namespace {

// The options QGuiApplication and QApplication take for themselves; they reach QApplication
// untouched, so a user can still say -platform or -style.
constexpr std::array kQtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name",   "qmljsdebugger"};
constexpr std::array kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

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
               "                 save the picture Snapshot saves, at a record, and exit (PNG when\n"
               "                 OUT ends in .png); no display is needed\n"
               "  --snapshots FOLDER\n"
               "                 save a picture of each record into a folder, and exit\n"
               "  --chart OUT.png|OUT.svg\n"
               "                 draw the readings over the whole drive, as the Drive window\n"
               "                 does, and exit; no display is needed\n"
               "  --readings NAMES\n"
               "                 the readings --chart draws, such as RPM,TPS,Water,A/F\n"
               "  --size WIDTHxHEIGHT\n"
               "                 the size of the chart in pixels (1600x900)\n"
               "  --table OUT.csv --x NAME --y NAME --z NAME\n"
               "                 fold the drive onto a table of X by Y: the mean of Z and the\n"
               "                 count of records in each cell, as CSV (TSV for .tsv), and exit\n"
               "  --x-edges EDGES, --y-edges EDGES\n"
               "                 the table's cell edges, \"500 1000 1500\" or FROM:TO:STEP; found\n"
               "                 from the readings when not given\n"
               "  --where CONDITION\n"
               "                 only the records where a condition holds go in the table\n"
               "  --from WHERE, --to WHERE\n"
               "                 the first and the last record to export, to chart or to fold, as\n"
               "                 --goto reads them\n"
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

// A reading by its name as the window shows it, in any case; -1 for none.
int readingOfName(const QString &name)
{
    for (std::size_t i = 0; i < LogRecord::ReadingNames.size(); ++i) {
        if (name.compare(QLatin1String(LogRecord::ReadingNames[i]), Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

} // namespace

Result<CellEdges> cellEdgesOf(const QString &text)
{
    return CellEdges::read(text);
}

namespace {

QString readingNameList()
{
    QStringList names;
    for (const char *name : LogRecord::ReadingNames) {
        names << QLatin1String(name);
    }
    return names.join(QStringLiteral(", "));
}

QString complaint(const QString &what)
{
    return QStringLiteral("%1: %2 (see %1 --help)").arg(QLatin1String(ProgramName), what);
}

// The log's absolute path; nothing for a file: URL of another host.
std::optional<QString> absoluteLogPath(const QString &argument, const QString &workingFolder)
{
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

} // namespace

CommandLineRequest parseCommandLine(const QStringList &arguments, const QString &workingFolder,
                                    const QString &version)
{
    const auto fail = [](const QString &what) {
        CommandLineRequest failed;
        failed.action = CommandLineRequest::Action::Fail;
        failed.text = complaint(what);
        return failed;
    };

    QCommandLineParser parser;
    // Qt spells its options with one dash ("-platform"); so do we, with two as well.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(
        QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")});
    const QCommandLineOption showVersion(
        QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption goTo(QStringLiteral("goto"), QString(), QStringLiteral("where"));
    const QCommandLineOption pace(QStringLiteral("pace"), QString(), QStringLiteral("factor"));
    const QCommandLineOption loggedTiming(QStringLiteral("logged-timing"));
    const QCommandLineOption play(QStringLiteral("play"));
    const QCommandLineOption follow(QStringLiteral("follow"));
    const QCommandLineOption find(QStringLiteral("find"), QString(), QStringLiteral("condition"));
    const QCommandLineOption exportCsv(QStringLiteral("export-csv"), QString(),
                                       QStringLiteral("file"));
    const QCommandLineOption exportLog(QStringLiteral("export-log"), QString(),
                                       QStringLiteral("file"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("where"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("where"));
    const QCommandLineOption snapshot(QStringLiteral("snapshot"), QString(),
                                      QStringLiteral("where"));
    const QCommandLineOption snapshots(QStringLiteral("snapshots"), QString(),
                                       QStringLiteral("folder"));
    const QCommandLineOption import(QStringLiteral("import"), QString(), QStringLiteral("source"));
    const QCommandLineOption map(QStringLiteral("map"), QString(), QStringLiteral("map"));
    const QCommandLineOption chart(QStringLiteral("chart"), QString(), QStringLiteral("file"));
    const QCommandLineOption readings(QStringLiteral("readings"), QString(),
                                      QStringLiteral("names"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("size"));
    const QCommandLineOption table(QStringLiteral("table"), QString(), QStringLiteral("file"));
    const QCommandLineOption tableX(QStringLiteral("x"), QString(), QStringLiteral("name"));
    const QCommandLineOption tableY(QStringLiteral("y"), QString(), QStringLiteral("name"));
    const QCommandLineOption tableZ(QStringLiteral("z"), QString(), QStringLiteral("name"));
    const QCommandLineOption xEdges(QStringLiteral("x-edges"), QString(), QStringLiteral("edges"));
    const QCommandLineOption yEdges(QStringLiteral("y-edges"), QString(), QStringLiteral("edges"));
    const QCommandLineOption where(QStringLiteral("where"), QString(), QStringLiteral("condition"));
    parser.addOptions({help,   showVersion, goTo,      pace,     loggedTiming, play,     follow,
                       find,   exportCsv,   exportLog, from,     to,           snapshot, snapshots,
                       import, map,         chart,     readings, size,         table,    tableX,
                       tableY, tableZ,      xEdges,    yEdges,   where});
    // Qt's own options are known here only to be let through to QApplication.
    for (const char *name : kQtOptionsWithValue) {
        parser.addOption(
            QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    }
    for (const char *name : kQtFlags) {
        parser.addOption(QCommandLineOption(QLatin1String(name)));
    }
    parser.addPositionalArgument(QStringLiteral("log"), QString());

    if (!parser.parse(arguments)) {
        // The parser's own words name the option without its dashes; ours quote it as typed.
        const QStringList unknown = parser.unknownOptionNames();
        const auto typed = [&arguments](const QString &name) {
            for (const QString &argument : arguments.mid(1)) {
                const QString bare = argument.section(u'=', 0, 0);
                if (bare == u'-' + name || bare == QStringLiteral("--") + name) {
                    return argument.section(u'=', 0, 0);
                }
            }
            return QStringLiteral("--") + name;
        };
        if (!unknown.isEmpty()) {
            return fail(QStringLiteral("unknown option '%1'").arg(typed(unknown.constFirst())));
        }
        for (const QString &argument : arguments.mid(1)) {
            if (parser.errorText().contains(argument.section(u'=', 0, 0)) &&
                argument.startsWith(u'-')) {
                return fail(QStringLiteral("option '%1' needs a value").arg(argument));
            }
        }
        return fail(parser.errorText());
    }

    if (parser.isSet(help)) {
        CommandLineRequest shown;
        shown.action = CommandLineRequest::Action::ShowHelp;
        shown.text = helpText();
        return shown;
    }
    if (parser.isSet(showVersion)) {
        CommandLineRequest shown;
        shown.action = CommandLineRequest::Action::ShowVersion;
        shown.text = QStringLiteral("%1 %2\n").arg(QLatin1String(ProgramName), version);
        return shown;
    }
    // An option given twice would leave one of its values unused without a word
    // ("--export-csv a --export-csv b" wrote only b).
    for (const QCommandLineOption *option :
         {&goTo, &pace,  &loggedTiming, &play,      &follow, &find,   &exportCsv, &exportLog,
          &from, &to,    &snapshot,     &snapshots, &import, &map,    &chart,     &readings,
          &size, &table, &tableX,       &tableY,    &tableZ, &xEdges, &yEdges,    &where}) {
        const QString name = option->names().constFirst();
        if (parser.optionNames().count(name) > 1) {
            return fail(QStringLiteral("--%1 is given more than once; give it once").arg(name));
        }
    }
    const auto absolute = [&workingFolder](const QString &path) {
        return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
    };
    if (parser.isSet(map) && !parser.isSet(import)) {
        return fail(QStringLiteral("--map goes with --import"));
    }
    if (parser.isSet(import)) {
        const QStringList rest = parser.positionalArguments();
        if (parser.value(import).isEmpty()) {
            return fail(QStringLiteral("--import needs a log to bring in"));
        }
        if (rest.size() > 1) {
            return fail(
                QStringLiteral("--import writes one log, but %1 were given").arg(rest.size()));
        }
        CommandLineRequest request;
        request.action = CommandLineRequest::Action::Import;
        request.importSource = absolute(parser.value(import));
        if (!rest.isEmpty() && !rest.constFirst().isEmpty()) {
            request.importTarget = absolute(rest.constFirst());
        }
        if (parser.isSet(map)) {
            request.importMap = absolute(parser.value(map));
        }
        return request;
    }
    QStringList logs = parser.positionalArguments();
    QString snapshotTarget;
    if (parser.isSet(snapshot)) {
        // --snapshot WHERE OUT.bmp log: the picture's name comes before the log.
        if (parser.isSet(snapshots)) {
            return fail(QStringLiteral("--snapshot or --snapshots, not both"));
        }
        if (logs.size() != 2 || logs.constFirst().isEmpty()) {
            return fail(QStringLiteral("--snapshot needs a place, a picture to write and a log"));
        }
        const Result<GoToTarget> target = GoToTarget::parse(parser.value(snapshot));
        if (!target) {
            return fail(QStringLiteral("--snapshot: %1").arg(target.error()));
        }
        snapshotTarget = absolute(logs.takeFirst());
    }
    if (logs.size() > 1) {
        return fail(QStringLiteral("one log at a time, but %1 were given").arg(logs.size()));
    }
    CommandLineRequest request;
    if (parser.isSet(goTo)) {
        if (logs.isEmpty()) {
            return fail(QStringLiteral("--goto needs a log to go in"));
        }
        const Result<GoToTarget> target = GoToTarget::parse(parser.value(goTo));
        if (!target) {
            return fail(QStringLiteral("--goto: %1").arg(target.error()));
        }
        request.goTo = parser.value(goTo);
    }
    if (parser.isSet(pace)) {
        const std::optional<int> factor = PlayPace::readFactor(parser.value(pace));
        if (!factor) {
            return fail(QStringLiteral("--pace: '%1' is not one of %2")
                            .arg(parser.value(pace), PlayPace::factorList()));
        }
        request.pace = *factor;
    }
    request.loggedTiming = parser.isSet(loggedTiming);
    request.follow = parser.isSet(follow);
    if (parser.isSet(find)) {
        if (logs.isEmpty()) {
            return fail(QStringLiteral("--find needs a log to search"));
        }
        const Result<FindCondition> condition = FindCondition::parse(parser.value(find));
        if (!condition) {
            return fail(QStringLiteral("--find: %1").arg(condition.error()));
        }
        request.find = parser.value(find);
    }
    if (parser.isSet(play)) {
        if (logs.isEmpty()) {
            return fail(QStringLiteral("--play needs a log to play"));
        }
        request.play = true;
    }
    const int exports = int(parser.isSet(exportCsv)) + int(parser.isSet(exportLog)) +
                        int(parser.isSet(snapshots)) + int(parser.isSet(snapshot)) +
                        int(parser.isSet(chart)) + int(parser.isSet(table));
    if (exports > 1) {
        return fail(QStringLiteral("one export at a time"));
    }
    if ((parser.isSet(readings) || parser.isSet(size)) && !parser.isSet(chart)) {
        return fail(QStringLiteral("--readings and --size go with --chart"));
    }
    if (!parser.isSet(table)) {
        for (const QCommandLineOption *option :
             {&tableX, &tableY, &tableZ, &xEdges, &yEdges, &where}) {
            if (parser.isSet(*option)) {
                return fail(
                    QStringLiteral("--%1 goes with --table").arg(option->names().constFirst()));
            }
        }
    } else {
        if (logs.isEmpty()) {
            return fail(QStringLiteral("--table needs a log to fold"));
        }
        const QString suffix = QFileInfo(parser.value(table)).suffix().toLower();
        if (suffix != QLatin1String("csv") && suffix != QLatin1String("tsv")) {
            return fail(QStringLiteral("--table writes a .csv or a .tsv file, not '%1'")
                            .arg(parser.value(table)));
        }
        for (const auto &[option, into] :
             {std::pair(&tableX, &request.tableX), std::pair(&tableY, &request.tableY),
              std::pair(&tableZ, &request.tableZ)}) {
            const QString name = option->names().constFirst();
            if (!parser.isSet(*option)) {
                return fail(QStringLiteral("--table needs --x, --y and --z"));
            }
            *into = readingOfName(parser.value(*option).trimmed());
            if (*into < 0) {
                return fail(QStringLiteral("--%1: '%2' is not one of %3")
                                .arg(name, parser.value(*option), readingNameList()));
            }
        }
        for (const auto &[option, into] :
             {std::pair(&xEdges, &request.tableXEdges), std::pair(&yEdges, &request.tableYEdges)}) {
            if (!parser.isSet(*option)) {
                continue;
            }
            const Result<CellEdges> edges = cellEdgesOf(parser.value(*option));
            if (!edges) {
                return fail(
                    QStringLiteral("--%1: %2").arg(option->names().constFirst(), edges.error()));
            }
            *into = parser.value(*option);
        }
        if (parser.isSet(where)) {
            const Result<FindCondition> condition = FindCondition::parse(parser.value(where));
            if (!condition) {
                return fail(QStringLiteral("--where: %1").arg(condition.error()));
            }
            request.tableWhere = parser.value(where);
        }
    }
    if (parser.isSet(chart)) {
        if (logs.isEmpty()) {
            return fail(QStringLiteral("--chart needs a log to draw"));
        }
        if (parser.value(chart).isEmpty()) {
            return fail(QStringLiteral("--chart needs a file name"));
        }
        const QString suffix = QFileInfo(parser.value(chart)).suffix().toLower();
        if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
            return fail(QStringLiteral("--chart writes a .png or an .svg file, not '%1'")
                            .arg(parser.value(chart)));
        }
        for (const QString &name : parser.value(readings).split(u',', Qt::SkipEmptyParts)) {
            const int reading = readingOfName(name.trimmed());
            if (reading < 0) {
                return fail(QStringLiteral("--readings: '%1' is not one of %2")
                                .arg(name.trimmed(), readingNameList()));
            }
            request.chartReadings.append(reading);
        }
        if (parser.isSet(size)) {
            static const QRegularExpression sizeForm(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
            const QRegularExpressionMatch match = sizeForm.match(parser.value(size));
            const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
            const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
            if (width < 200 || height < 150 || width > 10000 || height > 10000) {
                return fail(QStringLiteral("--size: '%1' is not WIDTHxHEIGHT from 200x150 to "
                                           "10000x10000")
                                .arg(parser.value(size)));
            }
            request.chartWidth = width;
            request.chartHeight = height;
        }
    }
    if (parser.isSet(snapshot)) {
        if (parser.isSet(from) || parser.isSet(to)) {
            return fail(QStringLiteral("--snapshot takes one place; --from and --to go with "
                                       "--snapshots"));
        }
        request.action = CommandLineRequest::Action::Snapshot;
        request.snapshotAt = parser.value(snapshot);
        request.snapshotTarget = snapshotTarget;
    } else if (exports == 1) {
        const QCommandLineOption &option = parser.isSet(exportCsv)   ? exportCsv
                                           : parser.isSet(exportLog) ? exportLog
                                           : parser.isSet(chart)     ? chart
                                           : parser.isSet(table)     ? table
                                                                     : snapshots;
        const QString name = QStringLiteral("--") + option.names().constFirst();
        if (logs.isEmpty()) {
            return fail(QStringLiteral("%1 needs a log to export").arg(name));
        }
        if (parser.value(option).isEmpty()) {
            return fail(QStringLiteral("%1 needs a file name").arg(name));
        }
        for (const QCommandLineOption *place : {&from, &to}) {
            if (!parser.isSet(*place)) {
                continue;
            }
            const Result<GoToTarget> target = GoToTarget::parse(parser.value(*place));
            if (!target) {
                return fail(
                    QStringLiteral("--%1: %2").arg(place->names().constFirst(), target.error()));
            }
        }
        request.exportFrom = parser.value(from);
        request.exportTo = parser.value(to);
        if (parser.isSet(chart)) {
            request.action = CommandLineRequest::Action::Chart;
            request.chartTarget = absolute(parser.value(option));
        } else if (parser.isSet(table)) {
            request.action = CommandLineRequest::Action::Table;
            request.tableTarget = absolute(parser.value(option));
        } else if (parser.isSet(snapshots)) {
            request.action = CommandLineRequest::Action::Snapshot;
            request.snapshotEach = true;
            request.snapshotTarget = absolute(parser.value(option));
        } else {
            request.action = CommandLineRequest::Action::Export;
            request.exportCsv = parser.isSet(exportCsv);
            request.exportTarget = absolute(parser.value(option));
        }
    } else if (parser.isSet(from) || parser.isSet(to)) {
        return fail(
            QStringLiteral("--from and --to go with --export-csv, --export-log or --snapshots"));
    }
    if (!logs.isEmpty()) {
        // An empty name would otherwise become the working folder.
        if (logs.constFirst().isEmpty()) {
            return fail(QStringLiteral("no file name given"));
        }
        const std::optional<QString> path = absoluteLogPath(logs.constFirst(), workingFolder);
        if (!path) {
            return fail(QStringLiteral("'%1' is not a local file").arg(logs.constFirst()));
        }
        request.logPath = *path;
    }
    return request;
}

} // namespace Veltrane
