// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/ImportMap.h"

#include "base/RegularFile.h"
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Veltrane {
namespace {

constexpr int ReadingCount = LogRecord::ReadingCount;

constexpr std::initializer_list<const char *> TimeNames = {
    "time", "devicetime", "timestamp",   "seconds", "sec",     "secs",
    "secl", "elapsed",    "elapsedtime", "logtime", "gpstime", "t"};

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
    if (source.hasChannelBlocks()) {
        return ImportMap::tr("an ECU's CSV export with its channels named in blocks");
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

// A line of a map file without its comment: from a '#' that starts the line or stands alone
// after a blank (" # a note"); a column's name may hold one ("A/F Sensor #1").
QString withoutComment(const QString &line)
{
    // Whether anything but blanks came before: kept as the line is walked, so that a line of
    // many '#' is read in one pass.
    bool textBefore = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) != u'#') {
            textBefore = textBefore || !line.at(i).isSpace();
            continue;
        }
        const bool starts = !textBefore;
        const bool alone =
            i > 0 && line.at(i - 1).isSpace() && (i + 1 == line.size() || line.at(i + 1).isSpace());
        if (starts || alone) {
            return line.left(i);
        }
    }
    return line;
}

} // namespace

ImportMap ImportMap::recognise(const ImportSource &source)
{
    ImportMap map;
    map.m_form = formOf(source);
    const Columns &columns = source.columns();
    map.m_columns.fill(NoColumn);
    // Each column goes to the reading its name matches best; each reading takes the column that
    // matches it best, the first of equals.
    std::array<int, ReadingCount> best{};
    best.fill(0);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::optional<ReadingTable::NameMatch> match =
            ReadingTable::matchName(columns[c].name);
        if (match && match->score > best.at(std::size_t(match->reading)) &&
            sameQuantity(importUnitOf(columns[c].unit, columns[c].name),
                         ReadingTable::readings().at(std::size_t(match->reading)).unit)) {
            best.at(std::size_t(match->reading)) = match->score;
            map.setColumn(match->reading, int(c), columns);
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
                                      : ImportUnit::Unknown,
                    source != nullptr ? source->name : QString());
    m_unitTexts.at(std::size_t(reading)) = source != nullptr ? source->unit : QString();
}

void ImportMap::setUnit(int reading, ImportUnit unit, const Columns &columns)
{
    const int c = column(reading);
    if (c == NoColumn) {
        return;
    }
    const ImportColumn &source = columns.at(std::size_t(c));
    setColumnInUnit(reading, c,
                    unit == ImportUnit::Unknown ? importUnitOf(source.unit, source.name) : unit,
                    source.name);
    m_unitTexts.at(std::size_t(reading)) =
        unit == ImportUnit::Unknown ? source.unit : unitText(unit);
}

QString ImportMap::mapText(const Columns &columns) const
{
    const auto columnText = [&columns](int c) {
        if (c == NoColumn) {
            return QStringLiteral("-");
        }
        const ImportColumn &column = columns.at(std::size_t(c));
        return column.unit.isEmpty() ? column.name
                                     : QStringLiteral("%1 (%2)").arg(column.name, column.unit);
    };
    QStringList lines{tr("# A map of %1, for veltrane-log-player --import --map").arg(m_form)};
    lines << QStringLiteral("Time = %1%2")
                 .arg(columnText(m_timeColumn),
                      m_timeColumn != NoColumn && m_timeUnit == ImportUnit::Milliseconds
                          ? QStringLiteral(" ; ms")
                          : QString());
    for (int r = 0; r < ReadingCount; ++r) {
        const ImportUnit unit = unitFound(r);
        lines << QStringLiteral("%1 = %2%3")
                     .arg(QLatin1String(LogRecord::ReadingNames.at(std::size_t(r))),
                          columnText(column(r)),
                          column(r) != NoColumn && unit != ImportUnit::Unknown
                              ? QStringLiteral(" ; ") + unitText(unit)
                              : QString());
    }
    if (m_start) {
        lines << QStringLiteral("Start = %1")
                     .arg(m_start->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")));
    }
    lines << QStringLiteral("Hold = %1").arg(QLocale::c().toString(double(m_holdMs) / 1000.0));
    return lines.join(u'\n') + u'\n';
}

void ImportMap::setColumnInUnit(int reading, int column, ImportUnit unit, const QString &name)
{
    const ImportUnit wanted = ReadingTable::readings().at(std::size_t(reading)).unit;
    // An air/fuel column that names no unit is a ratio ("AFR", 14.7), unless it is this
    // player's own "A/F", written ten times over.
    if (unit == ImportUnit::Unknown && wanted == ImportUnit::AirFuelTenths && column != NoColumn) {
        unit = bare(name) == QLatin1String("af") ? ImportUnit::AirFuelTenths
                                                 : ImportUnit::AirFuelRatio;
    }
    m_columns.at(std::size_t(reading)) = column;
    m_units.at(std::size_t(reading)) = column == NoColumn ? ImportUnit::Unknown : unit;
    m_conversions.at(std::size_t(reading)) =
        column == NoColumn ? UnitConversion{} : UnitConversion::between(unit, wanted);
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
        const QString line = withoutComment(lines.at(i)).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const auto at = [i](const QString &what) {
            return Failure{tr("line %1: %2").arg(i + 1).arg(what)};
        };
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            return at(tr("\"%1\" is not \"reading = column\"").arg(quotedInMessage(line)));
        }
        const QString reading = line.left(equals).trimmed();
        const QString right = line.mid(equals + 1);
        if (reading.compare(QLatin1String("Hold"), Qt::CaseInsensitive) == 0) {
            bool read = false;
            const double seconds = right.trimmed().toDouble(&read);
            if (!read || !(seconds >= 0) || seconds > 86400) {
                return at(tr("\"%1\" is not a number of seconds, 0 to 86400")
                              .arg(quotedInMessage(right.trimmed())));
            }
            m_holdMs = qint64(std::llround(seconds * 1000));
            continue;
        }
        if (reading.compare(QLatin1String("Start"), Qt::CaseInsensitive) == 0) {
            const QDateTime start = QDateTime::fromString(
                right.trimmed(), right.contains(u'.') ? QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")
                                                      : QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            if (!start.isValid()) {
                return at(tr("\"%1\" is not a date and time such as 2026/11/14 08:12:03")
                              .arg(quotedInMessage(right.trimmed())));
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
                return at(tr("the log has no column \"%1\"").arg(quotedInMessage(columnName)));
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
                          .arg(quotedInMessage(reading), readings.join(QStringLiteral(", "))));
        }
        if (!unitText.isEmpty() && importUnitOf(unitText) == ImportUnit::Unknown) {
            return at(
                tr("\"%1\" is no unit this player converts from").arg(quotedInMessage(unitText)));
        }
        setColumnInUnit(r, column, column == NoColumn ? ImportUnit::Unknown : unitOf(column),
                        column == NoColumn ? QString() : columns[std::size_t(column)].name);
        m_unitTexts.at(std::size_t(r)) = column == NoColumn    ? QString()
                                         : !unitText.isEmpty() ? unitText
                                                               : columns[std::size_t(column)].unit;
    }
    return {};
}

QStringList ImportMap::conversionNotes() const
{
    QStringList notes;
    for (int r = 0; r < ReadingCount; ++r) {
        if (!conversion(r).isNone()) {
            notes.append(QStringLiteral("%1: %2").arg(
                QLatin1String(LogRecord::ReadingNames.at(std::size_t(r))), conversion(r).text));
        }
    }
    return notes;
}

QString ImportMap::writtenUnit(int reading) const
{
    const ImportUnit wanted = ReadingTable::readings().at(std::size_t(reading)).unit;
    if (!conversion(reading).isNone() || column(reading) == NoColumn) {
        return {};
    }
    // A unit known to differ, or one this player does not know at all ("g/s").
    return unitFound(reading) != ImportUnit::Unknown
               ? (unitFound(reading) != wanted ? unitText(unitFound(reading)) : QString())
               : m_unitTexts.at(std::size_t(reading)).trimmed();
}

QStringList ImportMap::asGivenNotes() const
{
    QStringList notes;
    for (int r = 0; r < ReadingCount; ++r) {
        const ImportUnit wanted = ReadingTable::readings().at(std::size_t(r)).unit;
        const QString found = writtenUnit(r);
        if (!found.isEmpty()) {
            notes.append(tr("%1: %2 written as given (read in %3)")
                             .arg(QLatin1String(LogRecord::ReadingNames.at(std::size_t(r))), found,
                                  unitText(wanted)));
        }
    }
    return notes;
}

QStringList ImportMap::columnNotes(const Columns &columns) const
{
    QStringList notes;
    for (int r = 0; r < ReadingCount; ++r) {
        if (column(r) != NoColumn) {
            notes << tr("%1 from \"%2\"")
                         .arg(QLatin1String(LogRecord::ReadingNames.at(std::size_t(r))),
                              columns.at(std::size_t(column(r))).name);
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
