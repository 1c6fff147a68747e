// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/LineReader.h"
#include "log/file/TextDecoding.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The lines a file of these bytes holds, split the plain way: a line ends at LF, CRLF or a lone
// CR; a final line without an end is a line; a line longer than the limit keeps its first
// MaxLineBytes bytes, cut back to a whole UTF-8 character. What the reader must agree with.
#if defined(__clang__)
// Not instrumented for coverage: a fuzzer explores the reader, and a byte loop under
// instrumentation would cost more than the reader itself.
__attribute__((no_sanitize("coverage")))
#endif
inline std::vector<QString>
referenceLines(const QByteArray &data)
{
    using Veltrane::LineReader;
    std::vector<QString> lines;
    const char *bytes = data.constData();
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && bytes[j] != '\n' && bytes[j] != '\r') {
            ++j;
        }
        const qsizetype length = j - i;
        if (length > LineReader::MaxLineBytes) {
            const QByteArray after =
                data.mid(i + LineReader::MaxLineBytes,
                         std::min<qsizetype>(3, length - LineReader::MaxLineBytes));
            lines.push_back(Veltrane::decodeCutLogLine(bytes + i, LineReader::MaxLineBytes, after));
        } else {
            lines.push_back(Veltrane::decodeLogLine(bytes + i, length));
        }
        if (j == n) {
            break; // a line the file ends inside of is a line as the file is now
        }
        i = (bytes[j] == '\r' && j + 1 < n && bytes[j + 1] == '\n') ? j + 2 : j + 1;
    }
    return lines;
}
