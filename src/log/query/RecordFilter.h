// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/channels/LoggerValues.h"
#include "log/file/ReadingValue.h"
#include "log/query/FindCondition.h"

#include <optional>

namespace Veltrane {

// Leaves out the records just after a sudden change of one reading, as tuners do with the
// transients of the throttle: a record whose reading differs from the record before's by more
// than maxChange (in the channel's unit) is left out, and so are the skipRecords records after it.
struct TransientRule {
    // A channel's id: one of the log's readings or a logger channel.
    int reading = 2;
    double maxChange = 0.5;
    int skipRecords = 10;
};

class TransientFilter final {
public:
    explicit TransientFilter(TransientRule rule, LoggerValues logger = {})
        : m_rule(rule), m_logger(std::move(logger))
    {
    }
    // Whether the next record, record of the log with readings, is kept.
    bool keep(const ReadingValues &readings, qint64 record = 0);
    const TransientRule &rule() const { return m_rule; }

private:
    TransientRule m_rule;
    LoggerValues m_logger;
    std::optional<double> m_before;
    int m_skipping = 0;
};

// Which records a scatter or a table keeps: those the condition holds for and the transient rule
// keeps. The rule sees every record, so that a change is measured from the record before,
// whether or not the condition kept that one.
class RecordFilter final {
public:
    // channels: where a logger channel the transient rule names is read.
    RecordFilter(std::optional<FindCondition> condition, std::optional<TransientRule> transient,
                 const LogChannels &channels = {});
    // Whether record (1 the log's first), holding readings, is kept.
    bool keep(const ReadingValues &readings, qint64 record = 0);
    // The readings keep() looks at, one bit a reading.
    quint32 readingsUsed() const;
    std::optional<TransientRule> transientRule() const
    {
        return m_transient ? std::optional(m_transient->rule()) : std::nullopt;
    }

private:
    std::optional<FindCondition> m_condition;
    std::optional<TransientFilter> m_transient;
};

} // namespace Veltrane
