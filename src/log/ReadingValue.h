// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>

#include <optional>

namespace Veltrane {

// A reading's line as the number it holds, read as the gauges read it but not rounded: blanks
// around it, an optional sign, digits with an optional "." fraction and an optional exponent,
// always "." whatever the locale. Anything else holds no number.
std::optional<double> readingValue(QByteArrayView line);
// The same for a loop over millions of lines: true, with value set, where the line holds a
// number. It returns no std::optional, whose return through registers stalls such a loop.
bool readReadingValue(QByteArrayView line, double &value);

} // namespace Veltrane
