// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/KeptChannels.h"

#include "log/query/DriveSummary.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace Veltrane {

void KeptChannels::setChannels(LogChannels channels)
{
    m_channels = std::move(channels);
    // Both the cached columns and the records they belong to are dropped, so no column read from
    // the earlier channels is served for these.
    m_of.reset();
    m_columns.clear();
}

Result<std::span<const float>>
KeptChannels::columnOf(const std::shared_ptr<const KeptRecords> &kept, int channel)
{
    // A reading is served from kept's own columns; only logger channels are read here and cached.
    if (!LogChannels::isLogger(channel)) {
        if (!kept->holds(channel)) {
            return Failure{
                QCoreApplication::translate("Veltrane::KeptChannels", "Reading the values of %1…")
                    .arg(m_channels.name(channel)),
                FailureKind::Malformed};
        }
        return kept->readings(channel);
    }
    // The cache belongs to one kept object, compared by pointer: any other object, even of the
    // same records, clears every cached column.
    if (kept != m_of) {
        m_of = kept;
        m_columns.clear();
    }
    if (const auto read = m_columns.find(channel); read != m_columns.end()) {
        return std::span<const float>(read->second);
    }
    if (!m_channels.loggerChannel(channel)) {
        return Failure{
            QCoreApplication::translate("Veltrane::KeptChannels", "The log has no channel %1.")
                .arg(channel),
            FailureKind::Malformed};
    }
    // Logger channels are indexed from the first logger channel, and records count from 1, hence
    // recordAt(i) - 1 below.
    ChannelColumns::Cursor cursor(*m_channels.columns(),
                                  std::size_t(channel - LogChannels::FirstLoggerChannel));
    std::vector<float> values;
    values.reserve(kept->size());
    for (std::size_t i = 0; i < kept->size(); ++i) {
        const Result<double> value = cursor.at(kept->recordAt(i) - 1);
        // A failed read returns at once, so no partial column is cached.
        if (!value) {
            return value.failure();
        }
        values.push_back(std::isnan(*value) ? std::numeric_limits<float>::quiet_NaN()
                                            : ValueRange::narrowed(*value));
    }
    // The span points into the map's vector and stays valid until setChannels or another kept
    // clears the cache.
    return std::span<const float>(m_columns.emplace(channel, std::move(values)).first->second);
}

std::optional<double> KeptChannels::valueAt(int channel, qint64 record,
                                            const ReadingValues &readings) const
{
    if (!LogChannels::isLogger(channel)) {
        return readings[std::size_t(channel)];
    }
    // Records count from 1, so a record of 0 or less has no value, and neither does a failed read
    // below.
    if (!m_channels.loggerChannel(channel) || record < 1) {
        return std::nullopt;
    }
    const Result<std::optional<double>> value = m_channels.columns()->valueAt(
        std::size_t(channel - LogChannels::FirstLoggerChannel), record - 1);
    return value ? *value : std::nullopt;
}

} // namespace Veltrane
