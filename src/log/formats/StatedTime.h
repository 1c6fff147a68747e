// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Veltrane {

// A date, and a time where one is given, found in a line of text or a file's name: "Capture
// Date: Sat Nov 14 08:12:03 CET 2026", "# StartTime = 12/07/2024 01:10:21.3391 PM",
// "Aug 17, 2025", "trackLog-2022-Mar-16_15-15-49", "run_2026-11-14_08-12-03", "20261114-081203".
struct StatedTime {
    QDateTime when;
    // Whether only the date is given; when is then at midnight.
    bool dateOnly = false;
    // How a date of two numbers that could each be the month was read: "12/07/2024 read month
    // first, as its clock has AM/PM"; empty where the date says it itself.
    QString order;

    // The first date in text, in any of the forms above, from 1980 to 2100.
    static std::optional<StatedTime> find(const QString &text);
};

} // namespace Veltrane
