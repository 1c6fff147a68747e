// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The caption-to-number conversion of the gauges: never a crash, a value only for text its
// grammar accepts, and that value the number rounded half to even, inside the 32-bit range.
#include "ui/NumberConversion.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Both readings of the bytes: as UTF-8, and each byte as one character.
    const QString texts[] = {
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)),
        QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size))};
    static const QRegularExpression grammar(QStringLiteral(
        "^[ \\t]*([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)[ \\t]*\\z"));
    for (const QString &text : texts) {
        const std::optional<qint32> value = Veltrane::captionToLong(text);
        const QRegularExpressionMatch match = grammar.match(text);
        if (!match.hasMatch() || match.capturedLength(1) > 400) {
            if (value) {
                std::fprintf(stderr, "a value for text the grammar refuses: %s\n",
                             qPrintable(text));
                std::abort();
            }
            continue;
        }
        const double number = std::strtod(match.captured(1).toLatin1().constData(), nullptr);
        const double rounded = std::nearbyint(number);
        const bool inRange = rounded >= -2147483648.0 && rounded <= 2147483647.0;
        if (value.has_value() != inRange || (value && double(*value) != rounded)) {
            std::fprintf(stderr, "wrong value for %s\n", qPrintable(text));
            std::abort();
        }
    }
    return 0;
}
