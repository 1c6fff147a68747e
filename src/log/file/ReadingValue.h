// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/LogRecord.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace Veltrane {

// A record's readings as numbers; a reading whose line is not a number has none.
using ReadingValues = std::array<std::optional<double>, LogRecord::ReadingCount>;
// A record's readings as the log writes them, blanks trimmed: "24.0" stays "24.0", so that what
// is said of a record is what its log says. A reading with no number has no text.
using ReadingTexts = std::array<QString, LogRecord::ReadingCount>;

// A reading's line as the number it holds, read as the gauges read it but not rounded: blanks
// around it, an optional sign, digits with an optional "." fraction and an optional exponent,
// always "." whatever the locale. Anything else holds no number.
std::optional<double> readingValue(QByteArrayView line);
// The same for a line read as text: a number is plain ASCII, so no decoding is needed.
std::optional<double> readingValue(QStringView line);
// The same for a loop over millions of lines: true, with value set, where the line holds a
// number. It returns no std::optional, whose return through registers stalls such a loop.
bool readReadingValue(QByteArrayView line, double &value);
// A record's reading lines, in channel order, as readings; only those whose bits are set in
// wanted are read, the others have none.
void readReadingLines(const QByteArrayView *lines, quint32 wanted, ReadingValues &readings);

} // namespace Veltrane
