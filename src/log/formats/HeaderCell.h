// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>

#include <optional>

namespace Veltrane {

// A header cell of another logger's log read into what it says, whatever its form: a name and
// its unit ("Engine RPM(rpm)", "Vehicle Speed [mph]", "Batt_V"), or a race logger's
// "\"Speed\"|\"MPH\"|0.0|150.0|10" (name, unit, lowest, highest, samples a second).
struct HeaderCell {
    QString name;
    QString unit;
    std::optional<double> lowest;
    std::optional<double> highest;
    std::optional<double> rate;
};

HeaderCell readHeaderCell(const QString &cell);

} // namespace Veltrane
