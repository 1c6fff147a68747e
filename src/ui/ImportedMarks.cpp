// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/ImportedMarks.h"

#include "log/query/MarkBook.h"

#include <algorithm>

namespace Veltrane {

// Markers are joined only when they follow each other on one record, so a record's markers must
// come together to share a mark. For example, 5 "a", 5 "b", 7 "c" give mark 5 "a; b" and mark 7
// "c". A joined mark keeps the first marker's date line.
Result<> keepImportedMarkers(const QString &logPath,
                             const std::vector<LogImport::Plan::Marker> &markers)
{
    std::vector<Mark> marks;
    for (const LogImport::Plan::Marker &marker : markers) {
        if (!marks.empty() && marks.back().record == marker.record) {
            marks.back().note += QStringLiteral("; ") + marker.note;
        } else {
            marks.push_back(Mark{marker.record, marker.dateLine, marker.note, false});
        }
    }
    MarkBook book;
    // The lines are those the import has just written.
    book.load(logPath, [&marks](const std::vector<qint64> &records) {
        std::vector<std::optional<QString>> lines;
        for (const qint64 record : records) {
            const auto found = std::find_if(marks.begin(), marks.end(),
                                            [record](const Mark &m) { return m.record == record; });
            lines.push_back(found != marks.end() ? std::optional(found->dateLine) : std::nullopt);
        }
        return lines;
    });
    // replaceAll() drops every earlier mark and keeps only these.
    return book.replaceAll(std::move(marks));
}

} // namespace Veltrane
