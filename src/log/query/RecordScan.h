// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"
#include "log/file/LogRecord.h"
#include "log/file/RecordIndex.h"
#include "log/query/FindCondition.h"

#include <QByteArrayView>

#include <QString>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace Veltrane {

class LineReader;

// Every reading's bit, in channel order.
inline constexpr quint32 EveryReading = (1u << LogRecord::ReadingCount) - 1;
// Set beside the readings' bits where a scan's visits read the records' date/time lines too
// (RecordScan::dateLine()).
inline constexpr quint32 WithDateLine = 1u << LogRecord::ReadingCount;

// Where a scan starts, said on the thread that holds the log's index, so that the scan can open
// its reader on the thread that reads it: records firstRecord to before endRecord of the log at
// path, with near an index entry at or before the first record's start, noted in the file as it
// is now, when the index holds one.
struct ScanStart {
    QString path;
    qint64 firstRecord = 1;
    qint64 endRecord = std::numeric_limits<qint64>::max();
    std::optional<RecordIndex::Entry> near;
    quint32 wanted = EveryReading;
};

// Reads a log's records one after the other through a reader of its own, in slices of time, so
// that a search or a count through a long log can show how far it is and be cancelled between
// slices.
class RecordScan final {
public:
    // Called for each record read; false ends the scan there.
    using Visit = std::function<bool(qint64 record, const ReadingValues &readings)>;

    static constexpr quint32 AllReadings = EveryReading;

    // reader stands at the start of record firstRecord; the scan ends before endRecord, or at
    // the end of the log (a short final record included). Only the readings whose bits are set
    // in wanted are read as numbers; the others have none.
    RecordScan(std::unique_ptr<LineReader> reader, qint64 firstRecord, qint64 endRecord,
               qint64 fileSize, quint32 wanted = AllReadings);
    // Opens a reader of its own on the calling thread and moves it to start; why the log cannot
    // be opened otherwise. A read that fails on the way to start leaves the scan failed().
    static Result<std::unique_ptr<RecordScan>> open(const ScanStart &start);
    // Reads start's records to their end (or until visit ends it) on the calling thread, asking
    // progress between slices, which cancels when it says so; why not, when the log cannot be
    // read. visit is given the scan too, for what it tells of the record (readingLines()).
    using VisitOf =
        std::function<bool(const RecordScan &scan, qint64 record, const ReadingValues &readings)>;
    static Result<> readAll(const ScanStart &start, const Progress &progress, const VisitOf &visit);
    ~RecordScan();
    Q_DISABLE_COPY_MOVE(RecordScan)

    // Reads records for about budgetMs (all that are left when budgetMs is negative); true when
    // the scan is over: its end reached, a visit ended it, or reading failed.
    bool run(int budgetMs, const Visit &visit);
    bool over() const { return m_over; }
    bool failed() const;
    QString errorString() const;
    // How much of what is to be read has been read, 0 to 99 while the scan runs.
    int percent() const;
    // The record the next run reads first.
    qint64 nextRecord() const { return m_next; }
    // How many reading lines the record last read has: fewer than all for a short final record,
    // whose missing lines are no lines at all, not lines that hold no number.
    int readingLines() const { return m_readingLines; }
    // Where in the file the record after the one last read starts: a read that goes on from
    // there later starts at it (RecordIndex::Entry), without reading the records before again.
    qint64 offset() const;
    // The date/time line of the record last read, as the file holds it, where the scan was
    // asked for them (WithDateLine); valid until the next record is read.
    QByteArrayView dateLine() const { return m_dateLine; }

private:
    bool readRecord(ReadingValues &readings);
    bool readRecordLineByLine(ReadingValues &readings);

    std::unique_ptr<LineReader> m_reader;
    qint64 m_first;
    qint64 m_next;
    qint64 m_end;
    qint64 m_startOffset;
    qint64 m_fileSize;
    quint32 m_wanted;
    int m_readingLines = 0;
    // A member, so that the lines of each record are not cleared before they are found.
    std::array<QByteArrayView, LogRecord::LineCount> m_lines;
    QByteArrayView m_dateLine;
    // The date/time line copied, where a record is read line by line and its lines do not stay.
    QByteArray m_dateLineCopy;
    bool m_over = false;
};

} // namespace Veltrane
