// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/DriveSummary.h"

namespace Veltrane {

void DriveSummary::clear()
{
    // One empty level 0 is kept, because completeRuns and foldUp read the first level.
    m_levels.clear();
    m_levels.emplace_back();
    m_tail = RunRanges();
    m_tailRecords = 0;
}

void DriveSummary::append(const ReadingValues &readings)
{
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (readings[i]) {
            // A reading without a number leaves its range as it is, so a run where it never had
            // one stays empty.
            m_tail[i].take(*readings[i]);
        }
    }
    // Every 128th record closes the run into level 0 and starts an empty tail.
    if (++m_tailRecords == RunRecords) {
        m_levels.front().push_back(m_tail);
        m_tail = RunRanges();
        m_tailRecords = 0;
        foldUp();
    }
}

void DriveSummary::appendRun(const RunRanges &run)
{
    // Precondition: no partial run is pending; otherwise its records would be counted out of
    // order.
    Q_ASSERT(m_tailRecords == 0);
    m_levels.front().push_back(run);
    foldUp();
}

void DriveSummary::dropPartialRun()
{
    m_tail = RunRanges();
    m_tailRecords = 0;
}

void DriveSummary::setPartialRun(const RunRanges &run, qint64 records)
{
    Q_ASSERT(records >= 0 && records < RunRecords);
    // With zero records the tail is empty, whatever run holds.
    m_tail = records > 0 ? run : RunRanges();
    m_tailRecords = records;
}

void DriveSummary::foldUp()
{
    // A level gains an entry each time the level below completes LevelFactor of them.
    for (std::size_t level = 0; m_levels[level].size() % LevelFactor == 0; ++level) {
        if (level + 1 == m_levels.size()) {
            m_levels.emplace_back();
        }
        const Level &below = m_levels[level];
        RunRanges folded;
        // Combines the last 8 entries of the level below, reading by reading.
        for (std::size_t i = below.size() - LevelFactor; i < below.size(); ++i) {
            for (std::size_t r = 0; r < folded.size(); ++r) {
                folded[r].take(below[i][r]);
            }
        }
        m_levels[level + 1].push_back(folded);
    }
}

ValueRange DriveSummary::range(int reading, qint64 first, qint64 end) const
{
    first = std::max<qint64>(first, 1);
    end = std::min(end, recordCount() + 1);
    if (first >= end) {
        return {};
    }
    // Records count from 1, runs from 0. Example: first 130 and end 300 give runs 1 to before 3,
    // which hold records 129 to 384.
    return runRange(reading, (first - 1) / RunRecords, (end - 2) / RunRecords + 1);
}

template <typename Take>
void DriveSummary::visitRuns(qint64 firstRun, qint64 endRun, const Take &take) const
{
    // A span past the whole runs takes in the tail. Order does not matter, because take keeps only
    // the lowest and the highest value.
    if (endRun > completeRuns()) {
        if (m_tailRecords > 0) {
            take(m_tail);
        }
        endRun = completeRuns();
    }
    qint64 a = std::max<qint64>(firstRun, 0);
    qint64 b = endRun;
    const auto takeAll = [&](std::size_t level, qint64 from, qint64 to) {
        for (qint64 i = from; i < to; ++i) {
            take(m_levels[level][std::size_t(i)]);
        }
    };
    // The edges at each level, the middle from the level above, wherever that level holds it.
    for (std::size_t level = 0; a < b; ++level) {
        // Example: runs 3 to 70. Level 0 takes entries 3 to 7 and 64 to 69, and level 1 takes
        // entries 1 to 7: 18 entries in all.
        const qint64 up = (a + LevelFactor - 1) / LevelFactor;
        const qint64 upEnd = b / LevelFactor;
        // Climbs only where the level above exists and holds the whole middle; otherwise it takes
        // the rest at this level.
        if (level + 1 < m_levels.size() && up < upEnd &&
            upEnd <= qint64(m_levels[level + 1].size())) {
            takeAll(level, a, up * LevelFactor);
            takeAll(level, upEnd * LevelFactor, b);
            a = up;
            b = upEnd;
        } else {
            takeAll(level, a, b);
            break;
        }
    }
}

ValueRange DriveSummary::runRange(int reading, qint64 firstRun, qint64 endRun) const
{
    ValueRange result;
    const auto r = std::size_t(reading);
    visitRuns(firstRun, endRun, [&](const RunRanges &run) { result.take(run[r]); });
    return result;
}

RunRanges DriveSummary::ranges(quint32 readings, qint64 first, qint64 end) const
{
    RunRanges result;
    first = std::max<qint64>(first, 1);
    end = std::min(end, recordCount() + 1);
    if (first >= end || readings == 0) {
        return result;
    }
    // Lists the wanted reading indices once, so that each run entry touches only those.
    std::array<std::size_t, LogRecord::ReadingCount> wanted{};
    std::size_t count = 0;
    for (std::size_t r = 0; r < wanted.size(); ++r) {
        if ((readings & (1u << r)) != 0) {
            wanted[count++] = r;
        }
    }
    visitRuns((first - 1) / RunRecords, (end - 2) / RunRecords + 1, [&](const RunRanges &run) {
        for (std::size_t k = 0; k < count; ++k) {
            result[wanted[k]].take(run[wanted[k]]);
        }
    });
    return result;
}

std::size_t DriveSummary::heapBytes() const
{
    // Counts the capacity of the levels vector and each level's own heap bytes; the tail is held
    // inline.
    std::size_t bytes = m_levels.capacity() * sizeof(Level);
    for (const Level &level : m_levels) {
        bytes += level.heapBytes();
    }
    return bytes;
}

} // namespace Veltrane
