// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <optional>

namespace Veltrane {

// The forms in which loggers write a record's date/time line.
enum class TimeForm {
    SlashDate,  // 2026/11/14 08:12:03.000, as the sample logs
    IsoDate,    // 2026-11-14 08:12:03.5 or 2026-11-14T08:12:03
    DottedDate, // 14.11.2026 08:12:03
    TimeOfDay,  // 08:12:03, with or without fractions
    Seconds,    // 1234.5: seconds since the logger started
};

// A date/time line read as a time: milliseconds since the epoch (UTC, for the dated forms),
// since midnight (a time of day) or since the logger started (seconds). The text shown is never
// changed; this is only how it is read.
struct LoggedTime {
    TimeForm form;
    qint64 milliseconds;
};

// Reads line as any of the forms; nothing when it is none of them.
std::optional<LoggedTime> readLoggedTime(QStringView line);
// Reads line in the one form a log was found to use.
std::optional<qint64> readLoggedTimeAs(TimeForm form, QStringView line);

// The time into the drive of each record in turn, from the first record's logged time. The first
// record that reads fixes the form; a record that does not read in it is taken as 225 ms after
// the one before; a clock that steps back (midnight in a time of day, a reset) never makes the
// drive's time run backwards.
class DriveClock final {
public:
    static constexpr qint64 UnreadStepMs = 225;

    // The time into the drive of the next record, whose date/time line is line.
    qint64 next(QStringView line);
    // The same for a line given as the file's bytes, when it is written in the samples' own form
    // in full; false, and no record counted, otherwise: then it is decoded and given to next().
    bool nextIfQuick(QByteArrayView line, qint64 &drive);
    std::optional<TimeForm> form() const { return m_form; }
    // The logged time of the first record that read, in its form's units.
    std::optional<qint64> firstLogged() const { return m_firstLogged; }

    // The last date read quickly, as yyyyMMdd, and its midnight in milliseconds.
    struct DayCache {
        int yearMonthDay = -1;
        qint64 milliseconds = 0;
    };
    // The date, hour and minute of the last line read quickly, "2026/11/14 08:12:", and that
    // minute's start in milliseconds: the records of a minute differ only after it.
    struct MinuteCache {
        static constexpr qsizetype PrefixLength = 17;
        std::array<char, PrefixLength> prefix{};
        qint64 milliseconds = 0;
        bool valid = false;
    };

private:
    // logged: the record's logged time, or null when its line did not read.
    qint64 advance(const qint64 *logged);

    std::optional<TimeForm> m_form;
    std::optional<qint64> m_firstLogged;
    std::optional<qint64> m_lastLogged;
    // The drive time of the last record that read, and of the last record at all.
    qint64 m_lastReadDrive = 0;
    std::optional<qint64> m_lastDrive;
    DayCache m_quickDay;
    MinuteCache m_quickMinute;
};

} // namespace Veltrane
