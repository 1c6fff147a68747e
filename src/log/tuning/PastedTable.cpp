// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/tuning/PastedTable.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Veltrane {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Veltrane::PastedTable", text);
}

Failure unreadable(const QString &why)
{
    return Failure{why, FailureKind::Malformed};
}

// Digits after the decimal mark of a number's text.
int decimalsOf(const QString &cell)
{
    // The later of a point or a comma is taken as the mark, so "12,50" gives 2 and "12" gives 0.
    const qsizetype mark = std::max(cell.indexOf(QLatin1Char('.')), cell.indexOf(QLatin1Char(',')));
    return mark < 0 ? 0 : int(cell.size() - mark - 1);
}

// Whether values only rise or only fall; the place of the first that does not, else.
std::optional<std::size_t> notMonotonic(const std::vector<double> &values)
{
    if (values.size() < 2) {
        return std::nullopt;
    }
    // The first pair sets the direction; an equal neighbour breaks either one, so {5, 5} gives 1
    // and {1, 2, 2} gives 2.
    const bool rising = values[1] > values[0];
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (rising ? !(values[i] > values[i - 1]) : !(values[i] < values[i - 1])) {
            return i;
        }
    }
    return std::nullopt;
}

QString rangeText(const std::vector<double> &axis)
{
    const auto [low, high] = std::minmax_element(axis.begin(), axis.end());
    return tr("%1 to %2").arg(QLocale().toString(*low, 'g', 8), QLocale().toString(*high, 'g', 8));
}

} // namespace

std::optional<double> pastedNumber(const QString &cell, bool decimalComma)
{
    QString text = cell.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (decimalComma) {
        if (text.contains(QLatin1Char('.'))) {
            return std::nullopt;
        }
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

Result<PastedTable> PastedTable::read(const QString &text)
{
    PastedTable table;
    // A single CRLF anywhere makes every line written back end in CRLF; otherwise the member's own
    // default line end is kept.
    if (text.contains(QLatin1String("\r\n"))) {
        table.m_lineEnd = QStringLiteral("\r\n");
    }
    // The text as pasted is what is written back, every cell but the values' as it was.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    // m_lines keeps every line, blank ones too, for writing back; lines is a copy trimmed of blank
    // lines at both ends, and m_firstLine counts the leading blank lines dropped.
    table.m_lines = text.split(lineEnd);
    QStringList lines = table.m_lines;
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) {
        lines.removeLast();
    }
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty()) {
        lines.removeFirst();
        ++table.m_firstLine;
    }
    if (lines.isEmpty()) {
        return unreadable(tr("Nothing is pasted: copy the table in the ECU's software and paste "
                             "it here."));
    }
    for (const QString &line : lines) {
        std::vector<QString> cells;
        for (const QString &cell : line.split(QLatin1Char('\t'))) {
            cells.push_back(cell);
        }
        // A cell left empty at the end of a row is the software's, not a value.
        while (cells.size() > 1 && cells.back().trimmed().isEmpty()) {
            // At least one cell is kept, so no row is ever empty and front() is always valid
            // below.
            cells.pop_back();
        }
        table.m_cells.push_back(std::move(cells));
    }
    // A decimal comma: numbers written "12,5" where no cell holds a point.
    static const QRegularExpression commaNumber(QStringLiteral("^\\s*[+-]?[0-9]+,[0-9]+\\s*$"));
    bool anyComma = false;
    bool anyPoint = false;
    for (const auto &row : table.m_cells) {
        for (const QString &cell : row) {
            // Example: "12,5" matches but "1,234" does not; one point in any cell, a label's too,
            // turns the decimal comma off.
            anyComma = anyComma || commaNumber.match(cell).hasMatch();
            anyPoint = anyPoint || cell.contains(QLatin1Char('.'));
        }
    }
    table.m_decimalComma = anyComma && !anyPoint;
    const auto number = [&](const QString &cell) {
        return pastedNumber(cell, table.m_decimalComma);
    };
    const auto allNumbers = [&](const std::vector<QString> &row, std::size_t from) {
        return std::all_of(row.begin() + qsizetype(from), row.end(),
                           [&](const QString &cell) { return number(cell).has_value(); });
    };
    auto &cells = table.m_cells;
    const std::size_t lineCount = cells.size();
    // Where the column axis is: a first row whose first cell is no number (a corner, empty or
    // named), or a row one cell shorter than the rows under it; or the last row so (the
    // software that draws the speed axis under the table copies it there).
    enum class ColumnAxis { None, Top, Bottom };
    ColumnAxis columnAxis = ColumnAxis::None;
    bool rowAxis = false;
    const auto isCornerRow = [&](const std::vector<QString> &row) {
        return row.size() >= 2 && !number(row.front()) && allNumbers(row, 1);
    };
    // Three layouts are tried: a corner row "\t1000\t2000" over rows "20\t10\t12"; a first row of
    // numbers one cell shorter than the next; or a corner row last, under a first line that starts
    // with a row breakpoint. With none, every cell is a value and the axes are left empty.
    if (lineCount >= 2 && isCornerRow(cells.front())) {
        columnAxis = ColumnAxis::Top;
        rowAxis = true;
    } else if (lineCount >= 2 && allNumbers(cells.front(), 0) &&
               cells.front().size() + 1 == cells[1].size()) {
        columnAxis = ColumnAxis::Top;
        rowAxis = true;
        // No corner: the row of the column axis starts a cell later.
        cells.front().insert(cells.front().begin(), QString());
    } else if (lineCount >= 2 && isCornerRow(cells.back()) && number(cells.front().front())) {
        columnAxis = ColumnAxis::Bottom;
        rowAxis = true;
    }
    const std::size_t firstValueLine = columnAxis == ColumnAxis::Top ? 1 : 0;
    const std::size_t endValueLine = columnAxis == ColumnAxis::Bottom ? lineCount - 1 : lineCount;
    if (endValueLine <= firstValueLine) {
        return unreadable(tr("Only the axis is pasted: copy the table's values too."));
    }
    const std::size_t firstValueCell = rowAxis ? 1 : 0;
    // The first value line fixes the width that the axis row and every other value line must
    // match.
    const std::size_t width = cells[firstValueLine].size();
    if (width <= firstValueCell) {
        return unreadable(tr("Line %1 holds no value.").arg(firstValueLine + 1));
    }
    if (columnAxis != ColumnAxis::None) {
        const std::vector<QString> &axisRow =
            columnAxis == ColumnAxis::Top ? cells.front() : cells.back();
        if (axisRow.size() != width) {
            // The axis row's size counts the corner cell, hence size() - 1 breakpoints against
            // width - 1 columns.
            return unreadable(tr("Line %1 holds %2 breakpoints for %3 columns of values.")
                                  .arg(columnAxis == ColumnAxis::Top ? 1 : lineCount)
                                  .arg(axisRow.size() - 1)
                                  .arg(width - firstValueCell));
        }
        for (std::size_t c = 1; c < axisRow.size(); ++c) {
            // These cells were already found to be numbers by the layout test; the corner at 0 is
            // skipped.
            table.m_columnAxis.push_back(*number(axisRow[c]));
        }
    }
    // The line numbers in messages count from 1 at the first line that is not blank, not from the
    // top of the pasted text.
    for (std::size_t line = firstValueLine; line < endValueLine; ++line) {
        const std::vector<QString> &row = cells[line];
        if (row.size() != width) {
            return unreadable(tr("Line %1 holds %2 cells where the lines above hold %3.")
                                  .arg(line + 1)
                                  .arg(row.size())
                                  .arg(width));
        }
        std::vector<double> values;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::optional<double> value = number(row[c]);
            // An empty cell is told apart from a non-number only to word the message.
            if (!value && row[c].trimmed().isEmpty()) {
                return unreadable(tr("Line %1, cell %2 is empty: a value or a breakpoint was "
                                     "expected there.")
                                      .arg(line + 1)
                                      .arg(c + 1));
            }
            if (!value) {
                return unreadable(tr("Line %1, cell %2: \"%3\" is not a number.")
                                      .arg(line + 1)
                                      .arg(c + 1)
                                      .arg(row[c].trimmed()));
            }
            if (c < firstValueCell) {
                table.m_rowAxis.push_back(*value);
            } else {
                values.push_back(*value);
                // The most decimals of any value, not of a breakpoint, is the precision written
                // back for changed values.
                table.m_decimals = std::max(table.m_decimals, decimalsOf(row[c].trimmed()));
            }
        }
        table.m_values.push_back(std::move(values));
    }
    // An axis may fall, for tables drawn from the highest breakpoint down, but a repeated
    // breakpoint is refused.
    if (const auto at = notMonotonic(table.m_columnAxis)) {
        return unreadable(
            tr("The column axis neither only rises nor only falls: breakpoint %1.").arg(*at + 1));
    }
    if (const auto at = notMonotonic(table.m_rowAxis)) {
        return unreadable(
            tr("The row axis neither only rises nor only falls: breakpoint %1.").arg(*at + 1));
    }
    // m_firstValueRow indexes m_lines, so the leading blank lines are added back.
    table.m_firstValueRow = table.m_firstLine + int(firstValueLine);
    table.m_firstValueColumn = int(firstValueCell);
    return table;
}

Result<> PastedTable::setAxes(std::vector<double> rowAxis, std::vector<double> columnAxis)
{
    // This gives axes to a table pasted without them, or replaces those read; one breakpoint is
    // needed for each row and each column.
    if (rowAxis.size() != std::size_t(rows()) || columnAxis.size() != std::size_t(columns())) {
        return unreadable(tr("The table has %1 rows and %2 columns: give as many breakpoints.")
                              .arg(rows())
                              .arg(columns()));
    }
    if (notMonotonic(rowAxis) || notMonotonic(columnAxis)) {
        return unreadable(tr("Breakpoints only rise or only fall."));
    }
    m_rowAxis = std::move(rowAxis);
    m_columnAxis = std::move(columnAxis);
    return {};
}

// The axis with the higher top breakpoint is taken as RPM. Example: columns up to 7000 and rows up
// to 100 give true; a tie, or no axes, also gives columns.
bool PastedTable::rpmOnColumns() const
{
    if (m_rowAxis.empty() || m_columnAxis.empty()) {
        return true;
    }
    const double rowHigh = *std::max_element(m_rowAxis.begin(), m_rowAxis.end());
    const double columnHigh = *std::max_element(m_columnAxis.begin(), m_columnAxis.end());
    return columnHigh >= rowHigh;
}

QString PastedTable::description() const
{
    QStringList parts;
    parts << tr("%1 rows by %2 columns of values").arg(rows()).arg(columns());
    if (m_columnAxis.empty()) {
        parts << tr("no axes: give the breakpoints");
    } else {
        const bool columns = rpmOnColumns();
        const std::vector<double> &rpm = columns ? m_columnAxis : m_rowAxis;
        const std::vector<double> &load = columns ? m_rowAxis : m_columnAxis;
        parts << (columns ? tr("RPM on the columns (%1)") : tr("RPM on the rows (%1)"))
                     .arg(rangeText(rpm));
        parts << (columns ? tr("load on the rows (%1)") : tr("load on the columns (%1)"))
                     .arg(rangeText(load));
        // Checking the first pair is enough because read and setAxes only allow axes that go one
        // way.
        if (m_rowAxis.size() > 1 && m_rowAxis[1] < m_rowAxis[0]) {
            parts << tr("rows from the highest down");
        }
        if (m_columnAxis.size() > 1 && m_columnAxis[1] < m_columnAxis[0]) {
            parts << tr("columns from the highest");
        }
    }
    parts << (m_decimals == 1 ? tr("1 decimal") : tr("%1 decimals").arg(m_decimals));
    if (m_decimalComma) {
        parts << tr("a decimal comma");
    }
    return parts.join(QStringLiteral(", "));
}

// values must hold rows() rows of columns() values each: they are indexed without a check. Only
// value cells are replaced, so axes, labels and trailing empty cells keep their text.
QString PastedTable::textWith(const std::vector<std::vector<double>> &values) const
{
    QStringList lines = m_lines;
    for (int row = 0; row < rows(); ++row) {
        QStringList cells = lines[m_firstValueRow + row].split(QLatin1Char('\t'));
        for (int column = 0; column < columns(); ++column) {
            const double value = values[std::size_t(row)][std::size_t(column)];
            // A value unchanged keeps its text, however many decimals it was written with.
            if (value == this->value(row, column)) {
                continue;
            }
            // Example: with m_decimals 1, 12.345 is written "12.3", and "12,3" under a decimal
            // comma.
            QString written = QString::number(value, 'f', m_decimals);
            if (m_decimalComma) {
                written.replace(QLatin1Char('.'), QLatin1Char(','));
            }
            cells[m_firstValueColumn + column] = written;
        }
        lines[m_firstValueRow + row] = cells.join(QLatin1Char('\t'));
    }
    return lines.join(m_lineEnd);
}

QString PastedTable::text() const
{
    // With nothing changed, this gives the pasted lines back, but joined with m_lineEnd: a lone
    // "\r" or mixed line ends come back as that one ending.
    return textWith(m_values);
}

} // namespace Veltrane
