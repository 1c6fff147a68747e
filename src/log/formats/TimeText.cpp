// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/TimeText.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace Veltrane::TimeText {

// The cell as a number, read with a point or a decimal comma.
std::optional<double> numberOf(QByteArrayView cell)
{
    std::array<char, 64> text{};
    if (cell.isEmpty() || cell.size() >= qsizetype(text.size())) {
        return std::nullopt;
    }
    qsizetype at = 0;
    for (const char c : cell) {
        if (c != ' ') {
            text[std::size_t(at++)] = c == ',' ? '.' : c;
        }
    }
    const char *begin = text.data() + (at > 0 && text[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + at, value);
    if (error != std::errc() || end != text.data() + at || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Reads digits at text[at...]: at least one, at most most; moves at past them.
std::optional<int> digitsAt(QByteArrayView text, qsizetype &at, int most)
{
    int value = 0;
    int count = 0;
    while (at < text.size() && count < most && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++count;
    }
    return count > 0 ? std::optional<int>(value) : std::nullopt;
}

namespace {

// The milliseconds of a fraction written after a point or comma at text[at], moving at past it;
// 0 where none is written.
std::optional<int> fractionMs(QByteArrayView text, qsizetype &at)
{
    if (at >= text.size() || (text[at] != '.' && text[at] != ',')) {
        return 0;
    }
    ++at;
    const qsizetype from = at;
    const auto fraction = digitsAt(text, at, 9);
    if (!fraction) {
        return std::nullopt;
    }
    const auto written = int(at - from);
    return written >= 3 ? int(QByteArrayView(text.data() + from, 3).toInt())
                        : *fraction * (written == 1 ? 100 : 10);
}

} // namespace

// "08:12:03", "8:12:03.225" (from at) as milliseconds of the day; the whole rest must be read.
std::optional<qint64> timeOfDayMs(QByteArrayView text, qsizetype at)
{
    const auto hours = digitsAt(text, at, 2);
    if (!hours || at >= text.size() || text[at++] != ':') {
        return std::nullopt;
    }
    const auto minutes = digitsAt(text, at, 2);
    if (!minutes || at >= text.size() || text[at++] != ':') {
        return std::nullopt;
    }
    const auto seconds = digitsAt(text, at, 2);
    if (!seconds || *hours > 23 || *minutes > 59 || *seconds > 60) {
        return std::nullopt;
    }
    // Milliseconds from the first three digits of a fraction, however many are written.
    const std::optional<int> ms = fractionMs(text, at);
    if (!ms) {
        return std::nullopt;
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    return ((qint64(*hours) * 60 + *minutes) * 60 + *seconds) * 1000 + *ms;
}

// Days since 1970 of a civil date (Howard Hinnant's algorithm); none for a date that is not.
std::optional<qint64> daysOf(int year, int month, int day)
{
    static constexpr std::array<int, 12> MonthDays = {31, 29, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > MonthDays[std::size_t(month - 1)]) {
        return std::nullopt;
    }
    const qint64 y = year - (month <= 2 ? 1 : 0);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// A date and time in the forms loggers write ("2026/11/14 08:12:03.225", "2026-11-14T08:12:03",
// "14-Nov-2026 08:12:03.225"), as milliseconds since 1970 on the log's own clock. Read by hand:
// a row's time is read a million times in a long log.
std::optional<qint64> dateTimeMs(QByteArrayView text)
{
    qsizetype at = 0;
    const auto first = digitsAt(text, at, 4);
    if (!first || at >= text.size()) {
        return std::nullopt;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    const char separator = text[at++];
    if (at - 1 == 4 && (separator == '/' || separator == '-')) {
        year = *first;
        const auto m = digitsAt(text, at, 2);
        if (!m || at >= text.size() || text[at++] != separator) {
            return std::nullopt;
        }
        const auto d = digitsAt(text, at, 2);
        if (!d) {
            return std::nullopt;
        }
        month = *m;
        day = *d;
    } else if (at - 1 <= 2 && separator == '-' && at + 4 <= text.size()) {
        static constexpr std::array<const char *, 12> Months = {
            "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
        const QByteArray name = text.sliced(at, 3).toByteArray().toLower();
        const auto found = std::find_if(Months.begin(), Months.end(),
                                        [&name](const char *m) { return name == m; });
        if (found == Months.end() || text[at + 3] != '-') {
            return std::nullopt;
        }
        at += 4;
        const auto y = digitsAt(text, at, 4);
        if (!y) {
            return std::nullopt;
        }
        day = *first;
        month = int(found - Months.begin()) + 1;
        year = *y;
    } else {
        return std::nullopt;
    }
    if (at >= text.size() || (text[at] != ' ' && text[at] != 'T')) {
        return std::nullopt;
    }
    const std::optional<qint64> days = daysOf(year, month, day);
    const std::optional<qint64> ofDay = timeOfDayMs(text, at + 1);
    if (!days || !ofDay) {
        return std::nullopt;
    }
    return *days * MsPerDay + *ofDay;
}

std::optional<qint64> minutesSecondsMs(QByteArrayView text)
{
    qsizetype at = 0;
    const auto minutes = digitsAt(text, at, 2);
    if (!minutes || at >= text.size() || text[at++] != ':') {
        return std::nullopt;
    }
    const qsizetype secondsAt = at;
    const auto seconds = digitsAt(text, at, 2);
    if (!seconds || at - secondsAt != 2 || *minutes > 59 || *seconds > 59) {
        return std::nullopt;
    }
    const std::optional<int> ms = fractionMs(text, at);
    if (!ms || at != text.size()) {
        return std::nullopt;
    }
    return (qint64(*minutes) * 60 + *seconds) * 1000 + *ms;
}

std::optional<qint64> digitsOfDayMs(QByteArrayView text)
{
    qsizetype at = 0;
    const auto whole = digitsAt(text, at, 6);
    if (!whole || at < 5) {
        return std::nullopt;
    }
    const int hours = *whole / 10000;
    const int minutes = *whole / 100 % 100;
    const int seconds = *whole % 100;
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return std::nullopt;
    }
    const std::optional<int> ms = fractionMs(text, at);
    if (!ms || at != text.size()) {
        return std::nullopt;
    }
    return ((qint64(hours) * 60 + minutes) * 60 + seconds) * 1000 + *ms;
}

double msPer(ImportUnit unit)
{
    switch (unit) {
    case ImportUnit::Milliseconds:
        return 1;
    case ImportUnit::Microseconds:
        return 0.001;
    case ImportUnit::Minutes:
        return 60000;
    default:
        break;
    }
    return 1000;
}

} // namespace Veltrane::TimeText
