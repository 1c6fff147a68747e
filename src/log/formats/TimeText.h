// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/formats/ReadingTable.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace Veltrane::TimeText {

constexpr qint64 MsPerDay = 24 * 3600 * 1000;
constexpr qint64 MsPerHour = 3600 * 1000;

// The cell as a number, read with a point or a decimal comma.
std::optional<double> numberOf(QByteArrayView cell);
// Reads digits at text[at...]: at least one, at most most; moves at past them.
std::optional<int> digitsAt(QByteArrayView text, qsizetype &at, int most);
// "08:12:03", "8:12:03.225" (from at) as milliseconds of the day; the whole rest must be read.
std::optional<qint64> timeOfDayMs(QByteArrayView text, qsizetype at = 0);
// "16:27.5", "05:03": minutes and seconds (one colon), as milliseconds into the hour.
std::optional<qint64> minutesSecondsMs(QByteArrayView text);
// "154512.200": a GPS receiver's time of day, hhmmss with a fraction, as milliseconds of the day.
std::optional<qint64> digitsOfDayMs(QByteArrayView text);
// Days since 1970 of a civil date; none for a date that is not.
std::optional<qint64> daysOf(int year, int month, int day);
// A date and time in the forms loggers write ("2026/11/14 08:12:03.225", "2026-11-14T08:12:03",
// "14-Nov-2026 08:12:03.225"), as milliseconds since 1970 on the log's own clock.
std::optional<qint64> dateTimeMs(QByteArrayView text);

// The milliseconds one of a time column's unit stands for; seconds for any other unit.
double msPer(ImportUnit unit);

} // namespace Veltrane::TimeText
