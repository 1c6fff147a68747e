// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/LogChannels.h"
#include "log/query/DriveSummary.h"

#include <map>
#include <vector>

namespace Veltrane {

// The lowest and highest value of one logger channel over every run of DriveSummary::RunRecords
// records, and of every LevelFactor runs of the level below, as the drive's summary keeps them
// for its readings: read from the channels file a column at a time, never from the log's text.
class ChannelSummary final {
public:
    // Summarises channel (an index among the file's channels) over the records file holds.
    static Result<ChannelSummary> of(ChannelColumns &file, std::size_t channel);

    qint64 recordCount() const { return m_records; }
    // The range over records first to before end (from 1), taken over the whole runs that hold
    // them; empty past the records the file holds.
    ValueRange range(qint64 first, qint64 end) const;
    std::size_t heapBytes() const;

private:
    std::vector<std::vector<ValueRange>> m_levels;
    qint64 m_records = 0;
};

// The summaries of the logger channels a chart draws, each made the first time it is asked for,
// and their values over a short span, read from the channels file where a chart zooms in closer
// than a summary goes.
class ChannelSummaries final {
public:
    void setChannels(LogChannels channels);
    const LogChannels &channels() const { return m_channels; }

    // The summary of logger channel id; none where the log has no such channel, or it cannot be
    // read (error() says why).
    const ChannelSummary *summaryOf(int id);
    // The values of logger channel id at records first to before end (from 1), NaN where none.
    std::vector<float> values(int id, qint64 first, qint64 end);
    // The value of logger channel id at record (from 1), NaN where none: through a cursor of the
    // channel's own, so that a cursor walking the strips in playback reads a block once, however
    // many logger strips there are.
    double valueAt(int id, qint64 record);
    const QString &error() const { return m_error; }

private:
    LogChannels m_channels;
    std::map<int, ChannelSummary> m_summaries;
    std::map<int, ChannelColumns::Cursor> m_cursors;
    QString m_error;
};

} // namespace Veltrane
