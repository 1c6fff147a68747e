// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Veltrane {

// A table of an engine's calibration as an ECU's software copies it to the clipboard: cells
// separated by tabs, rows by lines, with a row of the column axis's breakpoints above the values
// and a column of the row axis's before them (either, both or neither), the rows in either
// order. It keeps how it was written (the text of each cell, the decimals of the values, a
// decimal comma) so that new values are written back in the same layout, each in its cell.
class PastedTable final {
public:
    // Reads text; why not, with the place (line and cell, counted from 1) of what it could not
    // read. Axes not in the text are none: rowAxis() or columnAxis() empty.
    static Result<PastedTable> read(const QString &text);

    int rows() const { return int(m_values.size()); }
    int columns() const { return m_values.empty() ? 0 : int(m_values.front().size()); }
    // The value at row and column, as pasted (row 0 the first row of values).
    double value(int row, int column) const
    {
        return m_values[std::size_t(row)][std::size_t(column)];
    }
    const std::vector<double> &rowAxis() const { return m_rowAxis; }
    const std::vector<double> &columnAxis() const { return m_columnAxis; }
    // Gives the table axes it did not hold, of as many breakpoints as it has rows or columns.
    Result<> setAxes(std::vector<double> rowAxis, std::vector<double> columnAxis);
    // The decimals the values are written with: the most any of them has.
    int decimals() const { return m_decimals; }
    bool decimalComma() const { return m_decimalComma; }
    // What was taken, said plainly: "16 by 12 values, RPM on the columns (500 to 8000), rows from
    // the highest load down, 1 decimal".
    QString description() const;
    // Whether the column axis holds the engine speed, told by its values: the axis of the higher
    // breakpoints, in the hundreds and thousands, where the other's are those of a load.
    bool rpmOnColumns() const;

    // The same text with values in the cells of the values (values[row][column], in the pasted
    // order), in the decimals and the decimal mark pasted; every other cell as it was.
    QString textWith(const std::vector<std::vector<double>> &values) const;
    QString text() const;

private:
    // The lines as pasted, and the first that is not blank.
    QStringList m_lines;
    int m_firstLine = 0;
    // Each line's cells from the first line not blank on, as read.
    std::vector<std::vector<QString>> m_cells;
    std::vector<std::vector<double>> m_values;
    std::vector<double> m_rowAxis;
    std::vector<double> m_columnAxis;
    // Where the values start in m_lines.
    int m_firstValueRow = 0;
    int m_firstValueColumn = 0;
    int m_decimals = 0;
    bool m_decimalComma = false;
    QString m_lineEnd = QStringLiteral("\n");
};

// The number a cell of a pasted table holds, with "." or "," as the decimal mark where
// decimalComma says; none for any other text.
std::optional<double> pastedNumber(const QString &cell, bool decimalComma);

} // namespace Veltrane
