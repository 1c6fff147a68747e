// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/LogImport.h"

#include "base/RegularFile.h"
#include "base/TargetFile.h"
#include "log/channels/ChannelsFile.h"
#include "log/file/ContentHash.h"
#include "log/file/FileLook.h"
#include "log/file/Logging.h"
#include "log/formats/StatedTime.h"
#include "log/formats/TimeText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>

namespace Veltrane {
namespace {

using TimeText::MsPerDay;
using TimeText::numberOf;
// A record every 225 ms, as the player plays, where the source has no time column.
constexpr qint64 RecordMs = 225;
constexpr qsizetype WriteAtBytes = 1 << 20;
constexpr char LineEnd[] = "\r\n";
// Year 1 to year 9999, the dates a log line can write.
constexpr double EarliestWallMs = -62135596800000.0;
constexpr double LatestWallMs = 253402300799999.0;

// The cell's number as text with a decimal point, or false when it holds none. With a comma
// between cells, a comma inside a (quoted) number groups thousands ("2,500", "1,234.5"), and
// one that does not is not a number; otherwise a comma is a decimal comma.
bool numberText(QByteArrayView cell, char separator, std::string &out)
{
    out.clear();
    bool digit = false;
    qsizetype lastComma = -1;
    qsizetype point = -1;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char ch = cell[i];
        if (ch >= '0' && ch <= '9') {
            digit = true;
            out += ch;
        } else if (ch == ',' && separator == ',') {
            // Three digits since the last comma (or at least one before the first), none after
            // the point.
            const qsizetype since = i - lastComma - 1;
            if (point >= 0 || (lastComma >= 0 ? since != 3 : since < 1)) {
                return false;
            }
            lastComma = i;
        } else if (ch == ',' || ch == '.') {
            point = i;
            out += '.';
        } else if (ch == '-' || ch == '+' || ch == 'e' || ch == 'E') {
            out += ch;
        } else if (ch != ' ') {
            return false;
        }
    }
    if (lastComma >= 0 && (point >= 0 ? point : cell.size()) - lastComma - 1 != 3) {
        return false;
    }
    return digit;
}

int decimalsOf(QByteArrayView cell)
{
    const qsizetype point = std::max(cell.lastIndexOf('.'), cell.lastIndexOf(','));
    return point < 0 ? 0 : int(cell.size() - point - 1);
}

void appendTwoDigits(QByteArray &out, int value)
{
    out.append(char('0' + value / 10));
    out.append(char('0' + value % 10));
}

// "2026/11/14 08:12:03.225" for a time in milliseconds since 1970 on the log's own clock.
void appendDateTime(QByteArray &out, qint64 wallMs)
{
    qint64 days = wallMs >= 0 ? wallMs / MsPerDay : (wallMs - MsPerDay + 1) / MsPerDay;
    const qint64 msOfDay = wallMs - days * MsPerDay;
    // Civil date from days since 1970 (Howard Hinnant's algorithm).
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    out.append(QByteArray::number(year).rightJustified(4, '0'));
    out.append('/');
    appendTwoDigits(out, month);
    out.append('/');
    appendTwoDigits(out, day);
    out.append(' ');
    appendTwoDigits(out, int(msOfDay / 3600000));
    out.append(':');
    appendTwoDigits(out, int(msOfDay / 60000 % 60));
    out.append(':');
    appendTwoDigits(out, int(msOfDay / 1000 % 60));
    out.append('.');
    const int ms = int(msOfDay % 1000);
    out.append(char('0' + ms / 100));
    appendTwoDigits(out, ms % 100);
}

// Line 1 of the record logged at wallMs, for a mark of it.
QString dateLineOf(qint64 wallMs)
{
    QByteArray line;
    appendDateTime(line, wallMs);
    return QString::fromLatin1(line);
}

qint64 wallMsOf(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() + qint64(time.offsetFromUtc()) * 1000;
}

// Reads the time column row by row into milliseconds since 1970 on the log's own clock.
class RowClock {
public:
    RowClock(const LogImport::Plan &plan) : m_plan(plan), m_startMs(wallMsOf(plan.start())) {}

    Result<qint64> timeOf(QByteArrayView cell, qint64 row)
    {
        if (m_plan.map.timeColumn() == ImportMap::NoColumn) {
            return m_startMs + row * RecordMs;
        }
        if (cell.isEmpty()) {
            // A row without its time is taken as one record after the last.
            m_last += RecordMs;
            return m_last;
        }
        cell = cell.trimmed();
        if (m_plan.map.timeForm() == ImportMap::TimeForm::DigitsOfDay) {
            const auto ofDay = TimeText::digitsOfDayMs(cell);
            return ofDay ? Result<qint64>(onTheDay(*ofDay)) : Result<qint64>(Failure{});
        }
        if (cell.contains(':')) {
            if (const auto absolute = TimeText::dateTimeMs(cell)) {
                return m_last = *absolute;
            }
            if (const auto ofDay = TimeText::timeOfDayMs(cell)) {
                return onTheDay(*ofDay);
            }
            if (const auto inHour = TimeText::minutesSecondsMs(cell)) {
                return inTheHour(*inHour);
            }
            return Failure{};
        }
        const std::optional<double> value = numberOf(cell);
        if (!value) {
            return Failure{};
        }
        const double ms = *value * TimeText::msPer(m_plan.map.timeUnit());
        double wallMs = 0;
        if (m_plan.map.timeForm() == ImportMap::TimeForm::SinceEpoch) {
            // A time since 1970 is UTC: shown on the clock of this machine, as logged times are.
            if (!m_haveEpochOffset) {
                const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
                m_epochOffsetMs = qint64(utc.toLocalTime().offsetFromUtc()) * 1000;
                m_haveEpochOffset = true;
            }
            wallMs = ms + double(m_epochOffsetMs);
        } else {
            if (!m_haveFirstValue) {
                m_haveFirstValue = true;
                m_firstValue = ms;
            }
            wallMs = double(m_startMs) + (ms - m_firstValue);
        }
        // A time the log's four-digit years cannot hold is not a time (and would overflow).
        if (!std::isfinite(wallMs) || wallMs < EarliestWallMs || wallMs > LatestWallMs) {
            return Failure{};
        }
        return m_last = std::llround(wallMs);
    }

private:
    // A time of day on the start's day, the day carried over past midnight.
    qint64 onTheDay(qint64 ofDay)
    {
        if (m_dayMs < 0) {
            m_dayMs = m_startMs - (m_startMs % MsPerDay + MsPerDay) % MsPerDay;
        } else if (ofDay + MsPerDay / 2 < m_last - m_dayMs) {
            m_dayMs += MsPerDay; // past midnight
        }
        return m_last = m_dayMs + ofDay;
    }

    // Minutes and seconds in the hour nearest the start for the first row, the hour carried
    // over as the times run on.
    qint64 inTheHour(qint64 inHour)
    {
        using TimeText::MsPerHour;
        if (m_hourMs == std::numeric_limits<qint64>::min()) {
            const qint64 startHour = m_startMs - (m_startMs % MsPerHour + MsPerHour) % MsPerHour;
            m_hourMs = startHour;
            for (const qint64 hour : {startHour - MsPerHour, startHour + MsPerHour}) {
                if (std::abs(hour + inHour - m_startMs) < std::abs(m_hourMs + inHour - m_startMs)) {
                    m_hourMs = hour;
                }
            }
        } else if (inHour + MsPerHour / 2 < m_last - m_hourMs) {
            m_hourMs += MsPerHour; // on into the next hour
        }
        return m_last = m_hourMs + inHour;
    }

    const LogImport::Plan &m_plan;
    qint64 m_startMs;
    qint64 m_last = 0;
    qint64 m_dayMs = -1;
    qint64 m_hourMs = std::numeric_limits<qint64>::min();
    // How far the machine's clock is from UTC, for a time since 1970.
    bool m_haveEpochOffset = false;
    qint64 m_epochOffsetMs = 0;
    // The first row's time, from which the drive is counted.
    bool m_haveFirstValue = false;
    double m_firstValue = 0;
};

} // namespace

namespace {

// "run_2026-11-14_08-12-03.csv", "20261114-081203.msl", "trackLog-2022-Mar-16_15-15-49.csv",
// "..._Aug_17__2025_08_45_PM_...": the date and time a logger put in the file's name; none for a
// name without both.
std::optional<StatedTime> dateTimeInName(const QString &path)
{
    std::optional<StatedTime> stated = StatedTime::find(QFileInfo(path).completeBaseName());
    if (!stated || stated->dateOnly) {
        return std::nullopt;
    }
    return stated;
}

} // namespace

LogImport::StartBase LogImport::Plan::startBase() const
{
    if (map.start()) {
        return StartBase::Map;
    }
    const bool stated = source && source->start();
    if (stated && !source->startIsDateOnly()) {
        return StartBase::Source;
    }
    if (dateTimeInName(sourcePath)) {
        return StartBase::Name;
    }
    return stated ? StartBase::Source : StartBase::Modified;
}

QDateTime LogImport::Plan::start() const
{
    switch (startBase()) {
    case StartBase::Map:
        return *map.start();
    case StartBase::Source:
        if (source->startIsDateOnly()) {
            // A date alone takes its time of day from when the file was written, that day.
            const QDate date = source->start()->date();
            return QDateTime(date, modified.date() == date ? modified.time() : QTime(0, 0));
        }
        return *source->start();
    case StartBase::Name:
        return dateTimeInName(sourcePath)->when;
    case StartBase::Modified:
        break;
    }
    return modified;
}

QString LogImport::Plan::startNote() const
{
    QString order;
    switch (startBase()) {
    case StartBase::Source:
        order = source->startOrder();
        if (source->startIsDateOnly()) {
            order = (order.isEmpty() ? QString() : order + QStringLiteral("; ")) +
                    (modified.date() == source->start()->date()
                         ? tr("a date alone, at the time of day the file was last written")
                         : tr("a date alone, taken from midnight"));
        }
        break;
    case StartBase::Name:
        order = dateTimeInName(sourcePath)->order;
        break;
    default:
        break;
    }
    return order.isEmpty() ? startBaseText(startBase())
                           : QStringLiteral("%1: %2").arg(startBaseText(startBase()), order);
}

QString LogImport::startBaseText(StartBase base)
{
    switch (base) {
    case StartBase::Map:
        return tr("from the map");
    case StartBase::Source:
        return tr("as the log says");
    case StartBase::Name:
        return tr("as the file's name says");
    case StartBase::Modified:
        break;
    }
    return tr("when the file was last written, as it says no time of its own");
}

bool LogImport::isForeignLog(const QString &path)
{
    for (const char *suffix : {".csv", ".tsv", ".msl", ".mlg"}) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool LogImport::startsLikeForeignLog(const QString &path)
{
    const Result<FileHead> head = readRegularFileHead(path, 4096);
    if (!head) {
        return false;
    }
    QByteArrayView text(head->bytes);
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
    }
    const qsizetype end = text.indexOf('\n');
    const QByteArrayView line = (end < 0 ? text : text.first(end)).trimmed();
    if (line.size() > 1 && line.front() == '"' &&
        ((line[1] >= 'A' && line[1] <= 'Z') || (line[1] >= 'a' && line[1] <= 'z'))) {
        return true;
    }
    const QList<QByteArray> cells = line.toByteArray().split(',');
    if (cells.size() < 2) {
        return false;
    }
    // Names: cells with a letter in them, and most of the cells so.
    const auto named = std::count_if(cells.begin(), cells.end(), [](const QByteArray &cell) {
        return std::any_of(cell.begin(), cell.end(),
                           [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    });
    return named >= 2 && named * 2 > cells.size();
}

Result<LogImport::Plan> LogImport::inspect(const QString &sourcePath, const QString &mapPath,
                                           Look look)
{
    Result<std::unique_ptr<ImportSource>> source =
        look == Look::Head ? ImportSource::openHead(sourcePath) : ImportSource::open(sourcePath);
    if (!source) {
        return Failure{tr("\"%1\" cannot be brought in: %2").arg(sourcePath, source.error()),
                       source.failureKind()};
    }
    Plan plan;
    plan.sourcePath = sourcePath;
    plan.modified = QFileInfo(sourcePath).lastModified();
    plan.map = ImportMap::recognise(**source);
    qCDebug(lcImport) << sourcePath << "reads as" << plan.map.form() << "with"
                      << (*source)->columns().size() << "columns";
    if (!mapPath.isEmpty()) {
        if (const Result<> read = plan.map.readMapFile(mapPath, (*source)->columns()); !read) {
            return read.failure();
        }
        plan.map.settleTimeForm(**source);
    }
    for (int r = 0; r < LogRecord::ReadingCount; ++r) {
        const int column = plan.map.column(r);
        qCDebug(lcImport) << LogRecord::ReadingNames.at(std::size_t(r)) << "from"
                          << (column == ImportMap::NoColumn
                                  ? QStringLiteral("no column")
                                  : (*source)->columns().at(std::size_t(column)).name)
                          << plan.map.conversion(r).text;
    }
    plan.source = std::move(*source);
    return plan;
}

QString LogImport::defaultTarget(const QString &sourcePath)
{
    const QFileInfo source(sourcePath);
    const QString beside =
        source.dir().filePath(source.completeBaseName() + QStringLiteral(".log"));
    // Another logger's log named .log is not written over by its own import.
    return namesSameFile(beside, sourcePath)
               ? source.dir().filePath(source.completeBaseName() + QStringLiteral("-imported.log"))
               : beside;
}

Result<qint64> LogImport::write(Plan &plan, const QString &target, const Progress &progress,
                                TargetNaming naming)
{
    if (plan.source->headOnly()) {
        // The rows of a head are some of the log's only: written, they would cut it silently.
        return Failure{
            tr("\"%1\" was looked at, not read whole; nothing was written.").arg(plan.sourcePath),
            FailureKind::Malformed};
    }
    if (namesSameFile(target, plan.sourcePath)) {
        return Failure{tr("\"%1\" is the log being brought in; choose another name.").arg(target),
                       FailureKind::NotWritten};
    }
    if (plan.map.missingReadings().size() == LogRecord::ReadingCount) {
        return Failure{tr("None of its columns is a reading this player shows; name them in a "
                          "map file."),
                       FailureKind::Malformed};
    }
    auto targetFile = TargetFile::open(target, naming);
    if (!targetFile) {
        return targetFile.failure();
    }
    TargetFile &file = **targetFile;
    // Every column is kept beside the log as a channel, in a file that names the log by its
    // length and hash. A log written straight to a pipe has nothing beside it.
    std::unique_ptr<TargetFile> channelsFile;
    std::optional<ChannelsWriter> channels;
    const QString channelsPath = ChannelsFile::pathBeside(target);
    if (!file.isStream()) {
        auto opened = TargetFile::open(channelsPath, TargetNaming::ByProgram);
        if (!opened) {
            return opened.failure();
        }
        channelsFile = std::move(*opened);
        std::vector<QString> readingUnits;
        for (int r = 0; r < LogRecord::ReadingCount; ++r) {
            readingUnits.push_back(plan.map.writtenUnit(r));
        }
        channels.emplace(
            plan.source->loggerChannels(), std::move(readingUnits),
            [&channelsFile](QByteArrayView bytes) { return channelsFile->write(bytes); });
    }
    ContentHash logHash;
    quint64 logBytes = 0;
    const auto failedWrite = [&]() -> QString {
        return !file.errorString().isEmpty() || !channelsFile ? file.errorString()
                                                              : channelsFile->errorString();
    };
    const Result<qint64> records = convert(
        plan,
        [&](const QByteArray &out) {
            logHash.feed(out.constData(), out.size());
            logBytes += quint64(out.size());
            return file.write(out);
        },
        failedWrite, progress, std::numeric_limits<qint64>::max(), channels ? &*channels : nullptr);
    if (!records) {
        file.cancel();
        return records;
    }
    // The channels take their name first, the log second: a channels file whose log was not
    // written names another log than the one there, and is not used.
    if (channels) {
        if (!channels->finish(logBytes, logHash.value())) {
            file.cancel();
            return Failure{channelsFile->errorString(), FailureKind::NotWritten};
        }
        if (const Result<> committed = channelsFile->commit(); !committed) {
            file.cancel();
            return committed.failure();
        }
    }
    if (const Result<> committed = file.commit(); !committed) {
        if (channels) {
            QFile::remove(channelsPath);
        }
        return committed.failure();
    }
    plan.channelsPath = channels ? channelsPath : QString();
    if (progress) {
        progress(100);
    }
    return records;
}

Result<QByteArray> LogImport::preview(Plan &plan, qint64 records)
{
    QByteArray written;
    const Result<qint64> converted = convert(
        plan,
        [&written](const QByteArray &out) {
            written += out;
            return true;
        },
        [] { return QString(); }, {}, records);
    if (!converted) {
        return converted.failure();
    }
    return written;
}

Result<LogImport::FirstTime> LogImport::firstTime(Plan &plan)
{
    const Result<QByteArray> first = preview(plan, 1);
    if (!first) {
        return first.failure();
    }
    const QString line = QString::fromLatin1(first->left(first->indexOf('\r')));
    // A time column of whole dates and times dates the rows itself.
    const bool fromStart =
        line.startsWith(plan.start().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    return FirstTime{line, fromStart ? plan.startNote() : tr("as its rows say")};
}

namespace {

// Sets the channels of one row: a binary log's raw values as they are; a cell of text as the
// number it holds. A cell without one holds the column's last value for up to holdMs, as the
// readings do.
void keepChannels(const ImportSource &source, const std::vector<QByteArrayView> &cells, qint64 time,
                  qint64 holdMs, std::vector<std::optional<quint64>> &lastRaw,
                  std::vector<qint64> &setAt, std::string &number, ChannelsWriter &channels)
{
    const std::span<const quint64> raw = source.rawRow();
    const char separator = source.separator();
    for (std::size_t c = 0; c < lastRaw.size(); ++c) {
        if (!raw.empty()) {
            channels.set(c, raw[c]);
            continue;
        }
        std::optional<double> value;
        if (c < cells.size() && numberText(cells[c], separator, number)) {
            value = numberOf(QByteArrayView(number.data(), qsizetype(number.size())));
        }
        if (value) {
            lastRaw[c] = std::bit_cast<quint64>(*value);
            setAt[c] = time;
        } else if (lastRaw[c] && time - setAt[c] > holdMs) {
            lastRaw[c].reset();
        }
        if (lastRaw[c]) {
            channels.set(c, *lastRaw[c]);
        }
    }
}

} // namespace

Result<qint64> LogImport::convert(Plan &plan, const std::function<bool(const QByteArray &)> &flush,
                                  const std::function<QString()> &flushError,
                                  const Progress &progress, qint64 mostRecords,
                                  ChannelsWriter *channels)
{
    ImportSource &source = *plan.source;
    source.rewind();
    // Only the cells of the time and the mapped columns are read as text; the channels beside
    // the log take a binary log's raw values.
    std::vector<bool> wanted(source.columns().size(), false);
    if (plan.map.timeColumn() != ImportMap::NoColumn) {
        wanted[std::size_t(plan.map.timeColumn())] = true;
    }
    for (int r = 0; r < LogRecord::ReadingCount; ++r) {
        if (plan.map.column(r) != ImportMap::NoColumn) {
            wanted[std::size_t(plan.map.column(r))] = true;
        }
    }
    source.wantCells(std::move(wanted));
    const auto allCells = qScopeGuard([&source] { source.wantCells({}); });
    const std::vector<ImportColumn> &columns = source.columns();
    std::array<std::string, LogRecord::ReadingCount> last;
    const char separator = source.separator();
    std::string number;
    qint64 notNumbers = 0;
    std::vector<QByteArrayView> cells;
    QByteArray out;
    out.reserve(WriteAtBytes + 4096);
    RowClock clock(plan);
    const int timeColumn = plan.map.timeColumn();
    qint64 rows = 0;
    int percentSaid = -1;
    std::vector<LogImport::Plan::Marker> markers;
    std::size_t markersTaken = 0;
    // When each reading last had a number, and which held one over a row without.
    std::array<qint64, LogRecord::ReadingCount> setAt{};
    std::array<bool, LogRecord::ReadingCount> held{};
    qint64 lastTime = 0;
    // Of each channel kept beside the log: its last value and when it was set, for the hold.
    std::vector<std::optional<quint64>> lastRaw(channels ? columns.size() : 0);
    std::vector<qint64> rawSetAt(lastRaw.size());
    while (true) {
        const Result<bool> row = source.next(cells);
        if (!row) {
            return row.failure();
        }
        if (!*row || rows >= mostRecords) {
            break;
        }
        const QByteArrayView timeCell =
            timeColumn == ImportMap::NoColumn ? QByteArrayView() : cells[std::size_t(timeColumn)];
        const Result<qint64> time = clock.timeOf(timeCell, rows);
        if (!time) {
            return Failure{tr("%1, column %2 (%3): \"%4\" is not a time")
                               .arg(source.rowPlace())
                               .arg(timeColumn + 1)
                               .arg(quotedInMessage(columns[std::size_t(timeColumn)].name),
                                    quotedInMessage(QString::fromUtf8(timeCell))),
                           FailureKind::Malformed};
        }
        appendDateTime(out, *time);
        // The markers read before this row stand before it: they mark its record.
        for (; markersTaken < source.markers().size() &&
               source.markers()[markersTaken].beforeRow <= rows;
             ++markersTaken) {
            markers.push_back({rows + 1, dateLineOf(*time), source.markers()[markersTaken].text});
        }
        lastTime = *time;
        if (channels != nullptr) {
            keepChannels(source, cells, *time, plan.map.holdMs(), lastRaw, rawSetAt, number,
                         *channels);
            if (!channels->endRecord()) {
                return Failure{flushError(), FailureKind::NotWritten};
            }
        }
        out.append(LineEnd);
        for (int r = 0; r < LogRecord::ReadingCount; ++r) {
            const int c = plan.map.column(r);
            std::string &value = last[std::size_t(r)];
            if (c != ImportMap::NoColumn) {
                const QByteArrayView cell = cells[std::size_t(c)];
                const UnitConversion &conversion = plan.map.conversion(r);
                const bool hasNumber = numberText(cell, separator, number);
                if (hasNumber) {
                    setAt[std::size_t(r)] = *time;
                }
                if (!hasNumber) {
                    // No number holds the last value, for a while: channels logged at a lower
                    // rate than the rows fill every record, a channel that stopped does not.
                    if (!cell.isEmpty()) {
                        ++notNumbers;
                    }
                    if (!value.empty()) {
                        if (*time - setAt[std::size_t(r)] > plan.map.holdMs()) {
                            value.clear();
                        } else {
                            held[std::size_t(r)] = true;
                        }
                    }
                } else if (conversion.isNone()) {
                    // As written, with a decimal point.
                    value = number;
                } else if (const std::optional<double> converted =
                               numberOf(QByteArrayView(number.data(), qsizetype(number.size())))) {
                    std::array<char, 64> text{};
                    const int decimals = std::max(
                        decimalsOf(QByteArrayView(number.data(), qsizetype(number.size()))), 1);
                    const auto written = std::to_chars(text.data(), text.data() + text.size(),
                                                       conversion.apply(*converted),
                                                       std::chars_format::fixed, decimals);
                    if (written.ec == std::errc()) {
                        value.assign(text.data(), written.ptr);
                    }
                }
            }
            if (value.empty()) {
                out.append('-');
            } else {
                out.append(value.data(), qsizetype(value.size()));
            }
            out.append(LineEnd);
        }
        ++rows;
        if (out.size() >= WriteAtBytes) {
            if (!flush(out)) {
                return Failure{flushError(), FailureKind::NotWritten};
            }
            out.clear();
            const int percent = source.percentRead();
            if (progress && percent != percentSaid) {
                percentSaid = percent;
                if (!progress(percent)) {
                    return Failure{tr("Cancelled."), FailureKind::Cancelled};
                }
            }
        }
    }
    if (rows == 0) {
        return Failure{tr("It holds no row of readings under its header."), FailureKind::Malformed};
    }
    if (!flush(out)) {
        return Failure{flushError(), FailureKind::NotWritten};
    }
    plan.cellsWithoutNumber = notNumbers;
    // Markers after the last row mark the last record.
    for (; markersTaken < source.markers().size(); ++markersTaken) {
        markers.push_back({rows, dateLineOf(lastTime), source.markers()[markersTaken].text});
    }
    plan.markers = std::move(markers);
    plan.heldReadings.clear();
    for (int r = 0; r < LogRecord::ReadingCount; ++r) {
        if (held[std::size_t(r)]) {
            plan.heldReadings << QLatin1String(LogRecord::ReadingNames.at(std::size_t(r)));
        }
    }
    return rows;
}

} // namespace Veltrane
