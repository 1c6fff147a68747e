// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/index/LogTimeline.h"
#include "log/query/CellStatistics.h"
#include "log/query/ReadingFold.h"
#include "log/query/RecordScan.h"

#include <QString>

#include <optional>
#include <vector>

namespace Veltrane {

// How a second drive, the reference, lines up with the drive shown: at each time into this
// drive, the reference stands offsetMs later into its own. Both starting together is none.
struct DriveAlignment {
    qint64 offsetMs = 0;
    bool operator==(const DriveAlignment &) const = default;

    // The reference's time at time into this drive.
    qint64 referenceMs(qint64 shownMs) const { return shownMs + offsetMs; }
    // The reference's record at or before the aligned time of shownMs; none before its first
    // or past its last.
    std::optional<qint64> referenceRecordAt(const LogTimeline &reference, qint64 shownMs) const;
    // Record shown of this drive against record of the reference.
    static DriveAlignment ofRecords(const LogTimeline &shown, qint64 shownRecord,
                                    const LogTimeline &reference, qint64 referenceRecord);
};

// An alignment as a user asks for it: "start" (both from their first record), "mark:N,M" (the
// N-th mark of this drive against the M-th of the reference, as the Marks dialog numbers them
// from 1) or "offset:SECONDS" (the reference that much later).
struct AlignmentChoice {
    enum class Kind { Start, Marks, Offset };
    Kind kind = Kind::Start;
    int shownMark = 0;
    int referenceMark = 0;
    double seconds = 0;

    static Result<AlignmentChoice> read(const QString &text);
    // The alignment of shown (its marks' records in order) against reference; why not, where a
    // mark named is not there or a record not counted.
    Result<DriveAlignment> resolve(const LogTimeline &shown, const std::vector<qint64> &shownMarks,
                                   const LogTimeline &reference,
                                   const std::vector<qint64> &referenceMarks) const;
};

// The records of the reference that stand against a span of the drive shown, to be read beside
// it: where the read starts, the first record, and the reference's channels.
struct ReferenceSpan {
    QString name;
    ScanStart start;
    qint64 first = 1;
    LogChannels channels;
};

// Two drives folded onto the same cells, cell by cell: each drive's value of a kind and their
// difference (this less the reference), or their ratio in per cent.
enum class ComparedValue { Shown, Reference, Difference, Ratio };
std::optional<double> comparedValue(const CellStatistics &shown, const CellStatistics &reference,
                                    CellValue value, ComparedValue compared);

// The table of the difference of the two folds (alike in plan), as foldTableText writes one
// fold's: "A/F mean, this drive less the reference: MAF by RPM", a cell left empty where either
// drive has no value; with all, the table of this drive, of the reference and of the difference,
// one after another, each followed by its counts.
QString comparisonTableText(const ReadingFold &shown, const ReadingFold &reference, CellValue value,
                            QChar separator, bool all);

} // namespace Veltrane
