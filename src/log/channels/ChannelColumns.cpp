// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/channels/ChannelColumns.h"

#include <cmath>
#include <limits>

namespace Veltrane {

// Reads a range of one record, so a NaN value comes back as no value.
Result<std::optional<double>> ChannelColumns::valueAt(std::size_t channel, qint64 record)
{
    std::vector<double> one;
    if (const Result<> done = read(channel, record, 1, one); !done) {
        return done.failure();
    }
    return std::isnan(one.front()) ? std::nullopt : std::optional(one.front());
}

// A record outside those held gives NaN without any read. Otherwise the cursor loads the block,
// aligned to BlockRecords, that holds the record: record 5000 loads records 4096 to 8191 and takes
// index 904.
Result<double> ChannelColumns::Cursor::at(qint64 record)
{
    if (record < 0 || record >= m_columns->records()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (m_first < 0 || record < m_first || record >= m_first + qint64(m_values.size())) {
        // Marked empty before reading, so a failed read does not leave a half-filled block that
        // passes as loaded.
        m_first = -1;
        const qint64 first = record / BlockRecords * BlockRecords;
        if (const Result<> done = m_columns->read(m_channel, first, BlockRecords, m_values);
            !done) {
            return done.failure();
        }
        m_first = first;
    }
    return m_values[std::size_t(record - m_first)];
}

// The channels of first come before those of second, and a null part adds none.
JoinedColumns::JoinedColumns(std::shared_ptr<ChannelColumns> first,
                             std::shared_ptr<ChannelColumns> second)
    : m_first(std::move(first)), m_second(std::move(second))
{
    for (const ChannelColumns *part : {m_first.get(), m_second.get()}) {
        if (part != nullptr) {
            m_channels.insert(m_channels.end(), part->channels().begin(), part->channels().end());
        }
    }
}

// The longer of the two parts; reads past a shorter part give NaN.
qint64 JoinedColumns::records() const
{
    return std::max(m_first ? m_first->records() : 0, m_second ? m_second->records() : 0);
}

// Channel numbers run on from the first part into the second: if the first has 3 channels, channel
// 4 is the second's channel 1. A number beyond both parts gives count NaNs and no failure.
Result<> JoinedColumns::read(std::size_t channel, qint64 first, qint64 count,
                             std::vector<double> &values)
{
    const std::size_t inFirst = m_first ? m_first->channels().size() : 0;
    if (channel < inFirst) {
        return m_first->read(channel, first, count, values);
    }
    if (m_second && channel - inFirst < m_second->channels().size()) {
        return m_second->read(channel - inFirst, first, count, values);
    }
    values.assign(std::size_t(std::max<qint64>(count, 0)),
                  std::numeric_limits<double>::quiet_NaN());
    return {};
}

} // namespace Veltrane
