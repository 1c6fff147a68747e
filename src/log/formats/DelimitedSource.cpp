// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/HeaderCell.h"
#include "log/formats/ImportSource.h"
#include "log/formats/StatedTime.h"
#include "log/formats/TextFeed.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

namespace Veltrane {
namespace {

constexpr int PreambleLinesAtMost = 40;

// Text read from a file is held a window at a time: refilled when less than LowWater is left
// of it, to about Window; a row longer than a window grows it, up to MostWindow.
constexpr qsizetype Window = qsizetype(4) << 20;
constexpr qsizetype LowWater = qsizetype(1) << 20;
constexpr qsizetype MostWindow = qsizetype(64) << 20;

bool isNumberText(QByteArrayView cell)
{
    bool digit = false;
    for (const char c : cell) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '.' && c != ',' && c != '-' && c != '+' && c != 'e' && c != 'E' &&
                   c != ' ') {
            return false;
        }
    }
    return digit;
}

// A number, or a date or a time ("14-Nov-2026 08:12:03"): what a row of readings holds and a
// units row does not. A unit may hold a digit ("O2", "1/min"), not two.
bool isDatum(QByteArrayView cell)
{
    return isNumberText(cell) || std::count_if(cell.begin(), cell.end(),
                                               [](char c) { return c >= '0' && c <= '9'; }) >= 2;
}

QByteArrayView trimmed(QByteArrayView cell)
{
    while (!cell.isEmpty() && (cell.front() == ' ' || cell.front() == '\t')) {
        cell = cell.sliced(1);
    }
    while (!cell.isEmpty() && (cell.back() == ' ' || cell.back() == '\t' || cell.back() == '\r')) {
        cell.chop(1);
    }
    return cell;
}

ImportColumn columnOfHeader(const QString &header)
{
    HeaderCell cell = readHeaderCell(header);
    return {std::move(cell.name), std::move(cell.unit), cell.lowest, cell.highest, cell.rate};
}

class DelimitedSource final : public ImportSource {
public:
    explicit DelimitedSource(QByteArrayView text) : m_text(text) {}
    // Reads the text of a file through feed, a window at a time.
    explicit DelimitedSource(std::unique_ptr<TextFeed> feed) : m_feed(std::move(feed)) {}

    // Reads the first window of a fed text; why it cannot be read.
    Result<> start() { return fill(ImportSource::HeadBytes, false); }
    Result<> readHeader();
    Result<bool> next(std::vector<QByteArrayView> &cells) override;
    int percentRead() const override
    {
        if (m_feed) {
            return m_feed->percentRead();
        }
        return m_text.isEmpty() ? 100 : int(m_position * 100 / m_text.size());
    }
    QString rowPlace() const override { return tr("line %1").arg(m_rowLine); }
    void rewind() override
    {
        if (m_feed) {
            // The text again from its start: the header's place stands in the first window.
            m_window.clear();
            m_text = {};
            m_fed = false;
            Result<> back = m_feed->restart();
            if (back) {
                back = start();
            }
            m_failure = back ? std::nullopt : std::optional(back.failure());
        }
        m_position = m_firstRow;
        m_line = m_firstRowLine;
        // The markers are found again as the rows are read again.
        m_markers.clear();
        m_rowsGiven = 0;
    }

private:
    // Drops what was read of the window and reads on until it holds about bytes; with grow, at
    // least twice what it held (a row longer than the window).
    Result<> fill(qsizetype bytes, bool grow);
    // Splits the row at m_position into fields and moves past it; false at the end.
    Result<bool> readRow(std::vector<QByteArrayView> &fields);
    // The separator that splits the most of the first lines the most often.
    char guessSeparator() const;
    // Reads a header of channel blocks ("Channel : RPM" lines) where the text starts with one,
    // and stands at the first row; false, having read nothing, for any other text.
    bool readChannelBlocks();
    // The seconds a clock of time into the log stands for, as text.
    QByteArrayView secondsOfClock(QByteArrayView clock);
    // The line that starts at position, without its end.
    QByteArrayView lineAt(qsizetype position) const
    {
        qsizetype end = m_text.indexOf('\n', position);
        if (end < 0) {
            end = m_text.size();
        }
        return m_text.sliced(position, end - position);
    }
    // Keeps a line above the header, and the start it states, where it states one.
    void keepPreambleLine(const QString &line)
    {
        if (line.isEmpty()) {
            return;
        }
        m_preamble << line;
        // The first date a line states is the start ("Capture Date: ...", "# StartTime = ...",
        // "Aug 17, 2025"); one with its time of day before one without.
        if (!m_start || m_startDateOnly) {
            if (const std::optional<StatedTime> stated = StatedTime::find(line);
                stated && (!m_start || !stated->dateOnly)) {
                m_start = stated->when;
                m_startDateOnly = stated->dateOnly;
                m_startOrder = stated->order;
            }
        }
    }
    // A marker the logger wrote among the rows ("MARK 001 - RESET - Wed Sep 16 ..."): kept for
    // the row after it; false for a row of readings.
    bool takeMarker(const std::vector<QByteArrayView> &fields)
    {
        if (fields.empty() || !fields.front().startsWith("MARK ") ||
            std::any_of(fields.begin() + 1, fields.end(),
                        [](QByteArrayView field) { return !field.isEmpty(); })) {
            return false;
        }
        m_markers.push_back({m_rowsGiven, QString::fromUtf8(fields.front())});
        return true;
    }
    // Whether fields, the row just read, is the header: mostly names, with rows of mostly
    // numbers under it. Reads on to see, and comes back.
    bool looksLikeHeader(const std::vector<QByteArrayView> &fields);

    // Of a fed text: its feed, the window of it held, whether the feed has ended, whether the
    // last row read ran to the window's end, and why a rewind failed.
    std::unique_ptr<TextFeed> m_feed;
    QByteArray m_window;
    bool m_fed = false;
    bool m_ranOut = false;
    std::optional<Failure> m_failure;
    QByteArrayView m_text;
    qsizetype m_position = 0;
    qsizetype m_firstRow = 0;
    qint64 m_line = 1;
    qint64 m_rowLine = 1;
    qint64 m_firstRowLine = 1;
    // Quoted fields that held a doubled quote, unescaped; a deque, so that views hold.
    std::deque<std::string> m_unquoted;
    std::vector<QByteArrayView> m_fields;
    // The rows given since the first, for the markers between them.
    qint64 m_rowsGiven = 0;
    // The rows' first cell is a clock of time into the log, given as seconds.
    bool m_elapsedClock = false;
    std::array<char, 32> m_timeText{};
};

char DelimitedSource::guessSeparator() const
{
    std::array<qsizetype, 3> best{};
    constexpr std::array<char, 3> Candidates = {'\t', ';', ','};
    qsizetype position = 0;
    for (int line = 0; line < PreambleLinesAtMost && position < m_text.size(); ++line) {
        qsizetype end = m_text.indexOf('\n', position);
        if (end < 0) {
            end = m_text.size();
        }
        const QByteArrayView text = m_text.sliced(position, end - position);
        for (std::size_t i = 0; i < Candidates.size(); ++i) {
            qsizetype count = 0;
            bool quoted = false;
            for (const char c : text) {
                if (c == '"') {
                    quoted = !quoted;
                } else if (!quoted && c == Candidates[i]) {
                    ++count;
                }
            }
            best[i] = std::max(best[i], count);
        }
        position = end + 1;
    }
    const auto most = std::max_element(best.begin(), best.end());
    return *most == 0 ? ',' : Candidates[std::size_t(most - best.begin())];
}

namespace {

// No logger writes a cell this long: a longer one is a file of another kind, or damaged.
constexpr qsizetype MostCellBytes = 64 * 1024;

Failure cellTooLong(qint64 line, std::size_t column)
{
    return Failure{QCoreApplication::translate("Veltrane::DelimitedSource",
                                               "line %1, column %2: a cell longer than %L3 "
                                               "bytes, which no logger writes")
                       .arg(line)
                       .arg(column)
                       .arg(MostCellBytes),
                   FailureKind::Malformed};
}

} // namespace

Result<bool> DelimitedSource::readRow(std::vector<QByteArrayView> &fields)
{
    fields.clear();
    m_unquoted.clear();
    m_ranOut = m_position >= m_text.size();
    if (m_ranOut) {
        return false;
    }
    const char *const data = m_text.data();
    const qsizetype size = m_text.size();
    qsizetype i = m_position;
    const qint64 rowLine = m_line;
    while (true) {
        // ", " between cells: a quoted cell may follow the blank.
        qsizetype quoteAt = i;
        while (quoteAt < size && data[quoteAt] == ' ' && m_separator != ' ') {
            ++quoteAt;
        }
        if (quoteAt < size && data[quoteAt] == '"') {
            i = quoteAt;
        }
        if (i < size && data[i] == '"') {
            // A quoted field: up to the quote that no second quote follows.
            const qsizetype start = ++i;
            bool doubled = false;
            while (true) {
                const void *quote = std::memchr(data + i, '"', std::size_t(size - i));
                if (quote == nullptr) {
                    // A cell past the limit already is refused here, not read on for its end.
                    if (size - start > MostCellBytes) {
                        return cellTooLong(rowLine, fields.size() + 1);
                    }
                    m_ranOut = true;
                    return Failure{tr("line %1, column %2: a quoted field is not closed")
                                       .arg(rowLine)
                                       .arg(fields.size() + 1),
                                   FailureKind::Malformed};
                }
                const qsizetype at = static_cast<const char *>(quote) - data;
                m_line += std::count(data + i, data + at, '\n');
                if (at + 1 < size && data[at + 1] == '"') {
                    doubled = true;
                    i = at + 2;
                    continue;
                }
                i = at + 1;
                break;
            }
            QByteArrayView inner(data + start, i - 1 - start);
            if (doubled) {
                std::string &text = m_unquoted.emplace_back();
                text.reserve(std::size_t(inner.size()));
                for (qsizetype k = 0; k < inner.size(); ++k) {
                    text.push_back(inner[k]);
                    if (inner[k] == '"') {
                        ++k;
                    }
                }
                inner = QByteArrayView(text.data(), qsizetype(text.size()));
            }
            if (inner.size() > MostCellBytes) {
                return cellTooLong(rowLine, fields.size() + 1);
            }
            // Anything but blanks between the closing quote and the separator makes the cell one
            // whose quotes are part of it ("Speed"|"MPH"|0|150|10), kept as it stands.
            bool more = false;
            while (i < size && data[i] != m_separator && data[i] != '\n') {
                more = more || (data[i] != ' ' && data[i] != '\r');
                ++i;
            }
            if (more) {
                inner = trimmed(QByteArrayView(data + start - 1, i - start + 1));
            }
            fields.push_back(inner);
        } else {
            const qsizetype start = i;
            while (i < size && data[i] != m_separator && data[i] != '\n') {
                ++i;
            }
            if (i - start > MostCellBytes) {
                return cellTooLong(rowLine, fields.size() + 1);
            }
            fields.push_back(trimmed(QByteArrayView(data + start, i - start)));
        }
        if (i >= size) {
            m_position = size;
            m_ranOut = true;
            break;
        }
        if (data[i] == '\n') {
            m_position = i + 1;
            ++m_line;
            break;
        }
        ++i; // past the separator
    }
    return true;
}

QByteArrayView DelimitedSource::secondsOfClock(QByteArrayView clock)
{
    // "hh:mm:ss.zzz" (or "mm:ss.zzz"): whole fields before the last, seconds in the last.
    double seconds = 0;
    for (const QByteArray &part : QByteArray(clock.data(), clock.size()).split(':')) {
        bool read = false;
        const double value = part.toDouble(&read);
        if (!read) {
            return clock; // not a clock: the time column says why
        }
        seconds = seconds * 60 + value;
    }
    const auto written = std::to_chars(m_timeText.data(), m_timeText.data() + m_timeText.size(),
                                       seconds, std::chars_format::fixed, 3);
    return written.ec == std::errc()
               ? QByteArrayView(m_timeText.data(), written.ptr - m_timeText.data())
               : clock;
}

bool DelimitedSource::readChannelBlocks()
{
    // An ECU's export that names its channels in blocks of "Key : value" lines ("Channel :
    // RPM", "ID : 384", "Type : EngineSpeed") before rows of raw numbers, instead of a header.
    static const QRegularExpression keyLine(
        QStringLiteral(R"(^\s*([A-Za-z][A-Za-z ]*?)\s*:\s*(.*?)\s*$)"));
    const qsizetype begin = m_position;
    qsizetype at = m_position;
    qint64 line = m_line;
    QStringList channels;
    std::optional<QDateTime> logged;
    while (at < m_text.size()) {
        qsizetype end = m_text.indexOf('\n', at);
        if (end < 0) {
            end = m_text.size();
        }
        const QString text = QString::fromUtf8(m_text.sliced(at, end - at)).trimmed();
        if (!text.isEmpty() &&
            (text.front().isDigit() || text.front() == u'-' || text.front() == u'.')) {
            break; // the first row of readings
        }
        if (const QRegularExpressionMatch match = keyLine.match(text); match.hasMatch()) {
            const QString key = match.captured(1);
            if (key.compare(QLatin1String("Channel"), Qt::CaseInsensitive) == 0) {
                channels << match.captured(2);
            } else if (key.compare(QLatin1String("Log"), Qt::CaseInsensitive) == 0 && !logged) {
                for (const QString &form :
                     {QStringLiteral("yyyy/MM/dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                      QStringLiteral("dd/MM/yyyy HH:mm:ss")}) {
                    if (const QDateTime when = QDateTime::fromString(match.captured(2), form);
                        when.isValid()) {
                        logged = when;
                        break;
                    }
                }
            }
        } else if (channels.isEmpty() && !text.isEmpty() && !text.startsWith(u'%')) {
            return false; // neither a key line nor a tag: not this form
        }
        at = end + 1;
        ++line;
        if (channels.isEmpty() && line - m_line > PreambleLinesAtMost) {
            return false;
        }
    }
    if (channels.size() < 2) {
        m_position = begin;
        return false;
    }
    m_separator = ',';
    m_position = std::min(at, m_text.size());
    m_line = line;
    // The rows give a time first when they hold one cell more than there are channels.
    std::vector<QByteArrayView> first;
    const qsizetype rowsStart = m_position;
    const qint64 rowsLine = m_line;
    if (const Result<bool> row = readRow(first);
        row && *row && first.size() == std::size_t(channels.size()) + 1) {
        // A time into the log, "00:01:02.500", not a time of day: read as seconds.
        m_columns.push_back({QStringLiteral("Time"), QStringLiteral("s")});
        m_elapsedClock = true;
    }
    m_position = rowsStart;
    m_line = rowsLine;
    m_unquoted.clear();
    for (const QString &channel : std::as_const(channels)) {
        m_columns.push_back(columnOfHeader(channel));
    }
    m_start = logged;
    m_hasChannelBlocks = true;
    m_firstRow = m_position;
    m_firstRowLine = m_line;
    m_notes << tr("its %1 channels are named in blocks and give no scale for their raw numbers, "
                  "which are written as given")
                   .arg(channels.size());
    return true;
}

bool DelimitedSource::looksLikeHeader(const std::vector<QByteArrayView> &fields)
{
    // Two names or more, and mostly names: "Time,AFR" is a header, "0.5,14.7" is not.
    const auto named = std::count_if(fields.begin(), fields.end(), [](QByteArrayView field) {
        return !field.isEmpty() && !isNumberText(field);
    });
    const auto numbers = std::count_if(fields.begin(), fields.end(), isNumberText);
    if (named < 2 || named <= numbers) {
        return false;
    }
    // And under it, past a units row as wide as it, a row of readings: mostly cells that are
    // not words ("1500", "-", a date and time). A preamble line that looks like names
    // ("Started, 14-Nov-2026") is followed by more preamble, or by the header, which is wider.
    const auto isWord = [](QByteArrayView cell) {
        const bool letter = std::any_of(cell.begin(), cell.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
        const bool digit =
            std::any_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
        return letter && !digit;
    };
    const qsizetype at = m_position;
    const qint64 line = m_line;
    std::vector<QByteArrayView> row;
    bool fits = true; // a header with no row under it is still one
    for (int look = 0; look < 2; ++look) {
        const Result<bool> read = readRow(row);
        if (!read || !*read) {
            break;
        }
        const auto filled = std::count_if(row.begin(), row.end(),
                                          [](QByteArrayView cell) { return !cell.isEmpty(); });
        const auto words = std::count_if(row.begin(), row.end(), isWord);
        const bool digits = std::any_of(row.begin(), row.end(), isDatum);
        // A row with a datum or no word at all ("-", blanks) is a row of readings.
        if (digits || words == 0) {
            fits = words * 2 < std::max<qsizetype>(filled, 1);
            break;
        }
        // Words alone: a units row only if right under the header and as wide as it.
        if (look > 0 || row.size() != fields.size()) {
            fits = false;
            break;
        }
    }
    m_position = at;
    m_line = line;
    m_unquoted.clear();
    return fits;
}

Result<> DelimitedSource::readHeader()
{
    if (m_text.startsWith("\xEF\xBB\xBF")) {
        m_position = 3;
    }
    if (m_text.sliced(0, std::min<qsizetype>(m_text.size(), 65536)).contains('\0')) {
        return Failure{tr("it is not text: it holds bytes of value 0"), FailureKind::Malformed};
    }
    if (readChannelBlocks()) {
        return {};
    }
    m_separator = guessSeparator();
    // Up to 40 preamble lines (a logger's name, the capture date, comments) before the header:
    // the first row of two named fields or more (a wideband controller logs "Time,AFR").
    std::vector<QByteArrayView> fields;
    for (int line = 0; line < PreambleLinesAtMost; ++line) {
        // A line whose quotes do not close within it is no row of a table, whatever it holds
        // ("\"MS2Extra Rel 2.1.0p"): preamble, read as a line.
        const QByteArrayView lineText = lineAt(m_position);
        if (std::count(lineText.begin(), lineText.end(), '"') % 2 != 0) {
            keepPreambleLine(QString::fromUtf8(trimmed(lineText)));
            m_position = std::min(m_position + lineText.size() + 1, m_text.size());
            ++m_line;
            continue;
        }
        const Result<bool> row = readRow(fields);
        if (!row) {
            return row.failure();
        }
        if (!*row) {
            break;
        }
        if (looksLikeHeader(fields)) {
            for (const QByteArrayView field : fields) {
                m_columns.push_back(columnOfHeader(QString::fromUtf8(field)));
            }
            // A units row stands under the header when it holds no number, date or time.
            const qsizetype afterHeader = m_position;
            const qint64 afterHeaderLine = m_line;
            std::vector<QByteArrayView> units;
            const Result<bool> unitsRow = readRow(units);
            if (!unitsRow) {
                return unitsRow.failure();
            }
            const bool anyText = std::any_of(units.begin(), units.end(),
                                             [](QByteArrayView u) { return !u.isEmpty(); });
            const bool anyNumber = std::any_of(units.begin(), units.end(), isDatum);
            if (*unitsRow && anyText && !anyNumber) {
                m_hasUnitsRow = true;
                for (std::size_t c = 0; c < units.size() && c < m_columns.size(); ++c) {
                    if (!units[c].isEmpty()) {
                        m_columns[c].unit = QString::fromUtf8(units[c]);
                    }
                }
            } else {
                m_position = afterHeader;
                m_line = afterHeaderLine;
            }
            m_firstRow = m_position;
            m_firstRowLine = m_line;
            return {};
        }
        QStringList texts;
        for (const QByteArrayView field : fields) {
            texts.append(QString::fromUtf8(field));
        }
        keepPreambleLine(texts.join(u' ').trimmed());
    }
    return Failure{tr("no header row of channel names (two or more, separated by commas, "
                      "semicolons or tabs) in its first %1 lines")
                       .arg(PreambleLinesAtMost),
                   FailureKind::Malformed};
}

Result<> DelimitedSource::fill(qsizetype bytes, bool grow)
{
    m_window.remove(0, m_position);
    m_position = 0;
    const qsizetype wanted = grow ? std::max(bytes, 2 * m_window.size()) : bytes;
    if (wanted > MostWindow) {
        return Failure{tr("line %1: a row longer than %L2 bytes, which no logger writes")
                           .arg(m_line)
                           .arg(MostWindow),
                       FailureKind::Malformed};
    }
    while (!m_fed && m_window.size() < wanted) {
        const Result<bool> more = m_feed->readInto(m_window, wanted - m_window.size());
        if (!more) {
            return more.failure();
        }
        m_fed = !*more;
    }
    m_text = QByteArrayView(m_window);
    return {};
}

Result<bool> DelimitedSource::next(std::vector<QByteArrayView> &cells)
{
    if (m_failure) {
        return *m_failure;
    }
    while (true) {
        if (m_feed && !m_fed && m_text.size() - m_position < LowWater) {
            if (const Result<> filled = fill(Window, false); !filled) {
                return filled.failure();
            }
        }
        m_rowLine = m_line;
        const qsizetype rowStart = m_position;
        Result<bool> row = readRow(m_fields);
        // A row cut by the window's end, not the text's: read again with more of the text.
        while (m_feed && !m_fed && m_ranOut) {
            m_position = rowStart;
            m_line = m_rowLine;
            if (const Result<> filled = fill(Window, true); !filled) {
                return filled.failure();
            }
            row = readRow(m_fields);
        }
        if (!row || !*row) {
            return row;
        }
        // Blank lines are no rows, nor are markers.
        if ((m_fields.size() == 1 && m_fields.front().isEmpty()) || takeMarker(m_fields)) {
            continue;
        }
        break;
    }
    ++m_rowsGiven;
    cells.assign(m_columns.size(), QByteArrayView());
    const std::size_t count = std::min(cells.size(), m_fields.size());
    std::copy_n(m_fields.begin(), count, cells.begin());
    if (m_elapsedClock && !cells.empty()) {
        cells.front() = secondsOfClock(cells.front());
    }
    return true;
}

} // namespace

Result<std::unique_ptr<ImportSource>> openDelimitedText(QByteArrayView text)
{
    auto source = std::make_unique<DelimitedSource>(text);
    if (const Result<> header = source->readHeader(); !header) {
        return header.failure();
    }
    return std::unique_ptr<ImportSource>(std::move(source));
}

Result<std::unique_ptr<ImportSource>> openDelimitedFeed(std::unique_ptr<TextFeed> feed)
{
    auto source = std::make_unique<DelimitedSource>(std::move(feed));
    if (const Result<> started = source->start(); !started) {
        return started.failure();
    }
    if (const Result<> header = source->readHeader(); !header) {
        return header.failure();
    }
    return std::unique_ptr<ImportSource>(std::move(source));
}

} // namespace Veltrane
