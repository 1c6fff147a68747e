// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/ImportMap.h"

#include "base/RegularFile.h"
#include "log/formats/TimeText.h"
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Veltrane {
namespace {

constexpr int ReadingCount = LogRecord::ReadingCount;

// Keeps only ASCII letters and digits, lowercased, so names compare without case, blanks or
// punctuation: "A/F" and "a-f" both become "af", "Engine Speed" becomes "enginespeed". A name made
// only of non-ASCII letters comes out empty.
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

// The names are tried in the order given, and for each name every column in turn, so the earliest
// name wins even when a later name matches a column further left. Each name must already be in
// bare() form, as it is compared as written.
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
    // The tests run in this order and the first that holds names the form, so an .mlg source or
    // one with channel blocks is named that way whatever its columns hold.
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
    // The suite's signature line ("MS2Extra Rel 2.1.0p") over a header without units.
    bool signed_ = false;
    // Only the first preamble line is searched, and an empty preamble never counts as signed; any
    // of the four names is enough.
    for (const char *name : {"ms2extra", "ms/extra", "megasquirt", "ms3"}) {
        signed_ = signed_ ||
                  (!source.preamble().isEmpty() &&
                   source.preamble().front().contains(QLatin1String(name), Qt::CaseInsensitive));
    }
    if (signed_ && source.separator() == '\t') {
        return ImportMap::tr("a tuning suite's tab-separated log (.msl)");
    }
    if (std::any_of(columns.begin(), columns.end(),
                    [](const ImportColumn &column) { return column.rate.has_value(); })) {
        return ImportMap::tr("a race logger's CSV (\"name\"|\"unit\"|lowest|highest|rate)");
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

// Compares bare forms, so a reading name matches whatever its case, spacing or punctuation;
// returns the reading's index, or -1 when none matches.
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

// The names a time column goes by, the likeliest first; any other column with "time" among its
// words comes after them.
constexpr std::initializer_list<const char *> TimeNames = {
    "time",     "devicetime", "elapsedtime", "elapsed",    "timestamp", "utc",     "utctime",
    "interval", "logtime",    "sessiontime", "gpstime",    "timeofday", "seconds", "sec",
    "secs",     "secl",       "t",           "systemtime", "clock"};

// How likely a column is the time by its name; none for one not named as a time.
std::optional<int> timeRank(const QString &name)
{
    // The name's words are joined with nothing between them and compared with each entry; the
    // entry's index is the rank, so a lower rank is likelier.
    const QString whole = ReadingTable::wordsOf(name).join(QString());
    for (std::size_t i = 0; i < TimeNames.size(); ++i) {
        if (whole == QLatin1String(std::data(TimeNames)[i])) {
            return int(i);
        }
    }
    const QStringList words = ReadingTable::wordsOf(name);
    // A name that fits no entry but has "time" or "timestamp" among its words ranks 19, the size
    // of TimeNames, after every listed name.
    if (words.contains(QLatin1String("time")) || words.contains(QLatin1String("timestamp"))) {
        return int(TimeNames.size());
    }
    return std::nullopt;
}

// Used to keep a column named as a count ("Elapsed", "Session sec") from being read as hhmmss
// digits of a time of day.
bool namedAsElapsed(const QString &name)
{
    const QStringList words = ReadingTable::wordsOf(name);
    for (const char *word : {"elapsed", "interval", "sec", "secs", "secl", "seconds", "session"}) {
        if (words.contains(QLatin1String(word))) {
            return true;
        }
    }
    return false;
}

// A number in the seconds-since-1970 window is taken as such only when the name carries one of
// these words, as a plain count of seconds may fall in that range too.
bool namedAsEpoch(const QString &name)
{
    const QStringList words = ReadingTable::wordsOf(name);
    for (const char *word : {"utc", "epoch", "unix", "timestamp"}) {
        if (words.contains(QLatin1String(word))) {
            return true;
        }
    }
    return false;
}

// Milliseconds since 1970 from 2000 to 2100, and seconds over the same years.
constexpr double EpochMsFrom = 946684800000.0;
// Dividing both ends by 1000 gives the seconds window, 946684800 to 4102444800, that judgeTime
// also checks.
constexpr double EpochMsTo = 4102444800000.0;

// What the first rows of a column say of it as a time.
struct TimeJudgement {
    // Set only with two or more values, the last above the first and no step back beyond a clock
    // wrap.
    bool grows = false;
    // Whether every value read is the same (a lap's time that never ran), or it grows and then
    // falls back (a lap's time).
    bool constant = false;
    // Set when a step back comes after some step forward; a column that only falls steps back
    // without resetting.
    bool resets = false;
    // Whether the rows date themselves (a date and time, or a time since 1970).
    bool dated = false;
    // Counts the non-blank cells sampled, and is set even when the cells later prove not to be
    // times.
    qsizetype values = 0;
    // Defaults kept when the cells are not read as times: counted from the first row, in seconds.
    ImportMap::TimeForm form = ImportMap::TimeForm::FromFirst;
    ImportUnit unit = ImportUnit::Seconds;
};

// Reads every non-blank cell into milliseconds and judges the sequence. Any cell that reads as no
// time ends the judgement early, with grows, constant and resets all false. Only milliseconds,
// microseconds or minutes taken from the column's unit or name are kept; any other unit is read as
// seconds.
TimeJudgement judgeTime(const ImportColumn &column, const std::vector<QByteArray> &cells)
{
    TimeJudgement judged;
    const ImportUnit said = importUnitOf(column.unit, column.name);
    judged.unit = said == ImportUnit::Milliseconds || said == ImportUnit::Microseconds ||
                          said == ImportUnit::Minutes
                      ? said
                      : ImportUnit::Seconds;
    // Trimmed views into the sampled cells, which outlive this call's use of them.
    std::vector<QByteArrayView> filled;
    for (const QByteArray &cell : cells) {
        if (!cell.trimmed().isEmpty()) {
            filled.push_back(QByteArrayView(cell).trimmed());
        }
    }
    judged.values = qsizetype(filled.size());
    if (filled.empty()) {
        return judged;
    }
    // hhmmss.sss: every cell five or six digits of a time of day, where the name says no count.
    const bool digitsOfDay =
        !namedAsElapsed(column.name) &&
        std::all_of(filled.begin(), filled.end(), [](QByteArrayView cell) {
            // Every cell must read as hhmmss digits and also hold a '.', so a column of whole
            // numbers such as "123456" is never taken for times of day.
            return TimeText::digitsOfDayMs(cell).has_value() && cell.contains('.');
        });
    std::vector<double> ms;
    bool wraps = false;
    // A cell with ':' is tried as a date and time first, then as a time of day, then as minutes
    // and seconds. Only the last two can wrap, at midnight or on the hour, so only they set wraps.
    for (const QByteArrayView cell : filled) {
        if (digitsOfDay) {
            ms.push_back(double(*TimeText::digitsOfDayMs(cell)));
            wraps = true;
        } else if (cell.contains(':')) {
            if (const auto dated = TimeText::dateTimeMs(cell)) {
                ms.push_back(double(*dated));
                judged.dated = true;
            } else if (const auto ofDay = TimeText::timeOfDayMs(cell)) {
                ms.push_back(double(*ofDay));
                wraps = true;
            } else if (const auto inHour = TimeText::minutesSecondsMs(cell)) {
                ms.push_back(double(*inHour));
                wraps = true;
            } else {
                return judged; // not a time
            }
        } else if (const auto value = TimeText::numberOf(cell)) {
            // A plain number stays in the said unit until it is scaled below.
            ms.push_back(*value);
        } else {
            return judged;
        }
    }
    if (digitsOfDay) {
        judged.form = ImportMap::TimeForm::DigitsOfDay;
    } else if (!judged.dated && !filled.front().contains(':')) {
        const double first = ms.front();
        // E.g. a first value of 1700000000000 lies in the window, so the column counts as
        // milliseconds since 1970, whatever unit its name gave. A first value of 1700000000 counts
        // as seconds since 1970 only under a name such as "UTC"; otherwise it stays FromFirst in
        // its said unit.
        if (first >= EpochMsFrom && first <= EpochMsTo) {
            judged.form = ImportMap::TimeForm::SinceEpoch;
            judged.unit = ImportUnit::Milliseconds;
            judged.dated = true;
        } else if (first >= EpochMsFrom / 1000 && first <= EpochMsTo / 1000 &&
                   namedAsEpoch(column.name)) {
            judged.form = ImportMap::TimeForm::SinceEpoch;
            judged.unit = ImportUnit::Seconds;
            judged.dated = true;
        }
        for (double &value : ms) {
            // TimeText::msPer brings the plain numbers into the milliseconds the other forms are
            // already in.
            value *= TimeText::msPer(judged.unit);
        }
    }
    // It grows: never back by more than a jitter (a clock may wrap, at midnight or on the hour),
    // and on by the end; a column that is constant, or resets (a lap's time), is no time.
    std::size_t back = 0;
    bool grew = false;
    for (std::size_t i = 1; i < ms.size(); ++i) {
        const double step = ms[i] - ms[i - 1];
        // Any fall counts as a step back unless the column may wrap and the fall exceeds 1800000
        // ms, half an hour. A time of day going from 23:59:59.9 to 00:00:00.1 falls about 86399800
        // ms and is passed as a wrap, while a fall of 5 ms still counts.
        if (step < 0 && !(wraps && step < -30 * 60 * 1000.0)) {
            judged.resets = judged.resets || grew;
            ++back;
        }
        grew = grew || step > 0;
    }
    // One step back anywhere, even one that later recovers, keeps the column from growing; a
    // single value cannot grow.
    judged.grows = ms.size() > 1 && ms.back() > ms.front() && back == 0;
    // Needs two or more values, each equal to the first.
    judged.constant = ms.size() > 1 && std::all_of(ms.begin(), ms.end(), [&ms](double value) {
                          return value == ms.front();
                      });
    return judged;
}

// The rows a choice of time column looks at.
constexpr qint64 TimeSampleRows = 400;

// The cells of columns in the source's first rows; the source stands at its first row again.
std::vector<std::vector<QByteArray>> sampleColumns(ImportSource &source,
                                                   const std::vector<int> &columns)
{
    // One vector per requested column, in the order the columns are given, holding at most 400
    // rows. The read stops early at the end of the source or on a failed read.
    std::vector<std::vector<QByteArray>> sample(columns.size());
    // Rewound before and after, so the sample starts at the first row and the caller then reads
    // from the first row again.
    source.rewind();
    std::vector<QByteArrayView> cells;
    for (qint64 row = 0; row < TimeSampleRows; ++row) {
        const Result<bool> read = source.next(cells);
        if (!read || !*read) {
            break;
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto c = std::size_t(columns[i]);
            // A row too short for the column gives an empty cell, which judgeTime skips as blank;
            // each cell is copied so the sample holds its own bytes.
            sample[i].push_back(c < cells.size() ? cells[c].toByteArray() : QByteArray());
        }
    }
    source.rewind();
    return sample;
}

// A line of a map file without its comment: from a '#' that starts the line or stands alone
// after a blank (" # a note"); a column's name may hold one ("A/F Sensor #1").
QString withoutComment(const QString &line)
{
    // Whether anything but blanks came before: kept as the line is walked, so that a line of
    // many '#' is read in one pass.
    bool textBefore = false;
    // E.g. in "Lambda = A/F Sensor #1 # note" the first '#' has text before it and '1' after, so
    // it stays; the second is alone between blanks, and the line is cut before it. A line of only
    // blanks before its '#' becomes blanks.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) != u'#') {
            textBefore = textBefore || !line.at(i).isSpace();
            continue;
        }
        const bool starts = !textBefore;
        // A '#' at the very end counts as alone when a blank comes before it.
        const bool alone =
            i > 0 && line.at(i - 1).isSpace() && (i + 1 == line.size() || line.at(i + 1).isSpace());
        if (starts || alone) {
            return line.left(i);
        }
    }
    return line;
}

} // namespace

// Builds a map from the source's header alone, then chooses its time column from the source's
// first rows, so the source is rewound once that is done.
ImportMap ImportMap::recognise(ImportSource &source)
{
    ImportMap map;
    map.m_form = formOf(source);
    const Columns &columns = source.columns();
    // Every reading starts with no column, so a reading that no name matches stays at NoColumn.
    map.m_columns.fill(NoColumn);
    // Each column goes to the reading its name matches best, in its unit; each reading takes the
    // column that matches it best, of equals the lowest sensor's, then the first.
    std::array<std::optional<ReadingTable::NameMatch>, ReadingCount> best{};
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ReadingTable::NameVerdict verdict = ReadingTable::judgeName(
            columns[c].name, importUnitOf(columns[c].unit, columns[c].name), columns[c].unit);
        // A verdict is kept for each column, matched or not, so m_verdicts[c] belongs to column c;
        // notTakenNotes relies on this.
        map.m_verdicts.push_back(verdict);
        if (!verdict.match) {
            continue;
        }
        std::optional<ReadingTable::NameMatch> &held = best.at(std::size_t(verdict.match->reading));
        // The comparisons are strict: a higher score wins, an equal score wins only with a lower
        // sensor, and with both equal the column to the left stays.
        if (!held || verdict.match->score > held->score ||
            (verdict.match->score == held->score && verdict.match->sensor < held->sensor)) {
            held = verdict.match;
            // A better column later on replaces the one set before, so each reading ends with its
            // best match.
            map.setColumn(verdict.match->reading, int(c), columns);
        }
    }
    map.chooseTimeColumn(source);
    return map;
}

void ImportMap::chooseTimeColumn(ImportSource &source)
{
    const Columns &columns = source.columns();
    // Pairs of rank and column index; a column already given to a reading is never a time
    // candidate, which is why readings are matched first.
    std::vector<std::pair<int, int>> ranked; // rank, column
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const bool reading =
            std::find(m_columns.begin(), m_columns.end(), int(c)) != m_columns.end();
        if (const std::optional<int> rank = timeRank(columns[c].name); rank && !reading) {
            ranked.emplace_back(*rank, int(c));
        }
    }
    // The stable sort keeps equal ranks in column order, so of two columns ranked 19 the left one
    // comes first.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<int> candidates;
    for (const auto &[rank, column] : ranked) {
        candidates.push_back(column);
    }
    // Cleared before any return, so a source with no candidates leaves the map without a time
    // column.
    m_timeColumn = NoColumn;
    if (candidates.empty()) {
        return;
    }
    // All candidates are sampled together, in one pass over the first 400 rows.
    const std::vector<std::vector<QByteArray>> sample = sampleColumns(source, candidates);
    std::optional<std::size_t> chosen;
    std::vector<TimeJudgement> judged;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        judged.push_back(judgeTime(columns[std::size_t(candidates[i])], sample[i]));
    }
    // A column that dates its rows and grows, else the likeliest that grows; a log of one row
    // cannot show growth, and takes the likeliest by name.
    for (std::size_t i = 0; i < judged.size() && !chosen; ++i) {
        // The passes run in order and each stops once a column is chosen, so a dated, growing
        // column beats an undated one of a likelier name.
        if (judged[i].grows && judged[i].dated) {
            chosen = i;
        }
    }
    for (std::size_t i = 0; i < judged.size() && !chosen; ++i) {
        if (judged[i].grows) {
            chosen = i;
        }
    }
    // With none that grows, the likeliest that is not constant: a time column the log cannot be
    // dated by ("soon") refuses it with its place rather than be passed over.
    for (std::size_t i = 0; i < judged.size() && !chosen; ++i) {
        // A column judgeTime gave up on, or one with a single value, keeps constant and resets
        // false, so this pass can take it by its name alone.
        if (!judged[i].constant && !judged[i].resets) {
            chosen = i;
        }
    }
    // With nothing chosen there is no time column, and the time unit and form keep their earlier
    // values.
    if (!chosen) {
        return;
    }
    m_timeColumn = candidates[*chosen];
    m_timeUnit = judged[*chosen].unit;
    m_timeForm = judged[*chosen].form;
}

// Judges again only the column already set as the time, from the first rows, and rewinds the
// source. readMapText sets the time column and its unit but not its form, so this fills in the
// form. The unit is replaced only for a time since 1970, so a unit set by a map stands otherwise.
void ImportMap::settleTimeForm(ImportSource &source)
{
    if (m_timeColumn == NoColumn) {
        return;
    }
    const std::vector<std::vector<QByteArray>> sample = sampleColumns(source, {m_timeColumn});
    const TimeJudgement judged =
        judgeTime(source.columns().at(std::size_t(m_timeColumn)), sample.front());
    m_timeForm = judged.form;
    if (judged.form == TimeForm::SinceEpoch) {
        m_timeUnit = judged.unit;
    }
}

QString ImportMap::timeNote(const Columns &columns) const
{
    if (m_timeColumn == NoColumn) {
        return tr("No time column: a record every 225 ms");
    }
    const QString name = columns.at(std::size_t(m_timeColumn)).name;
    // The unit is shown only for a time since 1970; a time counted from the first row is named by
    // its column alone.
    const QString unit = m_timeUnit == ImportUnit::Milliseconds   ? tr("milliseconds")
                         : m_timeUnit == ImportUnit::Microseconds ? tr("microseconds")
                         : m_timeUnit == ImportUnit::Minutes      ? tr("minutes")
                                                                  : tr("seconds");
    switch (m_timeForm) {
    case TimeForm::SinceEpoch:
        return tr("Time from \"%1\" (%2 since 1970)").arg(name, unit);
    case TimeForm::DigitsOfDay:
        return tr("Time from \"%1\" (a time of day written hhmmss)").arg(name);
    case TimeForm::FromFirst:
        break;
    }
    return tr("Time from \"%1\"").arg(name);
}

// A column outside the header, NoColumn included, clears the reading. Otherwise the unit is taken
// from the column's unit text and name, and the raw unit text is kept for writtenUnit.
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

// Does nothing for a reading without a column. ImportUnit::Unknown puts back the unit the column
// states; any other unit overrides it and stores that unit's own text.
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
    // Columns are written as "name (unit)", which readMapText matches as well as the bare name,
    // and NoColumn as "-", which it reads back as no column.
    const auto columnText = [&columns](int c) {
        if (c == NoColumn) {
            return QStringLiteral("-");
        }
        const ImportColumn &column = columns.at(std::size_t(c));
        return column.unit.isEmpty() ? column.name
                                     : QStringLiteral("%1 (%2)").arg(column.name, column.unit);
    };
    QStringList lines{tr("# A map of %1, for veltrane-log-player --import --map").arg(m_form)};
    // The time's unit is written only for milliseconds; readMapText reads any other time unit as
    // seconds.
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

// Sets a reading's column, unit and conversion together, so the three always agree. A reading
// without a column has no unit and an empty conversion.
void ImportMap::setColumnInUnit(int reading, int column, ImportUnit unit, const QString &name)
{
    const ImportUnit wanted = ReadingTable::readings().at(std::size_t(reading)).unit;
    // An air/fuel column that names no unit is a ratio ("AFR", 14.7), unless it is this
    // player's own "A/F", written ten times over.
    if (unit == ImportUnit::Unknown && wanted == ImportUnit::AirFuelTenths && column != NoColumn) {
        // E.g. a column "AFR" bares to "afr" and is read as a ratio, while "A/F" bares to "af" and
        // is read in tenths.
        unit = bare(name) == QLatin1String("af") ? ImportUnit::AirFuelTenths
                                                 : ImportUnit::AirFuelRatio;
    }
    m_columns.at(std::size_t(reading)) = column;
    m_units.at(std::size_t(reading)) = column == NoColumn ? ImportUnit::Unknown : unit;
    m_conversions.at(std::size_t(reading)) =
        column == NoColumn ? UnitConversion{} : UnitConversion::between(unit, wanted);
}

// Read with a cap of MaxMapBytes. A failed read keeps its own failure kind, while a bad line is
// reported as Malformed, each message starting with the path.
Result<> ImportMap::readMapFile(const QString &path, const Columns &columns)
{
    const Result<QByteArray> bytes = readRegularFile(path, MaxMapBytes);
    if (!bytes) {
        return Failure{tr("The map file \"%1\" cannot be read: %2").arg(path, bytes.error()),
                       bytes.failureKind()};
    }
    // Carriage returns are dropped so that lines ending in "\r\n" split cleanly on '\n'.
    const Result<> read = readMapText(QString::fromUtf8(*bytes).remove(u'\r'), columns);
    if (!read) {
        return Failure{tr("The map file \"%1\": %2").arg(path, read.error()),
                       FailureKind::Malformed};
    }
    return {};
}

// Applies each line to this map in turn and stops at the first bad line; the lines before it stay
// applied. Line numbers in the messages count from 1.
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
        // Only the first '=' splits the line, so a column name may hold '=' but a reading name may
        // not.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            return at(tr("\"%1\" is not \"reading = column\"").arg(quotedInMessage(line)));
        }
        const QString reading = line.left(equals).trimmed();
        const QString right = line.mid(equals + 1);
        if (reading.compare(QLatin1String("Hold"), Qt::CaseInsensitive) == 0) {
            bool read = false;
            const double seconds = right.trimmed().toDouble(&read);
            // !(seconds >= 0) also turns away NaN; e.g. "1.5" becomes 1500 ms.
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
        // The column is whatever comes before the first ';' and the unit everything after it; "-"
        // stands for no column.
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
                // Case is ignored, and the first column matching either its plain name or its
                // "name (unit)" form is taken.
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
        // A unit written on the line wins over the one the column itself states.
        const auto unitOf = [&](int c) {
            return !unitText.isEmpty()
                       ? importUnitOf(unitText)
                       : importUnitOf(columns[std::size_t(c)].unit, columns[std::size_t(c)].name);
        };
        if (reading.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0) {
            m_timeColumn = column;
            if (column != NoColumn) {
                // The time's unit is reduced to milliseconds or seconds, and its form is left as
                // it was.
                m_timeUnit = unitOf(column) == ImportUnit::Milliseconds ? ImportUnit::Milliseconds
                                                                        : ImportUnit::Seconds;
            }
            continue;
        }
        // Readings are matched by bare form, so their case, spacing and punctuation do not matter.
        const int r = readingOfName(reading);
        if (r < 0) {
            QStringList readings;
            for (const char *name : LogRecord::ReadingNames) {
                readings.append(QLatin1String(name));
            }
            return at(tr("\"%1\" is no reading; the readings are %2, and Time and Start")
                          .arg(quotedInMessage(reading), readings.join(QStringLiteral(", "))));
        }
        // A unit text this player cannot convert from is refused, even on a line whose column is
        // "-".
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

// One note for each reading whose column is converted, in reading order.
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

// Empty when the column is converted or missing, or when its known unit is already the reading's.
// Otherwise it is the known unit's text, or, for a unit this player does not know, the raw text it
// was given.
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

// One note for each reading whose values are written unconverted in a unit other than its own.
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

// One note for each reading that has a column, naming that column.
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

// Explains each column left out, the time column aside, by its name verdict from recognise. The
// loop stops at the shorter of the columns and m_verdicts. A matched column either lost to a
// better one, was an extra sensor, or belongs to a reading a map set to no column. With
// passedOverOnly the notes on time-named and unnamed columns are dropped, while notes on matched
// and passed-over columns stay.
QStringList ImportMap::notTakenNotes(const Columns &columns, bool passedOverOnly) const
{
    QStringList notes;
    const auto readingName = [](int r) {
        return QLatin1String(LogRecord::ReadingNames.at(std::size_t(r)));
    };
    for (std::size_t c = 0; c < columns.size() && c < m_verdicts.size(); ++c) {
        if (int(c) == m_timeColumn ||
            std::find(m_columns.begin(), m_columns.end(), int(c)) != m_columns.end()) {
            continue;
        }
        const ImportColumn &source = columns[c];
        const QString named = source.unit.isEmpty()
                                  ? QStringLiteral("\"%1\"").arg(source.name)
                                  : QStringLiteral("\"%1\" (%2)").arg(source.name, source.unit);
        const ReadingTable::NameVerdict &verdict = m_verdicts[c];
        if (verdict.match) {
            const int r = verdict.match->reading;
            const int from = column(r);
            if (from == NoColumn) {
                notes << tr("%1: %2, which was set to no column").arg(named, readingName(r));
            } else if (verdict.match->sensor > 0) {
                notes << tr("%1: %2's sensor %3; %2 is from \"%4\"")
                             .arg(named, readingName(r))
                             .arg(verdict.match->sensor)
                             .arg(columns.at(std::size_t(from)).name);
            } else {
                notes << tr("%1: also %2; %2 is from \"%3\", whose name says it better")
                             .arg(named, readingName(r), columns.at(std::size_t(from)).name);
            }
        } else if (verdict.passedOver) {
            notes << (verdict.passedOver->reading < 0
                          ? tr("%1: %2").arg(named, verdict.passedOver->why)
                          : tr("%1: not %2, as %3")
                                .arg(named, readingName(verdict.passedOver->reading),
                                     verdict.passedOver->why));
        } else if (timeRank(source.name) && !passedOverOnly) {
            // Reached only for a column named as a time that judgeName neither matched nor passed
            // over; with no time chosen, none of them grew.
            notes << (m_timeColumn == NoColumn
                          ? tr("%1: a time that does not only grow").arg(named)
                          : tr("%1: a time; the time is from \"%2\"")
                                .arg(named, columns.at(std::size_t(m_timeColumn)).name));
        } else if (!passedOverOnly) {
            notes << tr("%1: no reading is named so").arg(named);
        }
    }
    return notes;
}

// The readings left at NoColumn, in reading order.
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
