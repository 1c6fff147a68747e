// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"

#include <QCoreApplication>
#include <QString>

namespace Veltrane {

class LogTimeline;

// Where a jump lands, and what the user is told about it before going (a target past either end
// lands on the first or the last record; empty when there is nothing to say).
struct GoToPlace {
    qint64 record = 1;
    QString note;
    // The log is still being counted, and the place lies beyond what is counted so far (or, as
    // "50%" or "end", depends on the whole): it is known once the count is done.
    bool counting = false;
};

// A place in a log as the user types it in Go to or after --goto: a record number ("5000"), a
// share ("50%"), "start" or "end", a time into the drive ("+1:30:00", "+90m", "+45s") or a
// logged time of day or date and time ("08:15", "2026/11/14 08:15:30.225").
class GoToTarget final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::GoToTarget)
public:
    static Result<GoToTarget> parse(const QString &text);
    // The record it names in the log as the timeline holds it; while the timeline holds only the
    // log's start, a place that lies beyond it comes back as counting.
    Result<GoToPlace> resolve(const LogTimeline &timeline) const;
    // The record that text names in the log as the timeline holds it: parse, then resolve.
    static Result<GoToPlace> find(const QString &text, const LogTimeline &timeline);

private:
    enum class Kind { Record, Share, Start, End, IntoDrive, Logged };
    GoToTarget(Kind kind, qint64 value, double share = 0)
        : m_kind(kind), m_value(value), m_share(share)
    {
    }
    GoToPlace clampedTo(qint64 record, qint64 count) const;
    Result<GoToPlace> resolveInWhole(const LogTimeline &timeline) const;

    Kind m_kind;
    // The record, the milliseconds into the drive, or the logged time in milliseconds.
    qint64 m_value;
    double m_share;
    bool m_loggedIsTimeOfDay = false;
};

} // namespace Veltrane
