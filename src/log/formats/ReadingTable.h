// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/LogRecord.h"

#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

namespace Veltrane {

// The units a reading is written in, and those other loggers write their channels in, as far as
// bringing a channel in needs to know them.
enum class ImportUnit {
    Unknown,
    Celsius,
    Fahrenheit,
    Kelvin,
    Kmh,
    Mph,
    MetresPerSecond,
    Lambda,
    AirFuelRatio,
    // A/F written ten times over, 147 for 14.7: the A/F gauge's scale.
    AirFuelTenths,
    Psi,
    KPa,
    Bar,
    Volts,
    Percent,
    Rpm,
    Degrees,
    Seconds,
    Milliseconds,
    Microseconds
};

// A column's unit from its unit text ("°F", "mph", "lambda", ...), or failing that its name.
ImportUnit importUnitOf(const QString &unit, const QString &name = {});
// How a unit is written: "°C", "km/h", "λ"; empty for Unknown.
QString unitText(ImportUnit unit);

// The thirteen readings as this player's logs hold them. Each is written in the unit its gauge's
// fixed scale reads well (the sample logs, an import and an export all agree), and each has the
// names other loggers give it, lower case, letters and digits only, the likeliest first.
struct ReadingKind {
    const char *name;
    ImportUnit unit;
    std::initializer_list<const char *> synonyms;
};

namespace ReadingTable {

const std::array<ReadingKind, LogRecord::ReadingCount> &readings();
// The unit a reading is written in, as a chart or a dialog names it: "km/h", "A/F × 10".
QString unitOf(int reading);

// Which reading a channel named name is (its words matched against every reading's names, the
// longest match winning), and how well: a name that is one of them whole matches best. None for
// a name no reading has, or for a channel that only aims at a reading ("AFR Target").
struct NameMatch {
    int reading = -1;
    int score = 0;
};
std::optional<NameMatch> matchName(const QString &name);

} // namespace ReadingTable

// Whether two units measure the same quantity (either unknown counts as the same): a column in
// kPa is no temperature, whatever its name.
bool sameQuantity(ImportUnit a, ImportUnit b);
// The units of unit's quantity, the one the readings are written in first: °C, °F, K.
std::vector<ImportUnit> unitsOfQuantity(ImportUnit unit);

// The change of unit a column needs to become a reading: value × scale + offset.
struct UnitConversion {
    double scale = 1;
    double offset = 0;
    // "°F to °C"; empty for none.
    QString text;

    bool isNone() const { return text.isEmpty(); }
    double apply(double value) const { return value * scale + offset; }
    // What turns a column in unit from into a reading in unit to; none where the two are the
    // same, unknown, or have no defined relation (per cent and volts).
    static UnitConversion between(ImportUnit from, ImportUnit to);
};

} // namespace Veltrane
