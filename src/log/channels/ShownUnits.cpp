// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/channels/ShownUnits.h"

#include <array>
#include <utility>

namespace Veltrane::Units {

namespace {

// Each unit by the quantity it measures and its value in the quantity's base unit: A/F x 10,
// kelvin-free degrees Celsius (an offset of its own), km/h and kPa.
struct Known {
    const char16_t *name;
    Quantity quantity;
    double toBase;
    int digits;
};

constexpr std::array<Known, 9> KnownUnits = {{
    {u"A/F × 10", Quantity::AirFuel, 1, 1},
    {u"AFR", Quantity::AirFuel, 10, 2},
    {u"λ", Quantity::AirFuel, 10 * PetrolStoichiometric, 3},
    {u"°C", Quantity::Temperature, 1, 1},
    {u"°F", Quantity::Temperature, 5.0 / 9.0, 1},
    {u"km/h", Quantity::Speed, 1, 1},
    {u"mph", Quantity::Speed, 1.609344, 1},
    {u"kPa", Quantity::Pressure, 1, 1},
    {u"psi", Quantity::Pressure, 6.894757293168361, 2},
}};

constexpr Known Bar = {u"bar", Quantity::Pressure, 100, 3};

std::optional<Known> known(const QString &unit)
{
    const QString name = unit.trimmed();
    // Loggers write their units in every spelling: "kpa", "KPa", "deg C", "C".
    static const std::array<std::pair<const char16_t *, const char16_t *>, 8> Spellings = {{
        {u"deg C", u"°C"},
        {u"degC", u"°C"},
        {u"deg F", u"°F"},
        {u"degF", u"°F"},
        {u"kph", u"km/h"},
        {u"lambda", u"λ"},
        {u"A/F x 10", u"A/F × 10"},
        {u"A/Fx10", u"A/F × 10"},
    }};
    QString canonical = name;
    for (const auto &[spelling, unitName] : Spellings) {
        if (name.compare(QStringView(spelling), Qt::CaseInsensitive) == 0) {
            canonical = QString::fromUtf16(unitName);
        }
    }
    for (const Known &unitKnown : KnownUnits) {
        if (canonical.compare(QStringView(unitKnown.name), Qt::CaseInsensitive) == 0) {
            return unitKnown;
        }
    }
    if (canonical.compare(QStringView(Bar.name), Qt::CaseInsensitive) == 0) {
        return Bar;
    }
    return std::nullopt;
}

} // namespace

std::optional<Quantity> quantityOf(const QString &unit)
{
    const std::optional<Known> found = known(unit);
    return found ? std::optional(found->quantity) : std::nullopt;
}

QStringList choicesOf(Quantity quantity)
{
    QStringList choices;
    for (const Known &unitKnown : KnownUnits) {
        if (unitKnown.quantity == quantity) {
            choices << QString::fromUtf16(unitKnown.name);
        }
    }
    if (quantity == Quantity::Pressure) {
        choices << QString::fromUtf16(Bar.name);
    }
    return choices;
}

std::optional<ShownUnit> conversion(const QString &from, const QString &to, double stoichiometric)
{
    const std::optional<Known> source = known(from);
    const std::optional<Known> target = known(to);
    if (!source || !target || source->quantity != target->quantity || stoichiometric <= 0) {
        return std::nullopt;
    }
    ShownUnit converted{QString::fromUtf16(target->name)};
    if (source->name == target->name) {
        converted.unit = from;
        return converted;
    }
    if (source->quantity == Quantity::Temperature) {
        // Degrees are not only scaled: 0 °C is 32 °F.
        const bool toFahrenheit = target->name == std::u16string_view(u"°F");
        converted.scale = toFahrenheit ? 9.0 / 5.0 : 5.0 / 9.0;
        converted.offset = toFahrenheit ? 32 : -32.0 * 5.0 / 9.0;
        converted.digits = target->digits;
        return converted;
    }
    double toBase = source->toBase;
    double fromBase = target->toBase;
    // An air/fuel ratio of another fuel: lambda times its own stoichiometric ratio, where the
    // log's A/F is on petrol's.
    const auto afrOf = [&](const Known &unit) {
        return unit.name == std::u16string_view(u"AFR") ? 10 * PetrolStoichiometric / stoichiometric
                                                        : unit.toBase;
    };
    if (source->quantity == Quantity::AirFuel) {
        toBase = afrOf(*source);
        fromBase = afrOf(*target);
    }
    converted.scale = toBase / fromBase;
    converted.digits = target->digits;
    return converted;
}

} // namespace Veltrane::Units
