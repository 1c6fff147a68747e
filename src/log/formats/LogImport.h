// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "base/TargetFile.h"
#include "log/formats/ImportMap.h"
#include "log/formats/ImportSource.h"
#include "log/formats/SpanExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <functional>

#include <memory>

namespace Veltrane {

// Another logger's log brought in as a log of this player's own: a record a row, line 1 the row's
// time after the log's start ("2026/11/14 08:12:03.225"), then the thirteen readings as the
// source writes them (a decimal comma as a point), converted where the map says so. A cell the
// row leaves empty takes the last value of its column for as long as the map holds values (a
// second unless it says otherwise), then "-"; a reading the source has no value for is written
// "-".
class ChannelsWriter;

class LogImport final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::LogImport)
public:
    // Where the time of the first record comes from: a map file, the log itself (a capture date
    // in its header), the file's name, or, failing those, when the file was last written.
    enum class StartBase { Map, Source, Name, Modified };
    // "as the log says", for a summary.
    static QString startBaseText(StartBase base);

    // What is to be brought in: the source, read up to its first row, and the map.
    struct Plan {
        QString sourcePath;
        std::unique_ptr<ImportSource> source;
        ImportMap map;
        // When the source was last written: its start, when it says none itself.
        QDateTime modified;
        // After a write: the cells of mapped columns that held something other than a number
        // (text, "2,50" where a comma separates cells), each of which kept the value before it.
        qint64 cellsWithoutNumber = 0;
        // After a write: the markers the source holds, each on the record it stood before (the
        // last record for one after every row), with that record's date/time line, for the
        // marks beside the log written.
        struct Marker {
            qint64 record = 0;
            QString dateLine;
            QString note;
        };
        std::vector<Marker> markers;
        // After a write: the readings whose column held its last value over a row without one.
        QStringList heldReadings;
        // After a write: where every column was kept as a channel beside the log; empty when
        // none was (a log written to a pipe).
        QString channelsPath;

        // When the first record was logged: the map's start, the source's own, a date and time
        // in the source's name, or its modification time.
        QDateTime start() const;
        StartBase startBase() const;
        // Where the start comes from, and how a date that could be read two ways was read: "as
        // the log says: 12/07/2024 read month first, as its clock has AM and PM".
        QString startNote() const;
    };

    // The files that are brought in rather than opened: ".csv", ".tsv", ".msl" and ".mlg".
    static bool isForeignLog(const QString &path);
    // Whether a file of any name is another logger's log by its first line: a header of channel
    // names separated by commas ("Time,RPM,Speed"), or a logger's quoted signature
    // ("\"MS2Extra Rel 2.1.0p"). A log of this player's starts with a date and time, and holds
    // neither. False for what cannot be read, which the reader of the log says.
    static bool startsLikeForeignLog(const QString &path);
    // How much of the source a plan reads: all of it, to be written, or its head, to be shown.
    enum class Look { Whole, Head };
    // Reads the source's header and recognises its form; a map file, when given, changes the map.
    static Result<Plan> inspect(const QString &sourcePath, const QString &mapPath = {},
                                Look look = Look::Whole);
    // "drive.log" beside "drive.csv"; "drive-imported.log" beside another logger's "drive.log".
    static QString defaultTarget(const QString &sourcePath);
    // Writes the log whole or not at all (TargetFile): a source that cannot be read (which line,
    // which column) writes nothing, nor does a cancel. Never writes over the source, nor from a
    // plan that looked at its head only. Gives the records written. A target named ByProgram (the
    // default target) is never a link followed.
    static Result<qint64> write(Plan &plan, const QString &target, const Progress &progress = {},
                                TargetNaming naming = TargetNaming::ByUser);
    // The first records the plan would write, as the log would hold them, for a preview.
    static Result<QByteArray> preview(Plan &plan, qint64 records);
    // When the first record was logged, as its line 1 will say, and where that comes from: the
    // plan's start (startBaseText()), or the rows' own dates and times.
    struct FirstTime {
        QString dateLine;
        QString from;
    };
    static Result<FirstTime> firstTime(Plan &plan);

private:
    // Brings the source's rows in, at most mostRecords of them, handing the log's text to
    // flush in pieces; flushError says why flush failed. With channels, every column's values go
    // to it too, a record a row.
    static Result<qint64> convert(Plan &plan, const std::function<bool(const QByteArray &)> &flush,
                                  const std::function<QString()> &flushError,
                                  const Progress &progress, qint64 mostRecords,
                                  ChannelsWriter *channels = nullptr);
};

} // namespace Veltrane
