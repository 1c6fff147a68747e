// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/DriveComparison.h"

#include "base/Result.h"
#include "log/query/CellEdges.h"
#include "log/query/FindCondition.h"
#include "log/query/FormulaChannels.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace Veltrane {

// What the command line asks of the program: one request a action, each with only what that
// action needs. It is read before anything needs a display, so that --help and --version work on
// a machine without one. Paths are absolute.

// The span --from and --to name: places Go to reads, empty for either end of the log.
struct SpanPlaces {
    QString from;
    QString to;
    bool given() const { return !from.isEmpty() || !to.isEmpty(); }
};

// The window, with a log to open at start-up (empty for none) and how to play it.
struct RunRequest {
    QString logPath;
    // Where in it to go, as --goto gave it (a place Go to reads); empty for the first record.
    QString goTo;
    // Play's pace (an index of PlayPace::Factors), --logged-timing, and --play once it is open.
    int pace = 3;
    bool loggedTiming = false;
    bool play = false;
    // --follow: Play, Fast Forward and End wait at the end of the log for the next record.
    bool follow = false;
    // --find: open the log at the first record this condition holds for.
    QString find;
};

// --help or --version: the text for standard output.
struct ShowTextRequest {
    QString text;
};

// An option the program cannot take: the one-line complaint for standard error.
struct FailedRequest {
    QString text;
    // 2 for a command line that is wrong, 1 for one that is right but cannot be done.
    int status = 2;
};

// --export-csv or --export-log: the span of the log written as a CSV or as a log.
struct ExportRequest {
    QString logPath;
    QString target;
    bool csv = false;
    SpanPlaces span;
    // --channel: channels of the user's own, for a run without a window.
    std::vector<ChannelFormula> formulas;
};

// --snapshot WHERE OUT: the picture at a place (PNG when OUT ends in ".png"); --snapshots
// FOLDER: a picture of each record of the span into the folder.
struct SnapshotRequest {
    QString logPath;
    QString target;
    bool each = false;
    // --snapshot's place; empty for --snapshots.
    QString at;
    SpanPlaces span;
};

// --import SOURCE [OUT] [--map MAP]: another logger's log to bring in, the log to write (empty:
// beside the source) and a map file (empty for none).
struct ImportRequest {
    QString source;
    QString target;
    QString map;
};

// --chart OUT.png|OUT.svg: the readings over time (by their index in the record; none for the
// Drive window's first four), width by height pixels, over the span.
struct ChartRequest {
    QString logPath;
    QString target;
    QList<int> readings;
    int width = 1600;
    int height = 900;
    SpanPlaces span;
    std::vector<ChannelFormula> formulas;
    // --compare REF.log: a second drive drawn under this one, lined up as --align says.
    QString reference;
    AlignmentChoice alignment;
};

// --table OUT.csv|OUT.tsv: the log folded onto a table of X by Y (readings by their index), each
// cell's mean of Z and its count of records, over the span, of the records --where's condition
// holds for. The edges as typed ("500 1000 1500" or "500:7000:500"), empty for edges found from
// the readings.
struct TableRequest {
    QString logPath;
    QString target;
    // X, Y and Z as named: a reading, or a channel the logger wrote, which only the log knows.
    QString x = QStringLiteral("RPM");
    QString y = QStringLiteral("MAF");
    QString z = QStringLiteral("A/F");
    std::optional<CellEdges> xEdges;
    std::optional<CellEdges> yEdges;
    std::optional<FindCondition> where;
    SpanPlaces span;
    std::vector<ChannelFormula> formulas;
    // --compare: the reference drive, folded onto the same cells; the table written is the
    // difference, or with all this drive's, the reference's and the difference.
    QString reference;
    bool all = false;
};

// --correct: what to change in a fuel table pasted from an ECU's software, from the drive's
// records that tell the truth of the mixture.
struct CorrectRequest {
    QString logPath;
    // The corrections of every cell as CSV, or the new table in the layout pasted for .tsv.
    QString target;
    QString fuelTable;
    // The channels of the table's axes: the engine speed and the load, in the breakpoints' unit.
    QString x = QStringLiteral("RPM");
    QString y = QStringLiteral("MAP");
    // "14.7", "lambda:1.00" or a channel; the ECU's own target where it logs one when empty.
    QString mixtureTarget;
    // The injectors' dead time in the table's unit, for a table of pulse widths.
    std::optional<double> deadTime;
    std::optional<FindCondition> where;
    std::vector<ChannelFormula> formulas;
};

// --stats: what every channel did between two records (--from, --to), as the two cursors of the
// strips tell it.
struct StatsRequest {
    QString logPath;
    SpanPlaces span;
    std::vector<ChannelFormula> formulas;
};

using CommandLineRequest =
    std::variant<RunRequest, ShowTextRequest, FailedRequest, ExportRequest, SnapshotRequest,
                 ImportRequest, ChartRequest, TableRequest, StatsRequest, CorrectRequest>;

// The program's name as the user types it, used in the help and in every complaint.
inline constexpr char ProgramName[] = "veltrane-log-player";

// Says what on standard error as the program's complaint about the log at logPath
// ("veltrane-log-player: drive.log: what"), and gives the exit status of work not done: 1.
int complainAboutLog(const QString &logPath, const QString &what);
// The same for a complaint about the target written, which names it where what does not.
int complainAboutTarget(const QString &logPath, const QString &target, const QString &what);

// Reads arguments (the program's own path first). A relative log path is taken from
// workingFolder; a file: URL, as some launchers pass, is taken as its local path. Qt's own
// options (-platform, -style, ...) are let through for QApplication to take.
CommandLineRequest parseCommandLine(const QStringList &arguments, const QString &workingFolder,
                                    const QString &version);

} // namespace Veltrane
