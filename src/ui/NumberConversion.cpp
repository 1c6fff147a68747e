// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/NumberConversion.h"

#include "log/file/ReadingValue.h"

#include <QByteArray>

#include <cmath>

namespace Veltrane {
namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

std::optional<qint32> captionToLong(QStringView caption)
{
    qsizetype first = 0;
    qsizetype last = caption.size();
    while (first < last && isBlank(caption[first])) {
        ++first;
    }
    while (last > first && isBlank(caption[last - 1])) {
        --last;
    }
    // A number is short; anything longer than this is not one we could show anyway.
    constexpr qsizetype kLongestNumber = 400;
    if (first == last || last - first > kLongestNumber) {
        return std::nullopt;
    }
    QByteArray text;
    text.reserve(last - first);
    for (qsizetype i = first; i < last; ++i) {
        const char16_t c = caption[i].unicode();
        if (c > 0x7F) {
            return std::nullopt;
        }
        text.append(static_cast<char>(c));
    }
    // Read as Find reads a reading; too large for a double reads as the largest, out of range.
    const std::optional<double> value = readingValue(text);
    if (!value) {
        return std::nullopt;
    }
    const double rounded = std::nearbyint(*value); // the default rounding mode: half to even
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        return std::nullopt;
    }
    return static_cast<qint32>(rounded);
}

} // namespace Veltrane
