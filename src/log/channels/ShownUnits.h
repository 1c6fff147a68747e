// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Veltrane {

// A channel's values shown in another unit than the one they are logged in: every conversion the
// Drive window offers is a scale and an offset (value * scale + offset), with the decimals the new
// unit is read to.
struct ShownUnit {
    QString unit;
    double scale = 1;
    double offset = 0;
    // -1 keeps the decimals the value is written with.
    int digits = -1;

    double apply(double value) const { return value * scale + offset; }
    bool changes() const { return scale != 1 || offset != 0; }
};

// The quantities whose unit the user picks, and the units each may be shown in, the logged unit
// first: the log's A/F (the gauge's A/F x 10, an air/fuel ratio, or lambda on the 14.7 scale the
// log's A/F uses), temperatures, speeds and pressures.
namespace Units {
enum class Quantity { AirFuel, Temperature, Speed, Pressure };
inline constexpr double PetrolStoichiometric = 14.7;

// The quantity a logged unit measures, in any letter case ("kpa" is kPa); none for a unit no
// conversion is defined for.
std::optional<Quantity> quantityOf(const QString &unit);
// The units quantity may be shown in: "A/F × 10", "AFR", "λ"; "°C", "°F"; "km/h", "mph"; "kPa",
// "psi", "bar".
QStringList choicesOf(Quantity quantity);
// The conversion of values logged in from into the unit to, stoichiometric being the air/fuel
// ratio of the fuel at lambda 1 (an air/fuel ratio of another fuel is lambda times it); none
// where from measures no quantity, or to is not one of its units. From into itself changes
// nothing.
std::optional<ShownUnit> conversion(const QString &from, const QString &to,
                                    double stoichiometric = PetrolStoichiometric);
} // namespace Units

} // namespace Veltrane
