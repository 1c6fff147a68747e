// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/DriveSettings.h"

#include "log/file/ReadingValue.h"

#include <QSettings>
#include <QVariantMap>

namespace Veltrane {
namespace {

// Every key lies under "drive/", e.g. stripsKey("order") gives "drive/order"; the other helpers
// add a group such as "records/".
QString stripsKey(const char *name)
{
    return QStringLiteral("drive/") + QLatin1String(name);
}

QString recordsKey(const char *name)
{
    return QStringLiteral("drive/records/") + QLatin1String(name);
}

QString scatterKey(const char *name)
{
    return QStringLiteral("drive/scatter/") + QLatin1String(name);
}

QString tableKey(const char *name)
{
    return QStringLiteral("drive/table/") + QLatin1String(name);
}

// A stored value that is not a map gives empty edges; each entry's value is read as text.
TableSettings::Edges textMap(const QVariant &value)
{
    TableSettings::Edges texts;
    const QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

QVariantMap variantMap(const TableSettings::Edges &texts)
{
    QVariantMap map;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        map.insert(it.key(), it.value());
    }
    return map;
}

} // namespace

StripsSettings StripsSettings::load()
{
    const QSettings settings;
    StripsSettings loaded;
    // Readings stay none when never saved, which differs from an empty list saved by the user;
    // save writes them only when set, so an unset value leaves the stored list as it was.
    if (settings.contains(stripsKey("readings"))) {
        loaded.readings = settings.value(stripsKey("readings")).toStringList();
    }
    loaded.order = settings.value(stripsKey("order")).toStringList();
    loaded.timeOfDay = settings.value(stripsKey("timeOfDay"), false).toBool();
    loaded.geometry = settings.value(stripsKey("geometry")).toByteArray();
    loaded.state = settings.value(stripsKey("state")).toByteArray();
    return loaded;
}

void StripsSettings::save() const
{
    QSettings settings;
    if (readings) {
        settings.setValue(stripsKey("readings"), *readings);
    }
    settings.setValue(stripsKey("order"), order);
    settings.setValue(stripsKey("timeOfDay"), timeOfDay);
    settings.setValue(stripsKey("geometry"), geometry);
    settings.setValue(stripsKey("state"), state);
}

std::optional<ShownUnit> UnitSettings::conversionOf(const QString &unit) const
{
    // Gives none when the unit belongs to no known quantity, when no unit is chosen for that
    // quantity, or when the conversion would change nothing.
    const std::optional<Units::Quantity> quantity = Units::quantityOf(unit);
    if (!quantity || chosenFor(*quantity).isEmpty()) {
        return std::nullopt;
    }
    std::optional<ShownUnit> converted =
        Units::conversion(unit, chosenFor(*quantity), stoichiometric);
    return converted && converted->changes() ? converted : std::nullopt;
}

UnitSettings UnitSettings::load()
{
    const QSettings settings;
    UnitSettings loaded;
    // Each quantity's chosen unit is stored under "drive/units/" followed by the quantity's
    // number.
    for (const Units::Quantity quantity : {Units::Quantity::AirFuel, Units::Quantity::Temperature,
                                           Units::Quantity::Speed, Units::Quantity::Pressure}) {
        const QString unit =
            settings.value(stripsKey("units/") + QString::number(int(quantity))).toString();
        // Only a unit of the quantity: a settings file edited by hand changes nothing else.
        if (Units::choicesOf(quantity).contains(unit)) {
            loaded.chosen.insert(int(quantity), unit);
        }
    }
    const double stoichiometric =
        settings.value(stripsKey("units/stoichiometric"), Units::PetrolStoichiometric).toDouble();
    // A stored ratio outside the open range 1 to 100, e.g. 0 or 150, is replaced by the petrol
    // default.
    loaded.stoichiometric =
        stoichiometric > 1 && stoichiometric < 100 ? stoichiometric : Units::PetrolStoichiometric;
    return loaded;
}

void UnitSettings::save() const
{
    QSettings settings;
    for (auto unit = chosen.begin(); unit != chosen.end(); ++unit) {
        settings.setValue(stripsKey("units/") + QString::number(unit.key()), unit.value());
    }
    settings.setValue(stripsKey("units/stoichiometric"), stoichiometric);
}

RecordFilterSettings RecordFilterSettings::load()
{
    const QSettings settings;
    RecordFilterSettings loaded;
    loaded.where = settings.value(recordsKey("where")).toString();
    loaded.transient = settings.value(recordsKey("transient"), false).toBool();
    loaded.transientReading = settings.value(recordsKey("transientReading")).toString();
    // Unsaved settings start with transients off, a change of 0.5 and a skip of 10.
    loaded.transientChange = settings.value(recordsKey("transientChange"), 0.5).toDouble();
    loaded.transientSkip = settings.value(recordsKey("transientSkip"), 10).toInt();
    return loaded;
}

void RecordFilterSettings::save() const
{
    QSettings settings;
    settings.setValue(recordsKey("where"), where);
    settings.setValue(recordsKey("transient"), transient);
    settings.setValue(recordsKey("transientReading"), transientReading);
    settings.setValue(recordsKey("transientChange"), transientChange);
    settings.setValue(recordsKey("transientSkip"), transientSkip);
}

ScatterSettings ScatterSettings::load()
{
    const QSettings settings;
    return {settings.value(scatterKey("x")).toString(), settings.value(scatterKey("y")).toString(),
            settings.value(scatterKey("colour")).toString()};
}

void ScatterSettings::save() const
{
    QSettings settings;
    settings.setValue(scatterKey("x"), x);
    settings.setValue(scatterKey("y"), y);
    settings.setValue(scatterKey("colour"), colour);
}

TableSettings TableSettings::load()
{
    const QSettings settings;
    TableSettings loaded;
    loaded.x = settings.value(tableKey("x")).toString();
    loaded.y = settings.value(tableKey("y")).toString();
    loaded.z = settings.value(tableKey("z")).toString();
    // Unsaved settings start with value 0, fewest 5, valueSize 0 and countSize -1.
    loaded.value = settings.value(tableKey("value"), 0).toInt();
    loaded.fewest = settings.value(tableKey("fewest"), 5).toInt();
    loaded.valueSize = settings.value(tableKey("valueSize"), 0).toInt();
    loaded.countSize = settings.value(tableKey("countSize"), -1).toInt();
    return loaded;
}

void TableSettings::save() const
{
    QSettings settings;
    settings.setValue(tableKey("x"), x);
    settings.setValue(tableKey("y"), y);
    settings.setValue(tableKey("z"), z);
    settings.setValue(tableKey("value"), value);
    settings.setValue(tableKey("fewest"), fewest);
    settings.setValue(tableKey("valueSize"), valueSize);
    settings.setValue(tableKey("countSize"), countSize);
}

TableSettings::Edges TableSettings::loadEdges(const QString &path)
{
    const QSettings settings;
    // Edges saved for this log's path win; with no path, or a log never saved, the last typed
    // edges are used.
    if (!path.isEmpty()) {
        const QVariantMap ofLogs = settings.value(tableKey("edgesOfLogs")).toMap();
        if (ofLogs.contains(path)) {
            return textMap(ofLogs.value(path));
        }
    }
    return textMap(settings.value(tableKey("edges")));
}

TableSettings::Edges TableSettings::loadColourScales()
{
    return textMap(QSettings().value(tableKey("colourScales")));
}

void TableSettings::saveColourScales(const Edges &scales)
{
    QSettings().setValue(tableKey("colourScales"), variantMap(scales));
}

std::optional<ColourScale> TableSettings::readColourScale(const QString &centre,
                                                          const QString &range)
{
    // Both texts must read as finite numbers and the range must be above zero; e.g. centre 14.7
    // and range 2 give a scale from 12.7 to 16.7.
    const std::optional<double> c = readingValue(QStringView(centre));
    const std::optional<double> r = readingValue(QStringView(range));
    if (!c || !r || !std::isfinite(*c) || !std::isfinite(*r) || *r <= 0) {
        return std::nullopt;
    }
    return ColourScale{*c, *r};
}

std::optional<ColourScale> TableSettings::colourScaleOf(const QString &reading)
{
    // A scale is stored as its centre and range separated by spaces, such as "14.7 2"; any other
    // number of parts gives none.
    const QStringList typed = loadColourScales().value(reading).split(u' ', Qt::SkipEmptyParts);
    return typed.size() == 2 ? readColourScale(typed[0], typed[1]) : std::nullopt;
}

void TableSettings::saveEdges(const Edges &edges, const QString &path)
{
    QSettings settings;
    // The last typed are what a log without edges of its own starts with.
    settings.setValue(tableKey("edges"), variantMap(edges));
    // With no path, only the shared last-typed edges are kept.
    if (path.isEmpty()) {
        return;
    }
    QVariantMap ofLogs = settings.value(tableKey("edgesOfLogs")).toMap();
    QStringList logs = settings.value(tableKey("logs")).toStringList();
    ofLogs.insert(path, variantMap(edges));
    // The path moves to the front of the list, the others keeping their order; past
    // RememberedLogs, the oldest logs are dropped from both the list and the map, so the two stay
    // in step.
    logs.removeAll(path);
    logs.prepend(path);
    while (logs.size() > RememberedLogs) {
        ofLogs.remove(logs.takeLast());
    }
    settings.setValue(tableKey("edgesOfLogs"), ofLogs);
    settings.setValue(tableKey("logs"), logs);
}

} // namespace Veltrane
