// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/ChannelSummaries.h"

#include <cmath>
#include <limits>

namespace Veltrane {

// Builds a pyramid of low and high ranges for one channel and answers span queries from it, while
// ChannelSummaries keeps one summary and one read cursor per channel id, each made on first
// request, and holds the last read failure in m_error. of() reads the column a block at a time,
// cuts it into runs of RunRecords records, then folds every LevelFactor entries into one per level
// until a level holds at most LevelFactor. range() takes single entries only at the edges of a
// span and climbs a level for its middle. setChannels() drops every summary, cursor and error
// together.
Result<ChannelSummary> ChannelSummary::of(ChannelColumns &file, std::size_t channel)
{
    ChannelSummary summary;
    summary.m_records = file.records();
    std::vector<ValueRange> runs;
    // Runs rounded up, so a short last run still gets its own slot.
    runs.reserve(
        std::size_t((summary.m_records + DriveSummary::RunRecords - 1) / DriveSummary::RunRecords));
    // A block of the file at a time: whole runs, as a block holds a whole number of them.
    const qint64 step = qint64(ChannelsFormat::BlockRecords);
    std::vector<double> values;
    for (qint64 first = 0; first < summary.m_records; first += step) {
        // The last block may be shorter than step.
        const qint64 count = std::min(step, summary.m_records - first);
        // A failed read ends the summary at once; no partial summary is returned.
        if (const Result<> read = file.read(channel, first, count, values); !read) {
            return read.failure();
        }
        for (qint64 at = 0; at < count; at += DriveSummary::RunRecords) {
            ValueRange run;
            const qint64 end = std::min(count, at + DriveSummary::RunRecords);
            for (qint64 i = at; i < end; ++i) {
                // NaN values are skipped; a run holding only NaN stays empty but is still pushed,
                // so run i always covers the same records.
                if (const double value = values[std::size_t(i)]; !std::isnan(value)) {
                    run.take(value);
                }
            }
            runs.push_back(run);
        }
    }
    summary.m_levels.push_back(std::move(runs));
    while (summary.m_levels.back().size() > std::size_t(DriveSummary::LevelFactor)) {
        const std::vector<ValueRange> &below = summary.m_levels.back();
        // Integer division drops trailing entries that do not fill a whole group; they are kept
        // only at the level below, which range() allows for by checking the size of the level
        // above.
        std::vector<ValueRange> above(below.size() / std::size_t(DriveSummary::LevelFactor));
        for (std::size_t i = 0; i < above.size() * std::size_t(DriveSummary::LevelFactor); ++i) {
            above[i / std::size_t(DriveSummary::LevelFactor)].take(below[i]);
        }
        summary.m_levels.push_back(std::move(above));
    }
    return summary;
}

ValueRange ChannelSummary::range(qint64 first, qint64 end) const
{
    // Clamped to records 1 through m_records, so a span reaching past the file is cut short.
    first = std::max<qint64>(first, 1);
    end = std::min(end, m_records + 1);
    ValueRange result;
    if (first >= end) {
        return result;
    }
    // a is the run of the first record and b one past the run of the last (end - 1): records 1 to
    // RunRecords give a = 0, b = 1.
    qint64 a = (first - 1) / DriveSummary::RunRecords;
    qint64 b = (end - 2) / DriveSummary::RunRecords + 1;
    const auto take = [&](std::size_t level, qint64 from, qint64 to) {
        for (qint64 i = from; i < to; ++i) {
            result.take(m_levels[level][std::size_t(i)]);
        }
    };
    // The edges at each level, the middle from the level above, wherever that level holds it.
    for (std::size_t level = 0; a < b; ++level) {
        // up is the first whole group at or after a and upEnd the end of the last whole group
        // before b; the middle climbs only when at least one such group lies between and the level
        // above holds it.
        const qint64 up = (a + DriveSummary::LevelFactor - 1) / DriveSummary::LevelFactor;
        const qint64 upEnd = b / DriveSummary::LevelFactor;
        if (level + 1 < m_levels.size() && up < upEnd &&
            upEnd <= qint64(m_levels[level + 1].size())) {
            take(level, a, up * DriveSummary::LevelFactor);
            take(level, upEnd * DriveSummary::LevelFactor, b);
            a = up;
            b = upEnd;
        } else {
            take(level, a, b);
            break;
        }
    }
    return result;
}

std::size_t ChannelSummary::heapBytes() const
{
    std::size_t bytes = 0;
    for (const auto &level : m_levels) {
        // Capacity rather than size, so reserved but unused slots are counted too.
        bytes += level.capacity() * sizeof(ValueRange);
    }
    return bytes;
}

void ChannelSummaries::setChannels(LogChannels channels)
{
    m_channels = std::move(channels);
    m_summaries.clear();
    m_cursors.clear();
    m_error.clear();
}

const ChannelSummary *ChannelSummaries::summaryOf(int id)
{
    if (const auto held = m_summaries.find(id); held != m_summaries.end()) {
        return &held->second;
    }
    // An id that loggerChannel() refuses gets no summary and leaves error() untouched.
    if (!m_channels.loggerChannel(id)) {
        return nullptr;
    }
    // The column index is the id less FirstLoggerChannel.
    Result<ChannelSummary> made = ChannelSummary::of(
        *m_channels.columns(), std::size_t(id - LogChannels::FirstLoggerChannel));
    if (!made) {
        // A failure is not cached, so the next request for this id reads again.
        m_error = made.error();
        return nullptr;
    }
    // std::map keeps its elements in place, so the pointer stays good until setChannels() clears
    // the map.
    return &m_summaries.emplace(id, std::move(*made)).first->second;
}

double ChannelSummaries::valueAt(int id, qint64 record)
{
    // Records count from 1, so a record below 1 gives NaN without any read.
    if (!m_channels.loggerChannel(id) || record < 1) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    auto cursor = m_cursors.find(id);
    // Made once per id and kept, so it keeps whatever block it last read between calls.
    if (cursor == m_cursors.end()) {
        cursor =
            m_cursors
                .emplace(id,
                         ChannelColumns::Cursor(*m_channels.columns(),
                                                std::size_t(id - LogChannels::FirstLoggerChannel)))
                .first;
    }
    // The cursor counts records from 0.
    const Result<double> value = cursor->second.at(record - 1);
    if (!value) {
        m_error = value.error();
        return std::numeric_limits<double>::quiet_NaN();
    }
    return *value;
}

std::vector<float> ChannelSummaries::values(int id, qint64 first, qint64 end)
{
    // Filled with NaN up front; a span with end at or before first gives an empty vector.
    std::vector<float> values(std::size_t(std::max<qint64>(end - first, 0)),
                              std::numeric_limits<float>::quiet_NaN());
    if (!m_channels.loggerChannel(id) || values.empty()) {
        return values;
    }
    std::vector<double> read;
    // Read from first - 1, as columns count records from 0; a failed read leaves every value NaN.
    if (const Result<> done = m_channels.columns()->read(
            std::size_t(id - LogChannels::FirstLoggerChannel), first - 1, end - first, read);
        !done) {
        m_error = done.error();
        return values;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isnan(read[i])) {
            // Narrowed to a float, the same form the summary ranges compare in.
            values[i] = ValueRange::narrowed(read[i]);
        }
    }
    return values;
}

} // namespace Veltrane
