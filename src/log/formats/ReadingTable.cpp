// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/ReadingTable.h"

#include <QCoreApplication>

#include <algorithm>

namespace Veltrane {

namespace {

// Words that make a channel one that aims at a reading, or corrects it, rather than the reading
// itself: "AFR Target", "Lambda error", "Timing correction".
// So do words that make it another quantity of the same thing: "Fuel Pressure" and "FuelLoad"
// are not the fuel's temperature.
constexpr std::initializer_list<const char *> NotTheReading = {
    "target", "desired",    "commanded", "cmd",   "error",       "err",   "limit",
    "trim",   "correction", "corr",      "table", "offset",      "count", "setpoint",
    "load",   "pressure",   "level",     "flow",  "consumption", "used",  "rate"};

// A channel name's words, lower case: split at anything not a letter or digit, and where case
// turns ("VBatt" is v, batt; "engineRPM" is engine, rpm), never between a letter and a digit
// ("O2").
QStringList wordsOf(const QString &name)
{
    QStringList words;
    QString word;
    const auto close = [&] {
        if (!word.isEmpty()) {
            words.append(word.toLower());
            word.clear();
        }
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!c.isLetterOrNumber() || c.unicode() >= 128) {
            close();
            continue;
        }
        if (c.isUpper() && !word.isEmpty()) {
            const QChar before = name.at(i - 1);
            const bool nextLower = i + 1 < name.size() && name.at(i + 1).isLower();
            if (before.isLower() || (before.isUpper() && nextLower)) {
                close();
            }
        }
        word.append(c);
    }
    close();
    return words;
}

} // namespace

ImportUnit importUnitOf(const QString &unit, const QString &name)
{
    const QString raw = unit.trimmed().toLower();
    static const std::initializer_list<const char *> DegreeSpellings = {
        "°", "deg", "degree", "degrees", "°btdc", "deg btdc", "btdc", "°crank", "°ca"};
    for (const char *spelling : DegreeSpellings) {
        if (raw == QString::fromUtf8(spelling)) {
            return ImportUnit::Degrees;
        }
    }
    QString text = raw;
    text.remove(u'°');
    text.remove(QLatin1String("deg"));
    text.remove(u' ');
    static const std::initializer_list<std::pair<const char *, ImportUnit>> Units = {
        {"c", ImportUnit::Celsius},
        {"celsius", ImportUnit::Celsius},
        {"f", ImportUnit::Fahrenheit},
        {"fahrenheit", ImportUnit::Fahrenheit},
        {"k", ImportUnit::Kelvin},
        {"kelvin", ImportUnit::Kelvin},
        {"km/h", ImportUnit::Kmh},
        {"kmh", ImportUnit::Kmh},
        {"kph", ImportUnit::Kmh},
        {"mph", ImportUnit::Mph},
        {"m/s", ImportUnit::MetresPerSecond},
        {"mps", ImportUnit::MetresPerSecond},
        {"lambda", ImportUnit::Lambda},
        {"λ", ImportUnit::Lambda},
        {"afr", ImportUnit::AirFuelRatio},
        {"a/f", ImportUnit::AirFuelRatio},
        {"af", ImportUnit::AirFuelRatio},
        {"a/f×10", ImportUnit::AirFuelTenths},
        {"a/fx10", ImportUnit::AirFuelTenths},
        {"psi", ImportUnit::Psi},
        {"kpa", ImportUnit::KPa},
        {"bar", ImportUnit::Bar},
        {"v", ImportUnit::Volts},
        {"volt", ImportUnit::Volts},
        {"volts", ImportUnit::Volts},
        {"%", ImportUnit::Percent},
        {"pct", ImportUnit::Percent},
        {"percent", ImportUnit::Percent},
        {"dutycycle", ImportUnit::Percent},
        {"duty", ImportUnit::Percent},
        {"rpm", ImportUnit::Rpm},
        {"1/min", ImportUnit::Rpm},
        {"r/min", ImportUnit::Rpm},
        {"s", ImportUnit::Seconds},
        {"sec", ImportUnit::Seconds},
        {"secs", ImportUnit::Seconds},
        {"seconds", ImportUnit::Seconds},
        {"ms", ImportUnit::Milliseconds},
        {"msec", ImportUnit::Milliseconds},
        {"millis", ImportUnit::Milliseconds},
        {"milliseconds", ImportUnit::Milliseconds},
        {"us", ImportUnit::Microseconds},
        {"µs", ImportUnit::Microseconds},
        {"usec", ImportUnit::Microseconds}};
    for (const auto &[spelling, value] : Units) {
        if (text == QString::fromUtf8(spelling)) {
            return value;
        }
    }
    if (text.isEmpty() && wordsOf(name).join(QString()).contains(QLatin1String("lambda"))) {
        return ImportUnit::Lambda;
    }
    return ImportUnit::Unknown;
}

QString unitText(ImportUnit unit)
{
    switch (unit) {
    case ImportUnit::Unknown:
        return {};
    case ImportUnit::Celsius:
        return QStringLiteral("°C");
    case ImportUnit::Fahrenheit:
        return QStringLiteral("°F");
    case ImportUnit::Kelvin:
        return QStringLiteral("K");
    case ImportUnit::Kmh:
        return QStringLiteral("km/h");
    case ImportUnit::Mph:
        return QStringLiteral("mph");
    case ImportUnit::MetresPerSecond:
        return QStringLiteral("m/s");
    case ImportUnit::Lambda:
        return QStringLiteral("λ");
    case ImportUnit::AirFuelRatio:
        return QStringLiteral("A/F");
    case ImportUnit::AirFuelTenths:
        return QStringLiteral("A/F × 10");
    case ImportUnit::Psi:
        return QStringLiteral("psi");
    case ImportUnit::KPa:
        return QStringLiteral("kPa");
    case ImportUnit::Bar:
        return QStringLiteral("bar");
    case ImportUnit::Volts:
        return QStringLiteral("V");
    case ImportUnit::Percent:
        return QStringLiteral("%");
    case ImportUnit::Rpm:
        return QStringLiteral("rpm");
    case ImportUnit::Degrees:
        return QStringLiteral("°");
    case ImportUnit::Seconds:
        return QStringLiteral("s");
    case ImportUnit::Milliseconds:
        return QStringLiteral("ms");
    case ImportUnit::Microseconds:
        return QStringLiteral("µs");
    }
    return {};
}

namespace ReadingTable {

const std::array<ReadingKind, LogRecord::ReadingCount> &readings()
{
    static const std::array<ReadingKind, LogRecord::ReadingCount> table = {{
        {"Speed",
         ImportUnit::Kmh,
         {"speed", "vehiclespeed", "speedobd", "vss", "vspd", "speedkmh", "roadspeed", "gpsspeed",
          "groundspeed", "wheelspeed"}},
        {"RPM",
         ImportUnit::Rpm,
         {"rpm", "enginerpm", "enginespeed", "revs", "rpmobd", "tach", "enginerevs"}},
        {"TPS",
         ImportUnit::Volts,
         {"tps", "throttle", "throttleposition", "throttlepositionmanifold", "throttleopeningangle",
          "throttlepos", "throttleangle", "tpsv", "tpsvoltage", "throttlevoltage"}},
        {"MAF",
         ImportUnit::Volts,
         {"maf", "massairflow", "massairflowrate", "mafv", "mafvoltage", "massairflowsensorvoltage",
          "mafsensor", "mafsensorvoltage", "airflow"}},
        {"O2(L)",
         ImportUnit::Volts,
         {"o2l", "o2", "o2left", "o2s1", "o2sensor1", "o2b1s1", "o2bank1", "ego", "ego1",
          "fronto2sensor1", "o2voltage", "o2bank1sensor1voltage", "o2sensor1voltage", "o2sensor"}},
        {"O2(R)",
         ImportUnit::Volts,
         {"o2r", "o2right", "o2s2", "o2sensor2", "o2b2s1", "o2bank2", "ego2", "fronto2sensor2",
          "o2bank2sensor1voltage", "o2sensor2voltage"}},
        {"INJ",
         ImportUnit::Milliseconds,
         {"inj", "pw", "pw1", "injpw", "injectorpw", "injectorpulsewidth", "pulsewidth",
          "fuelinjectorpulsewidth", "injectorpulse", "injpulsewidth", "injectiontime",
          "injectorduty"}},
        {"Timing",
         ImportUnit::Degrees,
         {"timing", "advance", "ignitiontiming", "ignitiontotaltiming", "ignitionadvance",
          "timingadvance", "sparkadvance", "spkadv", "ign", "timingignition", "ignitionangle",
          "sparktiming"}},
        {"IACV",
         ImportUnit::Percent,
         {"iacv", "iac", "iacduty", "iacvduty", "idleair", "idleaircontrol", "idleairvalve",
          "iscduty", "isc", "idlevalve"}},
        {"Water",
         ImportUnit::Celsius,
         {"water", "watertemp", "coolant", "coolanttemp", "coolanttemperature",
          "enginecoolanttemperature", "clt", "ect", "watertemperature", "enginecoolant",
          "cooltemp"}},
        {"Fuel", ImportUnit::Celsius, {"fuel", "fueltemp", "fueltemperature", "fuelt"}},
        {"Battery",
         ImportUnit::Volts,
         {"battery", "batt", "battv", "batteryvoltage", "batteryv", "vbatt", "vbat", "voltage",
          "voltagecontrolmodule", "controlmodulevoltage", "supplyvoltage", "systemvoltage"}},
        {"A/F",
         ImportUnit::AirFuelTenths,
         {"af", "afr", "airfuelratio", "afratio", "lambda", "lambda1", "afr1", "afsensor1",
          "widebandafr", "wbo2", "airfuel", "widebandlambda"}},
    }};
    return table;
}

QString unitOf(int reading)
{
    return unitText(readings().at(std::size_t(reading)).unit);
}

std::optional<NameMatch> matchName(const QString &name)
{
    const QStringList words = wordsOf(name);
    if (words.isEmpty()) {
        return std::nullopt;
    }
    const QString whole = words.join(QString());
    bool aims = false;
    for (const char *word : NotTheReading) {
        aims = aims || words.contains(QLatin1String(word));
    }
    std::optional<NameMatch> best;
    const auto offer = [&best](int reading, int score) {
        if (!best || score > best->score) {
            best = NameMatch{reading, score};
        }
    };
    for (int r = 0; r < LogRecord::ReadingCount; ++r) {
        for (const char *synonym : readings().at(std::size_t(r)).synonyms) {
            const QLatin1String wanted(synonym);
            if (whole == wanted) {
                offer(r, 1000 + int(wanted.size()));
                continue;
            }
            if (aims) {
                continue;
            }
            // Runs of whole words: "PLX Engine Speed" holds "engine speed", not "gine".
            for (qsizetype first = 0; first < words.size(); ++first) {
                QString run;
                for (qsizetype last = first; last < words.size(); ++last) {
                    run += words.at(last);
                    if (run == wanted) {
                        offer(r, int(wanted.size()));
                    }
                }
            }
        }
    }
    return best;
}

} // namespace ReadingTable

namespace {

// The units of one quantity each. A sensor's position is logged in volts or in per cent of its
// travel alike.
const std::initializer_list<std::initializer_list<ImportUnit>> &quantities()
{
    static const std::initializer_list<std::initializer_list<ImportUnit>> list = {
        {ImportUnit::Celsius, ImportUnit::Fahrenheit, ImportUnit::Kelvin},
        {ImportUnit::Kmh, ImportUnit::Mph, ImportUnit::MetresPerSecond},
        {ImportUnit::AirFuelTenths, ImportUnit::AirFuelRatio, ImportUnit::Lambda},
        {ImportUnit::KPa, ImportUnit::Psi, ImportUnit::Bar},
        {ImportUnit::Volts, ImportUnit::Percent},
        {ImportUnit::Rpm},
        {ImportUnit::Degrees},
        {ImportUnit::Milliseconds, ImportUnit::Seconds, ImportUnit::Microseconds}};
    return list;
}

} // namespace

std::vector<ImportUnit> unitsOfQuantity(ImportUnit unit)
{
    for (const auto &units : quantities()) {
        if (std::find(units.begin(), units.end(), unit) != units.end()) {
            return std::vector<ImportUnit>(units);
        }
    }
    return {unit};
}

bool sameQuantity(ImportUnit a, ImportUnit b)
{
    if (a == ImportUnit::Unknown || b == ImportUnit::Unknown || a == b) {
        return true;
    }
    const std::vector<ImportUnit> units = unitsOfQuantity(a);
    return std::find(units.begin(), units.end(), b) != units.end();
}

UnitConversion UnitConversion::between(ImportUnit from, ImportUnit to)
{
    struct Known {
        ImportUnit from;
        ImportUnit to;
        double scale;
        double offset;
        const char *text;
    };
    static const std::initializer_list<Known> Conversions = {
        {ImportUnit::Fahrenheit, ImportUnit::Celsius, 5.0 / 9.0, -32.0 * 5.0 / 9.0, "°F to °C"},
        {ImportUnit::Kelvin, ImportUnit::Celsius, 1, -273.15, "K to °C"},
        {ImportUnit::Mph, ImportUnit::Kmh, 1.609344, 0, "mph to km/h"},
        {ImportUnit::MetresPerSecond, ImportUnit::Kmh, 3.6, 0, "m/s to km/h"},
        {ImportUnit::AirFuelRatio, ImportUnit::AirFuelTenths, 10, 0, "A/F to A/F × 10"},
        {ImportUnit::Lambda, ImportUnit::AirFuelTenths, 147, 0, "λ to A/F × 10 (× 147)"},
        {ImportUnit::Psi, ImportUnit::KPa, 6.894757, 0, "psi to kPa"},
        {ImportUnit::Bar, ImportUnit::KPa, 100, 0, "bar to kPa"},
        {ImportUnit::Seconds, ImportUnit::Milliseconds, 1000, 0, "s to ms"},
        {ImportUnit::Microseconds, ImportUnit::Milliseconds, 0.001, 0, "µs to ms"},
    };
    for (const Known &known : Conversions) {
        if (known.from == from && known.to == to) {
            return {known.scale, known.offset, QString::fromUtf8(known.text)};
        }
    }
    return {};
}

} // namespace Veltrane
