// SPDX-License-Identifier: MIT
#include "log/LoggedTime.h"

#include <QDateTime>
#include <QRegularExpression>

#include <array>

namespace Veltrane {
namespace {

// Added to a time-of-day step that went negative, so that a log running past midnight keeps
// counting forward.
constexpr qint64 DayMs = 24 * 60 * 60 * 1000;

// Hours, minutes, seconds and an optional fraction, as captured groups h, m, s and f.
#define VELTRANE_TIME_PATTERN "(?<h>\\d{1,2}):(?<m>\\d{2})(?::(?<s>\\d{2})(?:[.,](?<f>\\d{1,9}))?)?"

// Each pattern's position in the array must equal its form's value, because the form is used as
// the index; at() throws for a form beyond the five. The array is built once, on first use.
const QRegularExpression &patternOf(TimeForm form)
{
    static const std::array<QRegularExpression, 5> patterns = {
        QRegularExpression(QStringLiteral(
            "^\\s*(?<y>\\d{4})/(?<mo>\\d{1,2})/(?<d>\\d{1,2})[ T]+" VELTRANE_TIME_PATTERN "\\s*$")),
        QRegularExpression(
            QStringLiteral("^\\s*(?<y>\\d{4})-(?<mo>\\d{2})-(?<d>\\d{2})[ T]" VELTRANE_TIME_PATTERN
                           "(?:Z)?\\s*$")),
        QRegularExpression(QStringLiteral(
            "^\\s*(?<d>\\d{1,2})\\.(?<mo>\\d{1,2})\\.(?<y>\\d{4})\\s+" VELTRANE_TIME_PATTERN
            "\\s*$")),
        QRegularExpression(QStringLiteral("^\\s*" VELTRANE_TIME_PATTERN "\\s*$")),
        QRegularExpression(QStringLiteral("^\\s*(?<sec>\\d{1,12})(?:\\.(?<f>\\d{1,9}))?\\s*$")),
    };
    return patterns.at(static_cast<std::size_t>(form));
}

#undef VELTRANE_TIME_PATTERN

// A group that did not take part in the match reads as 0, so "12:30" has 0 seconds.
int number(const QRegularExpressionMatch &match, const char *name)
{
    return match.capturedView(QString::fromLatin1(name)).toInt();
}

// The fraction is taken as milliseconds: "5" is padded to "500", and "12345" is cut to "123".
qint64 fractionMs(const QRegularExpressionMatch &match)
{
    const QStringView fraction = match.capturedView(QStringLiteral("f"));
    if (fraction.isEmpty()) {
        return 0;
    }
    // Milliseconds: the first three digits, the rest dropped.
    return fraction.left(3).toString().leftJustified(3, u'0').toLongLong();
}

// The pattern lets minutes and seconds reach 99 and hours 99, so the ranges are checked here.
// "12:34:56.7" gives (12 * 60 + 34) * 60 + 56 = 45296 s, that is 45296700 ms.
std::optional<qint64> timeOfDayMs(const QRegularExpressionMatch &match)
{
    const int hours = number(match, "h");
    const int minutes = number(match, "m");
    const int seconds = number(match, "s");
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return std::nullopt;
    }
    return ((hours * 60 + minutes) * 60 + seconds) * qint64(1000) + fractionMs(match);
}

} // namespace

// Seconds are taken as they stand, with no range check. Date forms add the time to midnight UTC of
// the date, and QDate refuses a day that does not exist, such as 2023/02/30, so that line holds no
// time.
std::optional<qint64> readLoggedTimeAs(TimeForm form, QStringView line)
{
    const QRegularExpressionMatch match = patternOf(form).match(line.toString());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    if (form == TimeForm::Seconds) {
        return match.capturedView(QStringLiteral("sec")).toLongLong() * 1000 + fractionMs(match);
    }
    const std::optional<qint64> time = timeOfDayMs(match);
    if (!time || form == TimeForm::TimeOfDay) {
        return time;
    }
    const QDate date(number(match, "y"), number(match, "mo"), number(match, "d"));
    if (!date.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + *time;
}

std::optional<LoggedTime> readLoggedTime(QStringView line)
{
    // The forms are tried in this order and the first that parses wins.
    for (const TimeForm form : {TimeForm::SlashDate, TimeForm::IsoDate, TimeForm::DottedDate,
                                TimeForm::TimeOfDay, TimeForm::Seconds}) {
        if (const std::optional<qint64> time = readLoggedTimeAs(form, line)) {
            return LoggedTime{form, *time};
        }
    }
    return std::nullopt;
}

// The first line whose time can be read fixes the form, and later lines are read only in that
// form. A line with no readable time is placed UnreadStepMs after the one before it, and the first
// line at 0. A logged time moves drive time by its step from the last logged time, measured from
// the drive time of that logged line. So, with logged 10:00:00, then an unreadable line, then
// 10:00:05, the drive times are 0, UnreadStepMs and max(5000, UnreadStepMs).
qint64 DriveClock::next(QStringView line)
{
    std::optional<qint64> logged;
    if (m_form) {
        logged = readLoggedTimeAs(*m_form, line);
    } else if (const std::optional<LoggedTime> first = readLoggedTime(line)) {
        m_form = first->form;
        logged = first->milliseconds;
    }
    const qint64 afterLast = m_lastDrive ? *m_lastDrive + UnreadStepMs : 0;
    qint64 drive = afterLast;
    if (logged) {
        if (!m_firstLogged) {
            m_firstLogged = logged;
            drive = m_lastDrive ? afterLast : 0;
        } else {
            // m_lastLogged is always set together with m_firstLogged, so it holds a value here.
            qint64 step = *logged - *m_lastLogged;
            if (step < 0 && m_form == TimeForm::TimeOfDay) {
                step += DayMs; // past midnight
            }
            // A clock that was reset or stepped back counts as one step of the usual length.
            drive = step < 0 ? afterLast : std::max(m_lastReadDrive + step, *m_lastDrive);
        }
        m_lastLogged = logged;
        m_lastReadDrive = drive;
    }
    m_lastDrive = drive;
    return drive;
}

} // namespace Veltrane
