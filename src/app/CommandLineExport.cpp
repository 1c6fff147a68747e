// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineExport.h"

#include "app/StandardErrorMessages.h"
#include "log/formats/SpanExport.h"
#include "log/index/GoToTarget.h"
#include "log/index/LogTimeline.h"

#include <cstdio>
#include <limits>

namespace Veltrane {

namespace {

// The record a place names in the log, or why it names none.
Result<qint64> recordAt(const QString &place, const LogTimeline &timeline)
{
    const Result<GoToPlace> found = GoToTarget::find(place, timeline);
    if (!found) {
        return found.failure();
    }
    // A place past either end is taken as that end, as Go to takes it, and said so.
    if (!found->note.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, qPrintable(found->note));
    }
    return found->record;
}

} // namespace

int runCommandLineExport(const CommandLineRequest &request)
{
    const auto complain = [&request](const QString &what) {
        std::fprintf(stderr, "%s: %s: %s\n", ProgramName, qPrintable(request.logPath),
                     qPrintable(what));
        return 1;
    };
    SpanExport::Span span;
    if (!request.exportFrom.isEmpty() || !request.exportTo.isEmpty()) {
        LogTimeline timeline;
        if (const Result<> read = timeline.update(request.logPath); !read) {
            return complain(read.error());
        }
        for (const auto &[place, record] : {std::pair(&request.exportFrom, &span.first),
                                            std::pair(&request.exportTo, &span.last)}) {
            if (place->isEmpty()) {
                continue;
            }
            const Result<qint64> found = recordAt(*place, timeline);
            if (!found) {
                return complain(QStringLiteral("no place \"%1\": %2").arg(*place, found.error()));
            }
            *record = *found;
        }
        if (span.last < span.first) {
            return complain(QStringLiteral("--to names record %1, before --from's %2")
                                .arg(span.last)
                                .arg(span.first));
        }
    }
    const Result<qint64> written = [&] {
        const TerminalProgress progress; // wiped before a complaint is written
        return SpanExport::write(request.logPath, span,
                                 request.exportCsv ? SpanExport::Form::Csv : SpanExport::Form::Log,
                                 request.exportTarget, progress.callback());
    }();
    if (!written) {
        // A reason about the target names it, where it does not already.
        return complain(written.failureKind() == FailureKind::NotWritten &&
                                !written.error().contains(request.exportTarget)
                            ? QStringLiteral("%1: %2").arg(request.exportTarget, written.error())
                            : written.error());
    }
    return 0;
}

} // namespace Veltrane
