// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/RecordDateLines.h"

#include "log/file/LineReader.h"
#include "log/file/LogRecord.h"
#include "log/file/RecordIndex.h"

#include <limits>

namespace Veltrane {

std::vector<std::optional<QString>>
recordDateLines(const QString &path, const std::vector<qint64> &records, RecordIndex *index)
{
    std::vector<std::optional<QString>> lines(records.size());
    auto opened = LineReader::open(path);
    if (!opened) {
        return lines;
    }
    LineReader &reader = **opened;
    if (index != nullptr) {
        reader.attachIndex(*index);
    }
    // Compared, not shown: what it reads needs no hashing.
    reader.stopHashing();
    // One reader passes forward from record to record, seeking through the index between them.
    qint64 linesPassed = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i] < 1 ||
            records[i] > std::numeric_limits<qint64>::max() / LogRecord::LineCount) {
            continue;
        }
        const qint64 line = (records[i] - 1) * LogRecord::LineCount;
        if (i > 0 && records[i] == records[i - 1]) {
            lines[i] = lines[i - 1];
            continue;
        }
        if (line < linesPassed) {
            continue;
        }
        const qint64 skipped = reader.skipLines(line - linesPassed);
        linesPassed += skipped;
        QString text;
        if (linesPassed != line || !reader.readLine(text)) {
            break;
        }
        ++linesPassed;
        lines[i] = std::move(text);
    }
    return lines;
}

} // namespace Veltrane
