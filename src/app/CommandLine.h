// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/query/CellEdges.h"

#include <QString>
#include <QStringList>

namespace Veltrane {

// What the command line asks of the program. It is read before anything needs a display, so
// that --help and --version work on a machine without one.
struct CommandLineRequest {
    enum class Action { Run, ShowHelp, ShowVersion, Fail, Export, Snapshot, Import, Chart, Table };

    Action action = Action::Run;
    // The log to open at start-up, as an absolute path; empty when none was given.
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
    // --export-csv or --export-log: the file to write (an absolute path), whether it is a CSV,
    // and the span as --from and --to gave it (places Go to reads; empty for either end).
    QString exportTarget;
    bool exportCsv = false;
    QString exportFrom;
    QString exportTo;
    // --snapshot WHERE OUT: the place and the picture to write (PNG when OUT ends in ".png");
    // --snapshots FOLDER: a picture of each record of the span into the folder (snapshotTarget
    // then names the folder and snapshotAt is empty). Absolute paths.
    QString snapshotAt;
    QString snapshotTarget;
    bool snapshotEach = false;
    // --import SOURCE [OUT] [--map MAP]: another logger's log to bring in, the log to write
    // (beside the source by default) and a map file. Absolute paths; importMap empty for none.
    QString importSource;
    QString importTarget;
    QString importMap;
    // --chart OUT.png|OUT.svg: a picture of the readings over time (chartReadings, by their
    // index in the record; none for the Drive window's first four), chartWidth by chartHeight
    // pixels, over the span --from and --to give (exportFrom, exportTo). An absolute path.
    QString chartTarget;
    QList<int> chartReadings;
    int chartWidth = 1600;
    int chartHeight = 900;
    // --table OUT.csv|OUT.tsv: the log folded onto a table of X by Y (readings by their index),
    // each cell's mean of Z and its count of records, over the span --from and --to give, of the
    // records --where's condition holds for. The edges as typed ("500 1000 1500" or
    // "500:7000:500"), empty for edges found from the readings. An absolute path.
    QString tableTarget;
    int tableX = 1;
    int tableY = 3;
    int tableZ = 12;
    QString tableXEdges;
    QString tableYEdges;
    QString tableWhere;
    // The help or version text for standard output, or the one-line complaint for standard error.
    QString text;
};

// A table's edges as --x-edges and --y-edges take them: "500 1000 1500" or FROM:TO:STEP.
Result<CellEdges> cellEdgesOf(const QString &text);

// The program's name as the user types it, used in the help and in every complaint.
inline constexpr char ProgramName[] = "veltrane-log-player";

// Reads arguments (the program's own path first). A relative log path is taken from
// workingFolder; a file: URL, as some launchers pass, is taken as its local path. Qt's own
// options (-platform, -style, ...) are let through for QApplication to take.
CommandLineRequest parseCommandLine(const QStringList &arguments, const QString &workingFolder,
                                    const QString &version);

} // namespace Veltrane
