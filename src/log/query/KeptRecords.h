// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/LargeArray.h"
#include "base/Progress.h"
#include "base/Result.h"
#include "log/file/LogRecord.h"
#include "log/file/ReadingValue.h"
#include "log/query/RecordFilter.h"
#include "log/query/RecordScan.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Veltrane {

// The numbers of the records kept, in order: only a count while every record from the first on
// is kept (a span read whole), each record's distance from the first once one is left out.
class KeptRecordNumbers final {
public:
    explicit KeptRecordNumbers(std::shared_ptr<BlockPool> pool = {}) : m_offsets(std::move(pool)) {}
    // False where record lies more records after the first than are told apart.
    bool add(qint64 record);
    // Takes in the numbers of after, which follow these.
    bool append(const KeptRecordNumbers &after);
    void reserve(qint64 records) { m_reserve = std::max<qint64>(0, records); }

    std::size_t size() const { return m_count; }
    qint64 at(std::size_t i) const
    {
        return m_dense ? m_first + qint64(i) : m_first + qint64(m_offsets[i]);
    }
    std::optional<std::size_t> indexOf(qint64 record) const;
    std::size_t heapBytes() const { return m_offsets.heapBytes(); }

private:
    void spread();

    qint64 m_first = 0;
    std::size_t m_count = 0;
    bool m_dense = true;
    qint64 m_reserve = 0;
    LargeArray<quint32> m_offsets;
};

// The records of a span that a filter kept, with the readings asked for, each a float (NaN where
// it holds no number): what a table or a scatter of them needs, so that choosing other cells or
// colours, or another of those readings, draws again at once without reading the log. A reading
// not kept is read alone later (withReadings).
class KeptRecords final {
public:
    // Keeps the readings whose bits are set in readings, in memory taken from pool where given.
    explicit KeptRecords(quint32 readings = EveryReading, std::shared_ptr<BlockPool> pool = {});
    KeptRecords(KeptRecords &&) noexcept = default;
    KeptRecords &operator=(KeptRecords &&) noexcept = default;
    Q_DISABLE_COPY(KeptRecords)

    // False where record cannot be told apart from the first (a span of billions of records).
    bool add(qint64 record, const ReadingValues &readings);
    // Counts a record the filter left out.
    void skip() { ++m_read; }
    // Takes in the records of the span that follows, emptying after as it goes.
    bool append(KeptRecords &&after);
    // Makes room for records, so that a long read does not copy what it kept as it grows.
    void reserve(qint64 records);

    // The most records kept, about 1.2 GB of memory with every reading: more is refused with a
    // reason.
    static constexpr qint64 MostRecords = 20000000;

    std::size_t size() const { return m_recordNumbers->size(); }
    qint64 recordAt(std::size_t i) const { return m_recordNumbers->at(i); }
    const KeptRecordNumbers &records() const { return *m_recordNumbers; }
    // The readings kept, one bit a reading.
    quint32 readingsHeld() const { return m_held; }
    bool holds(int reading) const
    {
        return reading >= 0 && reading < LogRecord::ReadingCount && ((m_held >> reading) & 1U);
    }
    // A reading's values, one a record kept; empty for a reading not kept.
    std::span<const float> readings(int reading) const;
    // The records read, kept or not.
    qint64 recordsRead() const { return m_read; }
    // Where record lies among those kept; none when it was left out.
    std::optional<std::size_t> indexOf(qint64 record) const
    {
        return m_recordNumbers->indexOf(record);
    }
    std::size_t heapBytes() const;

    // The same records with more readings, values[r] the values of reading r at each of them;
    // those kept already are shared, not copied.
    using Column = LargeArray<float>;
    KeptRecords withReadings(std::vector<std::pair<int, Column>> values) const;

private:
    KeptRecords(const KeptRecords &from, quint32 held);

    quint32 m_held = 0;
    std::shared_ptr<BlockPool> m_pool;
    // Shared with the records made from these by withReadings, which only read them.
    std::shared_ptr<KeptRecordNumbers> m_recordNumbers;
    std::array<std::shared_ptr<Column>, LogRecord::ReadingCount> m_columns;
    qint64 m_read = 0;
};

// Reads the records of start's span through a reader opened on the calling thread and keeps
// those filter keeps, cancelled through progress.
// The readings kept are those of start.wanted; start.wanted is widened to the readings filter
// looks at for the read.
Result<KeptRecords> keepRecords(const ScanStart &start, RecordFilter filter,
                                const Progress &progress, std::shared_ptr<BlockPool> pool = {});
// The same for parts, spans of one log that follow one another, each read at once on a thread of
// its own (the first on the calling thread, which alone is told the progress): the records kept
// are those one read of them all would keep, the transient rule's included. expectedRecords, the
// records the log is known to hold, makes room for them before they are read.
// A part holds at most undecidedAtMost records whole; one that would hold more (its rule's
// reading long absent) has the span read again in one piece. More than mostKept records kept by
// the parts together stop the read at once, refused.
inline constexpr qint64 UndecidedAtMost = 250000;
// Whether a span of records is read in two halves at once. Only where each half has a core of its
// own beside the window's: on two cores, the halves were measured no faster than one piece (see
// the figures), so there one piece reads, with no half to take in after it.
bool readsInHalves(qint64 records, unsigned cores);
Result<KeptRecords> keepRecordsInParts(const std::vector<ScanStart> &parts,
                                       const RecordFilter &filter, const Progress &progress,
                                       qint64 expectedRecords = 0,
                                       qint64 undecidedAtMost = UndecidedAtMost,
                                       qint64 mostKept = KeptRecords::MostRecords,
                                       std::shared_ptr<BlockPool> pool = {});
// kept with the readings of the bits of readings read too, from span, the start of the read that
// kept them; why not, when the log cannot be read or no longer holds those records.
Result<KeptRecords> withReadingsRead(const KeptRecords &kept, quint32 readings,
                                     const ScanStart &span, const Progress &progress,
                                     std::shared_ptr<BlockPool> pool = {});

} // namespace Veltrane
