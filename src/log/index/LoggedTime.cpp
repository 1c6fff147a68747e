// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/index/LoggedTime.h"

#include <QDateTime>
#include <QRegularExpression>

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Veltrane {
namespace {

constexpr qint64 DayMs = 24 * 60 * 60 * 1000;
constexpr qint64 UnixEpochJulianDay = 2440588;

// Hours, minutes, seconds and an optional fraction, as captured groups h, m, s and f.
#define VELTRANE_TIME_PATTERN "(?<h>\\d{1,2}):(?<m>\\d{2})(?::(?<s>\\d{2})(?:[.,](?<f>\\d{1,9}))?)?"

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

int number(const QRegularExpressionMatch &match, const char *name)
{
    return match.capturedView(QString::fromLatin1(name)).toInt();
}

qint64 fractionMs(const QRegularExpressionMatch &match)
{
    const QStringView fraction = match.capturedView(QStringLiteral("f"));
    if (fraction.isEmpty()) {
        return 0;
    }
    // Milliseconds: the first three digits, the rest dropped.
    return fraction.left(3).toString().leftJustified(3, u'0').toLongLong();
}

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

// The samples' own form written in full, "2026/11/14 08:12:03.000", read without a regular
// expression and without a QDateTime: a log of a million records is read a million times.
constexpr char SlashDateShape[] = "dddd/dd/dd dd:dd:dd.ddd";
constexpr qsizetype SlashDateLength = sizeof(SlashDateShape) - 1;

// Eight places of the form from from on: which hold digits, and what the others hold, as the
// bytes of a little-endian word.
struct ShapeWord {
    quint64 digits = 0;
    quint64 separators = 0;
};

constexpr ShapeWord shapeWord(int from)
{
    ShapeWord word;
    for (int i = 0; i < 8; ++i) {
        const char c = SlashDateShape[from + i];
        if (c == 'd') {
            word.digits |= quint64(0xff) << (8 * i);
        } else {
            word.separators |= quint64(static_cast<unsigned char>(c)) << (8 * i);
        }
    }
    return word;
}

// Whether 23 bytes have the form, eight at a time: every line of a long log passes here.
bool hasSlashDateShape(const char *bytes)
{
    constexpr quint64 Nibbles = 0xf0f0f0f0f0f0f0f0ULL;
    constexpr quint64 Zeros = 0x3030303030303030ULL;
    constexpr quint64 Sixes = 0x0606060606060606ULL;
    bool shaped = true;
    for (const int from : {0, 8, int(SlashDateLength) - 8}) {
        const ShapeWord shape = shapeWord(from);
        quint64 word = 0;
        std::memcpy(&word, bytes + from, sizeof word);
        // Separators in their places; the digits' places made '0' there, then all in '0'..'9'.
        const quint64 asDigits = (word & shape.digits) | (Zeros & ~shape.digits);
        shaped &= (word & ~shape.digits) == shape.separators;
        shaped &= (asDigits & Nibbles) == Zeros && ((asDigits + Sixes) & Nibbles) == Zeros;
    }
    return shaped;
}

// Stands for no time where a std::optional would be returned: GCC returns one through memory in
// a way that stalls the next load, and this runs for every record of a long log.
constexpr qint64 NotATime = std::numeric_limits<qint64>::min();

template <typename Text>
qint64 readFullSlashDate(const Text &line, DriveClock::DayCache *days = nullptr)
{
    static constexpr const char *Shape = SlashDateShape;
    if (line.size() != SlashDateLength) {
        return NotATime;
    }
    const auto code = [&line](qsizetype i) -> char32_t {
        if constexpr (std::is_same_v<Text, QStringView>) {
            return line[i].unicode();
        } else {
            return static_cast<unsigned char>(line[i]);
        }
    };
    bool shaped = true;
    if constexpr (std::is_same_v<Text, QByteArrayView> &&
                  std::endian::native == std::endian::little) {
        shaped = hasSlashDateShape(line.data());
    } else {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char32_t c = code(i);
            shaped &= Shape[i] == 'd' ? c - U'0' < 10u : c == char32_t(Shape[i]);
        }
    }
    if (!shaped) {
        return NotATime;
    }
    const auto digits = [&code](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            value = value * 10 + int(code(i) - U'0');
        }
        return value;
    };
    const int hours = digits(11, 2);
    const int minutes = digits(14, 2);
    const int seconds = digits(17, 2);
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return NotATime;
    }
    // The records of a drive mostly share their date: it is worked out once.
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    const int yearMonthDay = (year * 100 + month) * 100 + day;
    qint64 dayMs = 0;
    if (days != nullptr && days->yearMonthDay == yearMonthDay) {
        dayMs = days->milliseconds;
    } else {
        const QDate date(year, month, day);
        if (!date.isValid()) {
            return NotATime;
        }
        dayMs = (date.toJulianDay() - UnixEpochJulianDay) * DayMs;
        if (days != nullptr) {
            *days = {yearMonthDay, dayMs};
        }
    }
    return dayMs + ((hours * 60 + minutes) * 60 + seconds) * qint64(1000) + digits(20, 3);
}

// The seconds and milliseconds of a line in the samples' form, whose shape was checked.
qint64 secondsAndMilliseconds(const char *line)
{
    const auto digit = [line](int i) { return qint64(line[i] - '0'); };
    return (digit(17) * 10 + digit(18)) * 1000 + digit(20) * 100 + digit(21) * 10 + digit(22);
}

// A line in the samples' form in the minute of the line read before it: only its seconds and
// milliseconds are left to read, for nearly every record of a drive.
qint64 readInCachedMinute(QByteArrayView line, const DriveClock::MinuteCache &minute)
{
    if (!minute.valid || line.size() != SlashDateLength ||
        std::memcmp(line.data(), minute.prefix.data(), minute.prefix.size()) != 0) {
        return NotATime;
    }
    const char *const rest = line.data() + minute.prefix.size();
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isDigit(rest[0]) || !isDigit(rest[1]) || rest[2] != '.' || !isDigit(rest[3]) ||
        !isDigit(rest[4]) || !isDigit(rest[5]) || rest[0] > '5') {
        return NotATime;
    }
    return minute.milliseconds + secondsAndMilliseconds(line.data());
}

} // namespace

std::optional<qint64> readLoggedTimeAs(TimeForm form, QStringView line)
{
    if (form == TimeForm::SlashDate) {
        if (const qint64 fast = readFullSlashDate(line); fast != NotATime) {
            return fast;
        }
    }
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
    for (const TimeForm form : {TimeForm::SlashDate, TimeForm::IsoDate, TimeForm::DottedDate,
                                TimeForm::TimeOfDay, TimeForm::Seconds}) {
        if (const std::optional<qint64> time = readLoggedTimeAs(form, line)) {
            return LoggedTime{form, *time};
        }
    }
    return std::nullopt;
}

qint64 DriveClock::next(QStringView line)
{
    std::optional<qint64> logged;
    if (m_form) {
        logged = readLoggedTimeAs(*m_form, line);
    } else if (const std::optional<LoggedTime> first = readLoggedTime(line)) {
        m_form = first->form;
        logged = first->milliseconds;
    }
    return advance(logged ? &*logged : nullptr);
}

bool DriveClock::nextIfQuick(QByteArrayView line, qint64 &drive)
{
    if (m_form && *m_form != TimeForm::SlashDate) {
        return false;
    }
    qint64 logged = readInCachedMinute(line, m_quickMinute);
    if (logged == NotATime) {
        logged = readFullSlashDate(line, &m_quickDay);
        if (logged == NotATime) {
            return false;
        }
        std::memcpy(m_quickMinute.prefix.data(), line.data(), m_quickMinute.prefix.size());
        m_quickMinute.milliseconds = logged - secondsAndMilliseconds(line.data());
        m_quickMinute.valid = true;
    }
    m_form = TimeForm::SlashDate;
    drive = advance(&logged);
    return true;
}

qint64 DriveClock::advance(const qint64 *logged)
{
    const qint64 afterLast = m_lastDrive ? *m_lastDrive + UnreadStepMs : 0;
    qint64 drive = afterLast;
    if (logged) {
        if (!m_firstLogged) {
            m_firstLogged = *logged;
            drive = m_lastDrive ? afterLast : 0;
        } else {
            qint64 step = *logged - *m_lastLogged;
            if (step < 0 && m_form == TimeForm::TimeOfDay) {
                step += DayMs; // past midnight
            }
            // A clock that was reset or stepped back counts as one step of the usual length.
            drive = step < 0 ? afterLast : std::max(m_lastReadDrive + step, *m_lastDrive);
        }
        m_lastLogged = *logged;
        m_lastReadDrive = drive;
    }
    m_lastDrive = drive;
    return drive;
}

} // namespace Veltrane
