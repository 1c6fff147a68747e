// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/ImportMap.h"

#include "base/RegularFile.h"
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>

namespace Veltrane {
namespace {

constexpr int ReadingCount = LogRecord::ReadingCount;

// Channel names as loggers write them, lower case with only letters and digits, most likely
// first, for each reading in channel order.
const std::array<std::initializer_list<const char *>, ReadingCount> &readingNames()
{
    static const std::array<std::initializer_list<const char *>, ReadingCount> names = {{
        {"speed", "vehiclespeed", "speedobd", "vss", "vspd", "speedkmh", "roadspeed"},
        {"rpm", "enginerpm", "enginespeed", "revs", "rpmobd"},
        {"tps", "throttle", "throttleposition", "throttlepositionmanifold", "throttleopeningangle",
         "tpsv", "tpsvoltage", "throttlevoltage"},
        {"maf", "massairflow", "massairflowrate", "mafv", "mafvoltage", "massairflowsensorvoltage",
         "mafsensor", "airflow"},
        {"o2l", "o2", "o2left", "o2s1", "o2sensor1", "o2b1s1", "o2bank1", "ego", "ego1",
         "fronto2sensor1", "o2voltage", "o2bank1sensor1voltage", "o2sensor1voltage"},
        {"o2r", "o2right", "o2s2", "o2sensor2", "o2b2s1", "o2bank2", "ego2", "fronto2sensor2",
         "o2bank2sensor1voltage", "o2sensor2voltage"},
        {"inj", "pw", "pw1", "injpw", "injectorpw", "injectorpulsewidth", "pulsewidth",
         "fuelinjectorpulsewidth", "injectorduty"},
        {"timing", "advance", "ignitiontiming", "ignitiontotaltiming", "ignitionadvance",
         "timingadvance", "sparkadvance", "spkadv", "ign"},
        {"iacv", "iac", "iacduty", "iacvduty", "idleair", "idleaircontrol", "idleairvalve",
         "iscduty", "isc"},
        {"water", "watertemp", "coolant", "coolanttemp", "coolanttemperature",
         "enginecoolanttemperature", "clt", "ect"},
        {"fuel", "fueltemp", "fueltemperature", "fuelt"},
        {"battery", "batt", "battv", "batteryvoltage", "batteryv", "vbatt", "voltage",
         "voltagecontrolmodule", "controlmodulevoltage"},
        {"af", "afr", "airfuelratio", "afratio", "lambda", "lambda1", "afr1", "afsensor1",
         "widebandafr", "wbo2"},
    }};
    return names;
}

constexpr std::initializer_list<const char *> TimeNames = {
    "time", "devicetime", "timestamp",   "seconds", "sec",     "secs",
    "secl", "elapsed",    "elapsedtime", "logtime", "gpstime", "t"};

// The unit each reading is in, where the gauges tell it and a conversion can reach it.
constexpr std::array<ImportUnit, ReadingCount> ReadingUnits = {
    ImportUnit::Kmh,         ImportUnit::Unknown, ImportUnit::Unknown, ImportUnit::Unknown,
    ImportUnit::Unknown,     ImportUnit::Unknown, ImportUnit::Unknown, ImportUnit::Unknown,
    ImportUnit::Unknown,     ImportUnit::Celsius, ImportUnit::Celsius, ImportUnit::Unknown,
    ImportUnit::AirFuelRatio};

QString bare(const QString &name)
{
    QString letters;
    letters.reserve(name.size());
    for (const QChar c : name) {
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            letters.append(c.toLower());
        }
    }
    return letters;
}

int findColumn(const ImportMap::Columns &columns, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (bare(columns[c].name) == QLatin1String(name)) {
                return int(c);
            }
        }
    }
    return ImportMap::NoColumn;
}

bool hasColumn(const ImportMap::Columns &columns, const char *name)
{
    return findColumn(columns, {name}) != ImportMap::NoColumn;
}

// The form of logger a source is in, by what its header holds.
QString formOf(const ImportSource &source)
{
    const ImportMap::Columns &columns = source.columns();
    if (source.kind() == ImportSource::Kind::Mlg) {
        return ImportMap::tr("the binary log of open-source ECU firmware (.mlg)");
    }
    if (source.hasUnitsRow() && source.separator() == '\t') {
        return ImportMap::tr("a tuning suite's tab-separated log with a units row (.msl)");
    }
    if (hasColumn(columns, "devicetime") || hasColumn(columns, "gpstime")) {
        return ImportMap::tr("an OBD phone app's CSV");
    }
    if (hasColumn(columns, "enginespeed") && hasColumn(columns, "time")) {
        return ImportMap::tr("a Subaru ECU logger's CSV");
    }
    if (hasColumn(columns, "time") || hasColumn(columns, "rpm")) {
        return ImportMap::tr("a CSV of channels with a time column");
    }
    return ImportMap::tr("a table of channels");
}

int readingOfName(const QString &name)
{
    const QString wanted = bare(name);
    for (int r = 0; r < ReadingCount; ++r) {
        if (bare(QLatin1String(LogRecord::ReadingNames.at(std::size_t(r)))) == wanted) {
            return r;
        }
    }
    return -1;
}

} // namespace

ImportUnit importUnitOf(const QString &unit, const QString &name)
{
    QString text = unit.trimmed().toLower();
    text.remove(u'°');
    text.remove(QLatin1String("deg"));
    text.remove(u' ');
    static const std::initializer_list<std::pair<const char *, ImportUnit>> Units = {
        {"f", ImportUnit::Fahrenheit},
        {"fahrenheit", ImportUnit::Fahrenheit},
        {"c", ImportUnit::Celsius},
        {"celsius", ImportUnit::Celsius},
        {"mph", ImportUnit::Mph},
        {"km/h", ImportUnit::Kmh},
        {"kmh", ImportUnit::Kmh},
        {"kph", ImportUnit::Kmh},
        {"lambda", ImportUnit::Lambda},
        {"λ", ImportUnit::Lambda},
        {"afr", ImportUnit::AirFuelRatio},
        {"a/f", ImportUnit::AirFuelRatio},
        {"psi", ImportUnit::Psi},
        {"kpa", ImportUnit::KPa},
        {"s", ImportUnit::Seconds},
        {"sec", ImportUnit::Seconds},
        {"secs", ImportUnit::Seconds},
        {"seconds", ImportUnit::Seconds},
        {"ms", ImportUnit::Milliseconds},
        {"msec", ImportUnit::Milliseconds},
        {"millis", ImportUnit::Milliseconds},
        {"milliseconds", ImportUnit::Milliseconds}};
    for (const auto &[spelling, value] : Units) {
        if (text == QString::fromUtf8(spelling)) {
            return value;
        }
    }
    if (text.isEmpty() && bare(name).contains(QLatin1String("lambda"))) {
        return ImportUnit::Lambda;
    }
    return ImportUnit::Unknown;
}

double UnitConversion::apply(double value) const
{
    switch (kind) {
    case Kind::None:
        return value;
    case Kind::FahrenheitToCelsius:
        return (value - 32.0) * 5.0 / 9.0;
    case Kind::MphToKmh:
        return value * 1.609344;
    case Kind::LambdaToAirFuel:
        return value * 14.7;
    case Kind::PsiToKPa:
        return value * 6.894757;
    }
    return value;
}

QString UnitConversion::text() const
{
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::FahrenheitToCelsius:
        return QStringLiteral("°F to °C");
    case Kind::MphToKmh:
        return QStringLiteral("mph to km/h");
    case Kind::LambdaToAirFuel:
        return QStringLiteral("lambda to A/F (×14.7)");
    case Kind::PsiToKPa:
        return QStringLiteral("psi to kPa");
    }
    return {};
}

UnitConversion UnitConversion::between(ImportUnit from, ImportUnit to)
{
    if (from == ImportUnit::Fahrenheit && to == ImportUnit::Celsius) {
        return {Kind::FahrenheitToCelsius};
    }
    if (from == ImportUnit::Mph && to == ImportUnit::Kmh) {
        return {Kind::MphToKmh};
    }
    if (from == ImportUnit::Lambda && to == ImportUnit::AirFuelRatio) {
        return {Kind::LambdaToAirFuel};
    }
    if (from == ImportUnit::Psi && to == ImportUnit::KPa) {
        return {Kind::PsiToKPa};
    }
    return {};
}

ImportMap ImportMap::recognise(const ImportSource &source)
{
    ImportMap map;
    map.m_form = formOf(source);
    const Columns &columns = source.columns();
    map.m_columns.fill(NoColumn);
    std::vector<bool> taken(columns.size(), false);
    for (int r = 0; r < ReadingCount; ++r) {
        for (const char *name : readingNames().at(std::size_t(r))) {
            const int c = findColumn(columns, {name});
            if (c != NoColumn && !taken[std::size_t(c)]) {
                taken[std::size_t(c)] = true;
                map.setColumn(r, c, columns);
                break;
            }
        }
    }
    map.m_timeColumn = findColumn(columns, TimeNames);
    if (map.m_timeColumn != NoColumn) {
        const ImportColumn &time = columns.at(std::size_t(map.m_timeColumn));
        map.m_timeUnit = importUnitOf(time.unit, time.name) == ImportUnit::Milliseconds
                             ? ImportUnit::Milliseconds
                             : ImportUnit::Seconds;
    }
    return map;
}

void ImportMap::setColumn(int reading, int column, const Columns &columns)
{
    const ImportColumn *const source =
        column >= 0 && column < int(columns.size()) ? &columns[std::size_t(column)] : nullptr;
    setColumnInUnit(reading, source != nullptr ? column : NoColumn,
                    source != nullptr ? importUnitOf(source->unit, source->name)
                                      : ImportUnit::Unknown);
}

void ImportMap::setColumnInUnit(int reading, int column, ImportUnit unit)
{
    m_columns.at(std::size_t(reading)) = column;
    m_conversions.at(std::size_t(reading)) =
        column == NoColumn ? UnitConversion{}
                           : UnitConversion::between(unit, ReadingUnits.at(std::size_t(reading)));
}

Result<> ImportMap::readMapFile(const QString &path, const Columns &columns)
{
    const Result<QByteArray> bytes = readRegularFile(path, MaxMapBytes);
    if (!bytes) {
        return Failure{tr("The map file \"%1\" cannot be read: %2").arg(path, bytes.error()),
                       bytes.failureKind()};
    }
    const Result<> read = readMapText(QString::fromUtf8(*bytes).remove(u'\r'), columns);
    if (!read) {
        return Failure{tr("The map file \"%1\": %2").arg(path, read.error()),
                       FailureKind::Malformed};
    }
    return {};
}

Result<> ImportMap::readMapText(const QString &text, const Columns &columns)
{
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).section(u'#', 0, 0).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const auto at = [i](const QString &what) {
            return Failure{tr("line %1: %2").arg(i + 1).arg(what)};
        };
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            return at(tr("\"%1\" is not \"reading = column\"").arg(line));
        }
        const QString reading = line.left(equals).trimmed();
        const QString right = line.mid(equals + 1);
        if (reading.compare(QLatin1String("Start"), Qt::CaseInsensitive) == 0) {
            const QDateTime start = QDateTime::fromString(
                right.trimmed(), right.contains(u'.') ? QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")
                                                      : QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            if (!start.isValid()) {
                return at(tr("\"%1\" is not a date and time such as 2026/11/14 08:12:03")
                              .arg(right.trimmed()));
            }
            m_start = start;
            continue;
        }
        const QString columnName = right.section(u';', 0, 0).trimmed();
        const QString unitText = right.section(u';', 1).trimmed();
        int column = NoColumn;
        if (columnName != u'-') {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const ImportColumn &candidate = columns[c];
                const QString written =
                    candidate.unit.isEmpty()
                        ? candidate.name
                        : QStringLiteral("%1 (%2)").arg(candidate.name, candidate.unit);
                if (candidate.name.compare(columnName, Qt::CaseInsensitive) == 0 ||
                    written.compare(columnName, Qt::CaseInsensitive) == 0) {
                    column = int(c);
                    break;
                }
            }
            if (column == NoColumn) {
                return at(tr("the log has no column \"%1\"").arg(columnName));
            }
        }
        const auto unitOf = [&](int c) {
            return !unitText.isEmpty()
                       ? importUnitOf(unitText)
                       : importUnitOf(columns[std::size_t(c)].unit, columns[std::size_t(c)].name);
        };
        if (reading.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0) {
            m_timeColumn = column;
            if (column != NoColumn) {
                m_timeUnit = unitOf(column) == ImportUnit::Milliseconds ? ImportUnit::Milliseconds
                                                                        : ImportUnit::Seconds;
            }
            continue;
        }
        const int r = readingOfName(reading);
        if (r < 0) {
            QStringList readings;
            for (const char *name : LogRecord::ReadingNames) {
                readings.append(QLatin1String(name));
            }
            return at(tr("\"%1\" is no reading; the readings are %2, and Time and Start")
                          .arg(reading, readings.join(QStringLiteral(", "))));
        }
        if (!unitText.isEmpty() && importUnitOf(unitText) == ImportUnit::Unknown) {
            return at(tr("\"%1\" is no unit this player converts from").arg(unitText));
        }
        setColumnInUnit(r, column, column == NoColumn ? ImportUnit::Unknown : unitOf(column));
    }
    return {};
}

QStringList ImportMap::conversionNotes() const
{
    QStringList notes;
    for (int r = 0; r < ReadingCount; ++r) {
        if (const QString text = conversion(r).text(); !text.isEmpty()) {
            notes.append(QStringLiteral("%1: %2").arg(
                QLatin1String(LogRecord::ReadingNames.at(std::size_t(r))), text));
        }
    }
    return notes;
}

QStringList ImportMap::missingReadings() const
{
    QStringList missing;
    for (int r = 0; r < ReadingCount; ++r) {
        if (column(r) == NoColumn) {
            missing.append(QLatin1String(LogRecord::ReadingNames.at(std::size_t(r))));
        }
    }
    return missing;
}

} // namespace Veltrane
