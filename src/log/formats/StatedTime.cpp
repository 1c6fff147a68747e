// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/StatedTime.h"

#include <QCoreApplication>

#include <array>
#include <vector>

namespace Veltrane {
namespace {

// A run of digits or of letters, with the character that stood before it (0 for none).
struct Token {
    QString text;
    bool number = false;
    QChar before;
};

std::vector<Token> tokensOf(const QString &text)
{
    std::vector<Token> tokens;
    QChar before;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (!c.isLetterOrNumber()) {
            before = c;
            ++i;
            continue;
        }
        Token token;
        token.number = c.isDigit();
        token.before = before;
        // "trackLog": letters run on; a word of letters ends where digits begin ("PM08").
        while (i < text.size() && text.at(i).isLetterOrNumber() &&
               text.at(i).isDigit() == token.number) {
            token.text.append(text.at(i));
            ++i;
        }
        tokens.push_back(token);
        before = QChar();
    }
    return tokens;
}

int monthOf(const Token &token)
{
    static constexpr std::array<const char *, 12> Months = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    if (token.number || token.text.size() < 3) {
        return 0;
    }
    const QString word = token.text.toLower();
    for (std::size_t m = 0; m < Months.size(); ++m) {
        if (QLatin1String(Months[m]).startsWith(word) && word.size() >= 3) {
            return int(m) + 1;
        }
    }
    return 0;
}

bool isNumber(const std::vector<Token> &tokens, std::size_t at, int leastDigits, int mostDigits)
{
    return at < tokens.size() && tokens[at].number && tokens[at].text.size() >= leastDigits &&
           tokens[at].text.size() <= mostDigits;
}

int valueAt(const std::vector<Token> &tokens, std::size_t at)
{
    return tokens[at].text.toInt();
}

bool isYear(const std::vector<Token> &tokens, std::size_t at)
{
    return isNumber(tokens, at, 4, 4) && valueAt(tokens, at) >= 1980 && valueAt(tokens, at) <= 2100;
}

// A time from tokens[at]: hours, minutes, seconds where given, a fraction after a point, AM or
// PM; how many tokens it took (0 for none).
struct TimeRead {
    QTime time;
    std::size_t taken = 0;
    bool twelveHour = false;
};

TimeRead timeAt(const std::vector<Token> &tokens, std::size_t at)
{
    TimeRead read;
    if (!isNumber(tokens, at, 1, 2) || !isNumber(tokens, at + 1, 2, 2)) {
        return read;
    }
    int hours = valueAt(tokens, at);
    const int minutes = valueAt(tokens, at + 1);
    std::size_t next = at + 2;
    int seconds = 0;
    int ms = 0;
    if (isNumber(tokens, next, 2, 2)) {
        seconds = valueAt(tokens, next);
        ++next;
        if (isNumber(tokens, next, 1, 9) &&
            (tokens[next].before == u'.' || tokens[next].before == u',')) {
            ms = tokens[next].text.left(3).leftJustified(3, u'0').toInt();
            ++next;
        }
    }
    if (next < tokens.size() && !tokens[next].number) {
        const QString word = tokens[next].text.toLower();
        if (word == QLatin1String("am") || word == QLatin1String("pm")) {
            if (hours < 1 || hours > 12) {
                return read;
            }
            read.twelveHour = true;
            hours = hours % 12 + (word == QLatin1String("pm") ? 12 : 0);
            ++next;
        }
    }
    read.time = QTime(hours, minutes, seconds, ms);
    if (!read.time.isValid()) {
        return {};
    }
    read.taken = next - at;
    return read;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Veltrane::StatedTime", text);
}

// The date that starts at tokens[at], and the index of the token after it.
struct DateRead {
    QDate date;
    std::size_t next = 0;
    // Of two numbers either of which could be the month: which was taken, and why.
    bool ambiguous = false;
};

std::optional<DateRead> dateAt(const std::vector<Token> &tokens, std::size_t at, bool twelveHour)
{
    // 2026-11-14, 2022-Mar-16
    if (isYear(tokens, at) && at + 2 < tokens.size()) {
        const int month =
            isNumber(tokens, at + 1, 1, 2) ? valueAt(tokens, at + 1) : monthOf(tokens[at + 1]);
        if (month > 0 && isNumber(tokens, at + 2, 1, 2)) {
            const QDate date(valueAt(tokens, at), month, valueAt(tokens, at + 2));
            if (date.isValid()) {
                return DateRead{date, at + 3, false};
            }
        }
    }
    // 20261114
    if (isNumber(tokens, at, 8, 8)) {
        const QStringView digits(tokens[at].text);
        const QDate date(digits.left(4).toInt(), digits.mid(4, 2).toInt(),
                         digits.mid(6, 2).toInt());
        if (date.isValid() && date.year() >= 1980 && date.year() <= 2100) {
            return DateRead{date, at + 1, false};
        }
    }
    // Aug 17, 2025
    if (at < tokens.size() && monthOf(tokens[at]) > 0 && isNumber(tokens, at + 1, 1, 2) &&
        isYear(tokens, at + 2)) {
        const QDate date(valueAt(tokens, at + 2), monthOf(tokens[at]), valueAt(tokens, at + 1));
        if (date.isValid()) {
            return DateRead{date, at + 3, false};
        }
    }
    // 17 Aug 2025, 14-Nov-2026
    if (isNumber(tokens, at, 1, 2) && at + 1 < tokens.size() && monthOf(tokens[at + 1]) > 0 &&
        isYear(tokens, at + 2)) {
        const QDate date(valueAt(tokens, at + 2), monthOf(tokens[at + 1]), valueAt(tokens, at));
        if (date.isValid()) {
            return DateRead{date, at + 3, false};
        }
    }
    // 12/07/2024: the month first with a clock of AM and PM, the day first with one of 24
    // hours, unless a number over 12 says which is the day.
    if (isNumber(tokens, at, 1, 2) && isNumber(tokens, at + 1, 1, 2) && isYear(tokens, at + 2)) {
        const int first = valueAt(tokens, at);
        const int second = valueAt(tokens, at + 1);
        const int year = valueAt(tokens, at + 2);
        const bool monthFirst = first > 12 ? false : second > 12 ? true : twelveHour;
        const QDate date = monthFirst ? QDate(year, first, second) : QDate(year, second, first);
        if (date.isValid()) {
            return DateRead{date, at + 3, first <= 12 && second <= 12 && first != second};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<StatedTime> StatedTime::find(const QString &text)
{
    const std::vector<Token> tokens = tokensOf(text);
    for (std::size_t at = 0; at < tokens.size(); ++at) {
        // Whether the clock after a date has AM or PM decides the order of an ambiguous date: a
        // first look for it, before the date is read.
        std::optional<DateRead> date = dateAt(tokens, at, false);
        if (!date) {
            continue;
        }
        TimeRead time = timeAt(tokens, date->next);
        if (time.taken == 0 && isNumber(tokens, date->next, 6, 6)) {
            // 20261114-081203: the time in one piece.
            const QStringView digits(tokens[date->next].text);
            time.time =
                QTime(digits.left(2).toInt(), digits.mid(2, 2).toInt(), digits.mid(4, 2).toInt());
            time.taken = time.time.isValid() ? 1 : 0;
        }
        if (date->ambiguous && time.twelveHour) {
            date = dateAt(tokens, at, true);
        }
        StatedTime stated;
        stated.dateOnly = time.taken == 0;
        stated.when = QDateTime(date->date, stated.dateOnly ? QTime(0, 0) : time.time);
        if (date->ambiguous) {
            const QString written =
                QStringLiteral("%1/%2/%3")
                    .arg(tokens[at].text, tokens[at + 1].text, tokens[at + 2].text);
            stated.order =
                time.twelveHour
                    ? tr("%1 read month first, as its clock has AM and PM").arg(written)
                    : tr("%1 read day first, as its clock runs to 24 hours").arg(written);
        }
        return stated;
    }
    // "Sat Nov 14 08:12:03 CET 2026": the month and day, the time, then the year.
    for (std::size_t at = 0; at + 3 < tokens.size(); ++at) {
        const int month = monthOf(tokens[at]);
        if (month == 0 || !isNumber(tokens, at + 1, 1, 2)) {
            continue;
        }
        const TimeRead time = timeAt(tokens, at + 2);
        if (time.taken == 0) {
            continue;
        }
        for (std::size_t year = at + 2 + time.taken;
             year < tokens.size() && year <= at + 4 + time.taken; ++year) {
            if (isYear(tokens, year)) {
                const QDate date(valueAt(tokens, year), month, valueAt(tokens, at + 1));
                if (date.isValid()) {
                    return StatedTime{QDateTime(date, time.time), false, QString()};
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace Veltrane
