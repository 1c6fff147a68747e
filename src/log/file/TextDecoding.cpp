// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/TextDecoding.h"

#include <algorithm>
#include <array>

namespace Veltrane {
namespace {

// 0x80 to 0x9F of Windows-1252; the five unassigned bytes keep their C1 code points.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isAscii(const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

QString decodeWindows1252(const char *bytes, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(kHighControlRange[byte - 0x80])
                                               : QChar(static_cast<char16_t>(byte));
    }
    return text;
}

QString decodeLogLine(const char *bytes, qsizetype size)
{
    if (isAscii(bytes, size)) {
        return QString::fromLatin1(bytes, size);
    }
    const QByteArrayView line(bytes, size);
    return line.isValidUtf8() ? QString::fromUtf8(line) : decodeWindows1252(bytes, size);
}

QString decodeCutLogLine(const char *bytes, qsizetype size, QByteArrayView afterCut)
{
    // The start of a character the cut divided: up to three continuation bytes (10xxxxxx) after
    // a lead byte that announces more than follow it.
    const auto isContinuation = [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    };
    qsizetype continuations = 0;
    while (continuations < 3 && continuations < size &&
           isContinuation(bytes[size - 1 - continuations])) {
        ++continuations;
    }
    const qsizetype leadAt = size - 1 - continuations;
    if (leadAt >= 0) {
        const auto lead = static_cast<unsigned char>(bytes[leadAt]);
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const qsizetype missing = length - 1 - continuations;
        // Only a character that the bytes after the cut really complete was divided; otherwise
        // the line is not UTF-8 there and keeps every byte.
        const bool divided =
            missing > 0 && afterCut.size() >= missing &&
            std::all_of(afterCut.begin(), afterCut.begin() + missing, isContinuation);
        if (const QByteArrayView whole(bytes, leadAt); divided && whole.isValidUtf8()) {
            return QString::fromUtf8(whole);
        }
    }
    return decodeLogLine(bytes, size);
}

} // namespace Veltrane
