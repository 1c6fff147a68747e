// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/LoggerChannel.h"

#include <memory>
#include <optional>
#include <vector>

namespace Veltrane {

// Channels beyond a log's thirteen readings, each a column of values by record: those a logger
// wrote, kept in a file beside the log, and those computed from others. Whatever draws, folds or
// finds a channel reads it through here, without knowing where its values come from.
class ChannelColumns {
public:
    virtual ~ChannelColumns() = default;

    virtual const std::vector<LoggerChannel> &channels() const = 0;
    // The records a channel holds values for; reads past them give no number.
    virtual qint64 records() const = 0;
    // The values of channel from record first (0 the log's first) for count records, NaN where a
    // record holds none or lies past the records held, into values. Safe to call from several
    // threads at once: a scan on a worker reads the same columns as the window.
    virtual Result<> read(std::size_t channel, qint64 first, qint64 count,
                          std::vector<double> &values) = 0;
    // The value of channel at record; none where it holds none.
    Result<std::optional<double>> valueAt(std::size_t channel, qint64 record);

    // Reads one channel record by record, a block at a time, each cursor with a block of its
    // own: what a pass over the log that takes a few channels at each record uses.
    class Cursor final {
    public:
        static constexpr qint64 BlockRecords = 4096;
        Cursor(ChannelColumns &columns, std::size_t channel)
            : m_columns(&columns), m_channel(channel)
        {
        }
        // The value at record (0 the log's first); NaN where it holds none, or lies past the
        // records held. Why the values cannot be read.
        Result<double> at(qint64 record);

    private:
        ChannelColumns *m_columns;
        std::size_t m_channel;
        qint64 m_first = -1;
        std::vector<double> m_values;
    };

protected:
    ChannelColumns() = default;
};

// The columns of one source followed by those of another: the logger's, then the computed.
class JoinedColumns final : public ChannelColumns {
public:
    JoinedColumns(std::shared_ptr<ChannelColumns> first, std::shared_ptr<ChannelColumns> second);

    const std::vector<LoggerChannel> &channels() const override { return m_channels; }
    qint64 records() const override;
    Result<> read(std::size_t channel, qint64 first, qint64 count,
                  std::vector<double> &values) override;

private:
    std::shared_ptr<ChannelColumns> m_first;
    std::shared_ptr<ChannelColumns> m_second;
    std::vector<LoggerChannel> m_channels;
};

} // namespace Veltrane
