// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/file/LogRecord.h"
#include "log/formats/ImportSource.h"
#include "log/formats/ReadingTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace Veltrane {

// Which column of a source becomes which reading, and the time column: recognised from the
// header's channel names and units, changed by a map file or one reading at a time.
class ImportMap final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::ImportMap)
public:
    static constexpr int NoColumn = -1;
    using Columns = std::vector<ImportColumn>;

    // The map for a source, by the forms of logger this player knows, or by channel names and
    // units; the time column by what its first rows hold. Reads those rows and rewinds.
    static ImportMap recognise(ImportSource &source);

    // A map file is a few lines; one larger than this is not one.
    static constexpr qint64 MaxMapBytes = 1024 * 1024;
    // Reads a map file over this map: lines "Reading = Column" with an optional "; unit", where
    // Reading is one of the thirteen readings, "Time", "Start" (with a date and time as the log
    // writes it, "2026/11/14 08:12:03") or "Hold" (with the seconds a column's last value stands
    // for rows without one); '#' starts a comment at the start of a line or alone after a blank.
    // "-" as the column: none.
    Result<> readMapFile(const QString &path, const Columns &columns);
    Result<> readMapText(const QString &text, const Columns &columns);

    // The logger form recognised, as the user knows it ("an OBD phone app's CSV").
    const QString &form() const { return m_form; }
    int column(int reading) const { return m_columns.at(std::size_t(reading)); }
    int timeColumn() const { return m_timeColumn; }
    // The unit the time column is in (seconds unless it says milliseconds; clock times are
    // told by their form).
    ImportUnit timeUnit() const { return m_timeUnit; }
    // How the time column's numbers say the time (a clock, "08:12:03", or a date and time is told
    // by its text): counted from the first row, since 1970 (then in timeUnit()), or a GPS
    // receiver's time of day written hhmmss.sss.
    enum class TimeForm { FromFirst, SinceEpoch, DigitsOfDay };
    TimeForm timeForm() const { return m_timeForm; }
    // Judges how the time column a map file named says its time, by the source's first rows.
    void settleTimeForm(ImportSource &source);
    // "Time from \"Utc\" (milliseconds since 1970)", or that there is none.
    QString timeNote(const Columns &columns) const;
    const std::optional<QDateTime> &start() const { return m_start; }
    // How long a column's last value stands for the rows that give it none, in milliseconds.
    static constexpr qint64 DefaultHoldMs = 1000;
    qint64 holdMs() const { return m_holdMs; }
    const UnitConversion &conversion(int reading) const
    {
        return m_conversions.at(std::size_t(reading));
    }
    // Makes column (NoColumn for none) the one reading is taken from, in its unit.
    void setColumn(int reading, int column, const Columns &columns);
    // Takes reading's column as being in unit, whatever it says (Unknown: as it says).
    void setUnit(int reading, ImportUnit unit, const Columns &columns);
    // The map as a map file says it, which readMapText() reads back to the same map.
    QString mapText(const Columns &columns) const;
    // The unit the column of reading was found in; Unknown where it says none.
    ImportUnit unitFound(int reading) const { return m_units.at(std::size_t(reading)); }
    // "Speed: mph to km/h", one a conversion applied.
    QStringList conversionNotes() const;
    // "TPS: % written as given (read in V)", one a column in a unit with no defined relation
    // to its reading's.
    QStringList asGivenNotes() const;
    // The unit reading is written in where it is written as given in another unit than its
    // gauge's ("%" for a throttle); empty where it is in the gauge's unit, or has no column.
    QString writtenUnit(int reading) const;
    // The readings the source has no column for.
    QStringList missingReadings() const;
    // "RPM from \"Engine Speed\"", one a reading that has a column.
    QStringList columnNotes(const Columns &columns) const;
    // Why a column is no reading, one a column that is none (neither a reading's nor the time's):
    // "\"Total fuel economy\" (MPG) is not Fuel: MPG is not a unit of a temperature",
    // "\"sensors/tps2\" is TPS's sensor 2; TPS is from \"sensors/tps1\"", "\"Latitude\": no
    // reading is named so". With passedOverOnly, only those a reading's name was found in.
    QStringList notTakenNotes(const Columns &columns, bool passedOverOnly = false) const;

private:
    void setColumnInUnit(int reading, int column, ImportUnit unit, const QString &name);
    // Chooses the time column among those named as one: the first that only grows, one that
    // dates its rows before others.
    void chooseTimeColumn(ImportSource &source);

    QString m_form;
    std::array<int, LogRecord::ReadingCount> m_columns{};
    std::array<UnitConversion, LogRecord::ReadingCount> m_conversions{};
    std::array<ImportUnit, LogRecord::ReadingCount> m_units{};
    // The unit each reading's column says it is in, as it says it.
    std::array<QString, LogRecord::ReadingCount> m_unitTexts{};
    int m_timeColumn = NoColumn;
    ImportUnit m_timeUnit = ImportUnit::Seconds;
    TimeForm m_timeForm = TimeForm::FromFirst;
    std::optional<QDateTime> m_start;
    // What each column's name and unit said when the map was recognised.
    std::vector<ReadingTable::NameVerdict> m_verdicts;
    qint64 m_holdMs = DefaultHoldMs;
};

} // namespace Veltrane
