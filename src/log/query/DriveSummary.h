// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/ChunkedVector.h"
#include "log/file/LogRecord.h"
#include "log/file/ReadingValue.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace Veltrane {

// The lowest and the highest value of a reading over some records; empty when none of them holds
// a number. Floats: a chart needs no more, and they halve what a long log's summary holds.
struct ValueRange {
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();

    bool empty() const { return !(low <= high); }
    // A reading as the float it is kept as; beyond a float's range, its largest.
    static float narrowed(double value)
    {
        return static_cast<float>(std::clamp(value, double(std::numeric_limits<float>::lowest()),
                                             double(std::numeric_limits<float>::max())));
    }
    void take(double value)
    {
        const float v = narrowed(value);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    void take(const ValueRange &other)
    {
        low = std::min(low, other.low);
        high = std::max(high, other.high);
    }
    friend bool operator==(const ValueRange &, const ValueRange &) = default;
};

// Every reading's range over one run of records.
using RunRanges = std::array<ValueRange, LogRecord::ReadingCount>;

// What a chart of the whole drive draws from: for each reading, the lowest and highest value of
// every run of RunRecords records, and of every LevelFactor runs of the level below, so that the
// range over any span is put together from a few dozen entries however long the log. A single
// spike among millions of records is kept in every level above it. About 0.9 bytes a record for
// all thirteen readings.
class DriveSummary final {
public:
    static constexpr qint64 RunRecords = 128;
    static constexpr qint64 LevelFactor = 8;

    void clear();
    // Adds the next record's readings.
    void append(const ReadingValues &readings);
    // Adds the next RunRecords records at once, summed up elsewhere (by a worker); only when the
    // records so far are whole runs.
    void appendRun(const RunRanges &run);
    // Drops the records after the last whole run, for a log read on from there.
    void dropPartialRun();
    // Sets the records after the last whole run, fewer than RunRecords, summed up elsewhere.
    void setPartialRun(const RunRanges &run, qint64 records);

    qint64 recordCount() const { return completeRuns() * RunRecords + m_tailRecords; }
    qint64 completeRuns() const { return qint64(m_levels.front().size()); }
    // Every reading's range over run index of level (0 the finest), complete runs only.
    int levelCount() const { return int(m_levels.size()); }
    qint64 levelSize(int level) const { return qint64(m_levels[std::size_t(level)].size()); }
    const RunRanges &entry(int level, qint64 index) const
    {
        return m_levels[std::size_t(level)][std::size_t(index)];
    }

    // The range of reading over records first to before end (from 1), taken over the whole runs
    // that hold them: it may take in a few records either side, never leaves one out.
    ValueRange range(int reading, qint64 first, qint64 end) const;
    // The same for every reading whose bit is set in readings, in one pass over the runs: what a
    // chart of several strips takes for each pixel column. The others are empty.
    RunRanges ranges(quint32 readings, qint64 first, qint64 end) const;
    // Every reading's range over runs firstRun to before endRun.
    ValueRange runRange(int reading, qint64 firstRun, qint64 endRun) const;

    std::size_t heapBytes() const;

private:
    // Calls take with every run entry that together cover runs firstRun to before endRun: the
    // edges at each level, the middle from the level above, and the tail past the whole runs.
    template <typename Take> void visitRuns(qint64 firstRun, qint64 endRun, const Take &take) const;
    // Small chunks: each level keeps at most one in reserve.
    using Level = ChunkedVector<RunRanges, 256>;
    void foldUp();

    std::vector<Level> m_levels = std::vector<Level>(1);
    RunRanges m_tail;
    qint64 m_tailRecords = 0;
};

} // namespace Veltrane
