// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/LogChannels.h"
#include "log/query/KeptRecords.h"

#include <map>
#include <memory>
#include <span>
#include <vector>

namespace Veltrane {

// The values of a log's channels at the records a filter kept: a reading's as they were kept, a
// logger channel's read from the channels beside the log once for those records, then held until
// other records are kept. What the Table and the Scatter draw any channel from.
class KeptChannels final {
public:
    // The channels of the log the records are kept from; what was read of others is dropped.
    void setChannels(LogChannels channels);
    const LogChannels &channels() const { return m_channels; }

    // Channel's value at each record of kept, NaN where it holds none. Why it cannot be read.
    Result<std::span<const float>> columnOf(const std::shared_ptr<const KeptRecords> &kept,
                                            int channel);
    // Channel's value at record (1 the log's first), of a reading as readings hold it.
    std::optional<double> valueAt(int channel, qint64 record, const ReadingValues &readings) const;

private:
    LogChannels m_channels;
    std::shared_ptr<const KeptRecords> m_of;
    std::map<int, std::vector<float>> m_columns;
};

} // namespace Veltrane
