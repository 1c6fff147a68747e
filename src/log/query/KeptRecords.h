// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"
#include "log/file/LogRecord.h"
#include "log/file/ReadingValue.h"
#include "log/query/RecordFilter.h"
#include "log/query/RecordScan.h"

#include <array>
#include <optional>
#include <vector>

namespace Veltrane {

// The records of a span that a filter kept, each reading as a float (NaN where it holds no number):
// what a table or a scatter of any two readings needs, so that choosing other readings, cells or
// colours draws again at once, without reading the log.
class KeptRecords final {
public:
    void add(qint64 record, const ReadingValues &readings);
    // Counts a record the filter left out.
    void skip() { ++m_read; }
    // Takes in the records of the span that follows, emptying after as it goes.
    void append(KeptRecords &&after);
    // Makes room for records, so that a long read does not copy what it kept as it grows.
    void reserve(qint64 records);

    // The most records kept, about 1.2 GB of memory: more is refused with a reason.
    static constexpr qint64 MostRecords = 20000000;

    std::size_t size() const { return m_records.size(); }
    const std::vector<qint64> &records() const { return m_records; }
    const std::vector<float> &readings(int reading) const
    {
        return m_readings[std::size_t(reading)];
    }
    // The records read, kept or not.
    qint64 recordsRead() const { return m_read; }
    // Where record lies among those kept; none when it was left out.
    std::optional<std::size_t> indexOf(qint64 record) const;
    std::size_t heapBytes() const;

private:
    std::vector<qint64> m_records;
    std::array<std::vector<float>, LogRecord::ReadingCount> m_readings;
    qint64 m_read = 0;
};

// Reads the records of start's span through a reader opened on the calling thread and keeps
// those filter keeps, cancelled through progress.
Result<KeptRecords> keepRecords(const ScanStart &start, RecordFilter filter,
                                const Progress &progress);
// The same for parts, spans of one log that follow one another, each read at once on a thread of
// its own (the first on the calling thread, which alone is told the progress): the records kept
// are those one read of them all would keep, the transient rule's included. expectedRecords, the
// records the log is known to hold, makes room for them before they are read.
// A part holds at most undecidedAtMost records whole; one that would hold more (its rule's
// reading long absent) has the span read again in one piece. More than mostKept records kept by
// the parts together stop the read at once, refused.
inline constexpr qint64 UndecidedAtMost = 250000;
Result<KeptRecords> keepRecordsInParts(const std::vector<ScanStart> &parts,
                                       const RecordFilter &filter, const Progress &progress,
                                       qint64 expectedRecords = 0,
                                       qint64 undecidedAtMost = UndecidedAtMost,
                                       qint64 mostKept = KeptRecords::MostRecords);

} // namespace Veltrane
