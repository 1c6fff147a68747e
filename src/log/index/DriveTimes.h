// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/ChunkedVector.h"

#include <QtGlobal>

#include <utility>
#include <vector>

namespace Veltrane {

// The time into the drive of every record of a log, which never runs backwards, in about two
// bytes a record: each record keeps its step from the one before when that fits 16 bits of
// milliseconds (a logger that paused longer keeps its step aside), and every 256th record its
// whole time, so that any record's time is at most 255 steps away.
class DriveTimes final {
public:
    void append(qint64 milliseconds);
    void clear();

    qint64 count() const { return qint64(m_steps.size()); }
    bool empty() const { return m_steps.empty(); }
    // The time of record index (from 0), which must be below count().
    qint64 at(qint64 index) const;
    qint64 last() const { return m_last; }
    // The index of the first record at or after a time; count() when there is none.
    qint64 firstAtOrAfter(qint64 milliseconds) const;
    // The median of the steps from one record to the next; 0 with fewer than two records.
    qint64 medianStep() const;
    // Each record (as its index, from from on) whose step from the one before is longer than
    // milliseconds, with that step, in record order.
    std::vector<std::pair<qint64, qint64>> stepsLongerThan(qint64 milliseconds,
                                                           qint64 from = 1) const;
    std::size_t heapBytes() const;

private:
    static constexpr qint64 StepsPerMark = 256;
    static constexpr quint16 LongStep = 0xffff;

    qint64 stepOf(qint64 index) const;

    ChunkedVector<quint16, 65536> m_steps;
    // The whole time of every StepsPerMark-th record, from the first.
    std::vector<qint64> m_marks;
    // The steps that did not fit, by record index, in record order.
    std::vector<std::pair<qint64, qint64>> m_longSteps;
    qint64 m_last = 0;
};

} // namespace Veltrane
