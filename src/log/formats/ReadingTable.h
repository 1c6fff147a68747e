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
    Microseconds,
    Minutes,
    // Quantities no reading is in, known so that a column in one is never taken for a reading by
    // its name: "Total fuel economy (MPG)" is no temperature.
    Mpg,
    LitresPer100Km,
    KmPerLitre,
    GramsPerSecond,
    PoundsPerMinute,
    KgPerHour,
    GForce,
    Hertz,
    Amperes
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

// A channel name's words, lower case: split at anything not a letter or digit ("engine/rpm",
// "Batt_V", "Speed.OBD"), where case turns ("VBatt" is v, batt; "tpsDOT" is tps, dot) and before
// a number that ends a word ("tps1" is tps, 1), never inside a short one ("O2").
QStringList wordsOf(const QString &name);

// Which reading a channel named name is (its words matched against every reading's names, the
// longest match winning), and how well: a name that is one of them whole matches best. A number
// right after the words matched is the sensor's ("TPS 2" is TPS's sensor 2; 0 for none), unless a
// reading's names hold the numbered form ("O2 Sensor 2" is O2(R)). None for a name no reading
// has, for a channel that only aims at a reading or corrects it ("AFR Target", "tpsDOT"), and for
// one in a unit of another quantity than the reading's ("Total fuel economy (MPG)").
struct NameMatch {
    int reading = -1;
    int score = 0;
    int sensor = 0;
};
// What a name would have been by its words alone, and why it is not: "it says rate: not the
// reading itself", "MPG is not a unit of a temperature". A reading of -1: a name known to be no
// reading ("MAT", the intake air's temperature).
struct PassedOver {
    int reading = -1;
    QString why;
};
struct NameVerdict {
    std::optional<NameMatch> match;
    std::optional<PassedOver> passedOver;
};
// unitText is the unit as the column writes it, which may say a rate ("rpm/s").
NameVerdict judgeName(const QString &name, ImportUnit unit = ImportUnit::Unknown,
                      const QString &unitText = {});
std::optional<NameMatch> matchName(const QString &name, ImportUnit unit = ImportUnit::Unknown);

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
