// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/index/GoToTarget.h"

#include "log/index/LogTimeline.h"
#include "log/index/LoggedTime.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Veltrane {
namespace {

constexpr qint64 DayMs = 24 * 60 * 60 * 1000;

// "+1:30:00", "+5:00" (minutes and seconds), "+90m", "+45s", "+1h30m", "+1.5h".
std::optional<qint64> intoDriveMs(const QString &text)
{
    // The forms are "+h:mm:ss" and "+m:ss", each with an optional fraction, and seconds are always
    // two digits. Minutes above 59 are allowed only without hours, so "+90:00" means 90 minutes.
    static const QRegularExpression clock(
        QStringLiteral("^\\+\\s*(?:(\\d+):)?(\\d+):(\\d{2})(?:\\.(\\d{1,3}))?$"));
    if (const QRegularExpressionMatch match = clock.match(text); match.hasMatch()) {
        const qint64 hours = match.captured(1).toLongLong();
        const qint64 minutes = match.captured(2).toLongLong();
        const qint64 seconds = match.captured(3).toLongLong();
        if (seconds > 59 || (match.capturedLength(1) > 0 && minutes > 59)) {
            return std::nullopt;
        }
        // The fraction is padded on the right: ".5" becomes "500", or 500 ms. No fraction pads to
        // "000", which is 0.
        const qint64 fraction = match.captured(4).leftJustified(3, u'0').toLongLong();
        return ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
    }
    static const QRegularExpression units(
        QStringLiteral(
            "^\\+\\s*(?:(\\d+(?:\\.\\d+)?)\\s*h)?\\s*(?:(\\d+(?:\\.\\d+)?)\\s*m(?:in)?)?\\s*"
            "(?:(\\d+(?:\\.\\d+)?)\\s*s)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Every part of this pattern is optional, so "+" alone would match; the length checks require
    // at least one number. "+1.5h" gives 1.5 * 3600000 = 5400000 ms. A total too large for qint64
    // returns none instead of overflowing.
    if (const QRegularExpressionMatch match = units.match(text);
        match.hasMatch() && match.capturedLength(0) > 1 &&
        (match.capturedLength(1) + match.capturedLength(2) + match.capturedLength(3)) > 0) {
        const double ms = match.captured(1).toDouble() * 3600000.0 +
                          match.captured(2).toDouble() * 60000.0 +
                          match.captured(3).toDouble() * 1000.0;
        if (ms < double(std::numeric_limits<qint64>::max() / 2)) {
            return qint64(std::llround(ms));
        }
    }
    return std::nullopt;
}

} // namespace

Result<GoToPlace> GoToTarget::find(const QString &text, const LogTimeline &timeline)
{
    // A failure to read the text is returned as it is, before the timeline is looked at.
    const Result<GoToTarget> target = parse(text);
    if (!target) {
        return target.failure();
    }
    return target->resolve(timeline);
}

Result<GoToTarget> GoToTarget::parse(const QString &typed)
{
    const QString text = typed.trimmed();
    const auto cannotRead = [&typed] {
        return Failure{tr("\"%1\" is no place in a log: type a record number, a share such as "
                          "50%, start or end, a time into the drive such as +1:30:00, or a logged "
                          "time such as 08:15.")
                           .arg(typed.trimmed())};
    };
    if (text.isEmpty()) {
        return cannotRead();
    }
    if (text.compare(u"start", Qt::CaseInsensitive) == 0) {
        return GoToTarget(Kind::Start, 1);
    }
    if (text.compare(u"end", Qt::CaseInsensitive) == 0) {
        return GoToTarget(Kind::End, 0);
    }
    // The order of the checks matters: bare digits are a record number (at most 18 digits, so
    // toLongLong cannot overflow) before they could be read as a time. A text starting with '+'
    // that fails is refused without being tried as a logged time.
    static const QRegularExpression recordNumber(QStringLiteral("^\\d{1,18}$"));
    if (recordNumber.match(text).hasMatch()) {
        return GoToTarget(Kind::Record, text.toLongLong());
    }
    static const QRegularExpression share(QStringLiteral("^(\\d{1,9}(?:\\.\\d+)?)\\s*%$"));
    if (const QRegularExpressionMatch match = share.match(text); match.hasMatch()) {
        return GoToTarget(Kind::Share, 0, match.captured(1).toDouble());
    }
    if (text.startsWith(u'+')) {
        if (const std::optional<qint64> ms = intoDriveMs(text)) {
            return GoToTarget(Kind::IntoDrive, *ms);
        }
        return cannotRead();
    }
    // Logged times of form Seconds are refused. m_loggedIsTimeOfDay records whether the typed time
    // had no date, for resolveInWhole.
    if (const std::optional<LoggedTime> logged = readLoggedTime(text);
        logged && logged->form != TimeForm::Seconds) {
        GoToTarget target(Kind::Logged, logged->milliseconds);
        target.m_loggedIsTimeOfDay = logged->form == TimeForm::TimeOfDay;
        return target;
    }
    return cannotRead();
}

GoToPlace GoToTarget::clampedTo(qint64 record, qint64 count) const
{
    // Any record out of range goes to the nearer end with a note; record 0 goes to 1.
    if (record < 1) {
        return {1, tr("Before the first record: goes to the first.")};
    }
    if (record > count) {
        return {count, tr("Past the last record, %L1: goes to the last.").arg(count)};
    }
    return {record, {}};
}

Result<GoToPlace> GoToTarget::resolve(const LogTimeline &timeline) const
{
    if (timeline.complete()) {
        return resolveInWhole(timeline);
    }
    // Times never run backwards, so a place found before the last record counted is where it
    // stays when the rest of the log is counted; a share or the end depends on the whole.
    if (m_kind != Kind::Share && m_kind != Kind::End && timeline.recordCount() > 1) {
        // A place is kept only when it lies before the last record counted so far and carries no
        // note, or is the first record. A clamp to the last counted record could move once more
        // records are counted.
        const Result<GoToPlace> place = resolveInWhole(timeline);
        if (place && place->record < timeline.recordCount() &&
            (place->note.isEmpty() || place->record == 1)) {
            return place;
        }
    }
    // Only the counting flag is set; record and note keep their defaults.
    GoToPlace counting;
    counting.counting = true;
    return counting;
}

Result<GoToPlace> GoToTarget::resolveInWhole(const LogTimeline &timeline) const
{
    const qint64 count = timeline.recordCount();
    // An empty log fails for every kind of target.
    if (count == 0) {
        return Failure{tr("The log holds no record.")};
    }
    switch (m_kind) {
    case Kind::Record:
        return clampedTo(m_value, count);
    case Kind::Start:
        return GoToPlace{1, {}};
    case Kind::End:
        return GoToPlace{count, {}};
    case Kind::Share: {
        // A share above 100 is clamped to the last record with a note. Otherwise, 50% of 7 records
        // gives ceil(3.5) = 4, and 0% gives 0, which is raised to record 1.
        if (m_share > 100.0) {
            return clampedTo(count + 1, count);
        }
        return GoToPlace{std::max<qint64>(1, qint64(std::ceil(m_share / 100.0 * double(count)))),
                         {}};
    }
    case Kind::IntoDrive:
        // Only a drive time beyond lengthMs is clamped; exactly lengthMs goes through
        // recordAtDriveMs.
        if (m_value > timeline.lengthMs()) {
            return GoToPlace{count, tr("Past the end of the drive, %1: goes to the last record.")
                                        .arg(formatDuration(timeline.lengthMs()))};
        }
        return GoToPlace{timeline.recordAtDriveMs(m_value), {}};
    case Kind::Logged: {
        const std::optional<TimeForm> form = timeline.form();
        if (!form || *form == TimeForm::Seconds || !timeline.firstLogged()) {
            return Failure{tr("The log's date/time lines do not read as times of day.")};
        }
        const qint64 first = *timeline.firstLogged();
        const bool logIsTimeOfDay = *form == TimeForm::TimeOfDay;
        qint64 offset = 0;
        // When either side is only a time of day, dates are dropped and the difference is taken
        // within a day. With the log's first time at 23:50 and 00:10 typed, the offset is 10 -
        // 1430 = -1420 min, plus 1440, giving 20 minutes into the drive.
        if (m_loggedIsTimeOfDay || logIsTimeOfDay) {
            // A time of day is taken on the drive's first day, or the next when it is earlier.
            offset = (m_value % DayMs) - (first % DayMs);
            if (offset < 0) {
                offset += DayMs;
            }
        } else {
            // With dates on both sides, the difference is taken as it stands, and a time before
            // the first record goes to the first with a note.
            offset = m_value - first;
            if (offset < 0) {
                return GoToPlace{1, tr("Before the first record: goes to the first.")};
            }
        }
        // An offset beyond the drive's length goes to the last record with a note.
        if (offset > timeline.lengthMs()) {
            return GoToPlace{count, tr("After the last record: goes to the last.")};
        }
        return GoToPlace{timeline.recordAtDriveMs(offset), {}};
    }
    }
    return GoToPlace{};
}

} // namespace Veltrane
