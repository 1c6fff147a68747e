// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>

#include <optional>

namespace Veltrane {

// A reading's line as the number it holds, read as the gauges read it but not rounded: blanks
// around it, an optional sign, digits with an optional "." fraction and an optional exponent,
// always "." whatever the locale. Anything else holds no number.
std::optional<double> readingValue(QByteArrayView line);

} // namespace Veltrane
