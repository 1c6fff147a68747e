// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/RecordFilter.h"

#include "log/file/LogRecord.h"

#include <cmath>

namespace Veltrane {

// Takes the rule's reading from the record's own readings when its id is below ReadingCount,
// otherwise from the logger channel at record, where a NaN counts as no value. It must see every
// record in order, because m_before carries the last value seen from one call to the next.
bool TransientFilter::keep(const ReadingValues &readings, qint64 record)
{
    std::optional<double> now;
    if (m_rule.reading < LogRecord::ReadingCount) {
        now = readings[std::size_t(m_rule.reading)];
    } else if (const double logged = m_logger.at(m_rule.reading, record); !std::isnan(logged)) {
        now = logged;
    }
    // Both a value now and one before are needed, so the first record holding the reading is never
    // sudden. Example: maxChange 0.5, before 2.0, now 2.7: the difference 0.7 exceeds 0.5, so the
    // record is sudden.
    const bool sudden = now && m_before && std::abs(*now - *m_before) > m_rule.maxChange;
    // A record without the reading keeps the last value to compare the next one with.
    if (now) {
        m_before = now;
    }
    // A sudden record is left out and restarts the count, even during skipping. With skipRecords
    // 10, one change leaves out 11 records in all.
    if (sudden) {
        m_skipping = m_rule.skipRecords;
        return false;
    }
    if (m_skipping > 0) {
        --m_skipping;
        return false;
    }
    return true;
}

RecordFilter::RecordFilter(std::optional<FindCondition> condition,
                           std::optional<TransientRule> transient, const LogChannels &channels)
    : m_condition(std::move(condition))
{
    if (transient) {
        m_transient.emplace(*transient, LoggerValues(channels.columns()));
    }
}

bool RecordFilter::keep(const ReadingValues &readings, qint64 record)
{
    // The transient filter is asked first and on every record, so its previous value is always the
    // record just before. Putting the condition first would let && skip it for records the
    // condition drops.
    const bool steady = !m_transient || m_transient->keep(readings, record);
    return steady && (!m_condition || m_condition->matches(readings, record));
}

quint32 RecordFilter::readingsUsed() const
{
    quint32 used = m_condition ? m_condition->readingsUsed() : 0U;
    // Only an id of the log's own readings sets a bit. A logger channel id is read from the
    // channels, and the range check keeps the shift within the reading bits.
    if (m_transient && m_transient->rule().reading >= 0 &&
        m_transient->rule().reading < LogRecord::ReadingCount) {
        used |= 1U << m_transient->rule().reading;
    }
    return used;
}

} // namespace Veltrane
