// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/ReadingValue.h"
#include "log/query/FindCondition.h"

#include <optional>

namespace Veltrane {

// Leaves out the records just after a sudden change of one reading, as tuners do with the
// transients of the throttle: a record whose reading differs from the record before's by more
// than maxChange is left out, and so are the skipRecords records after it.
struct TransientRule {
    int reading = 2;
    double maxChange = 0.5;
    int skipRecords = 10;
};

class TransientFilter final {
public:
    explicit TransientFilter(TransientRule rule) : m_rule(rule) {}
    // Whether the next record is kept.
    bool keep(const ReadingValues &readings);
    const TransientRule &rule() const { return m_rule; }

private:
    TransientRule m_rule;
    std::optional<double> m_before;
    int m_skipping = 0;
};

// Which records a scatter or a table keeps: those the condition holds for and the transient rule
// keeps. The rule sees every record, so that a change is measured from the record before,
// whether or not the condition kept that one.
class RecordFilter final {
public:
    RecordFilter(std::optional<FindCondition> condition, std::optional<TransientRule> transient);
    bool keep(const ReadingValues &readings);
    std::optional<TransientRule> transientRule() const
    {
        return m_transient ? std::optional(m_transient->rule()) : std::nullopt;
    }

private:
    std::optional<FindCondition> m_condition;
    std::optional<TransientFilter> m_transient;
};

} // namespace Veltrane
