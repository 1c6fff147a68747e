// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineExport.h"

#include "app/CommandLineSpan.h"
#include "app/StandardErrorMessages.h"
#include "log/formats/SpanExport.h"
#include "log/index/LogTimeline.h"
#include "log/query/FormulaChannels.h"

namespace Veltrane {

int runCommandLineExport(const ExportRequest &request)
{
    const auto complain = [&request](const QString &what) {
        return complainAboutLog(request.logPath, what);
    };
    SpanExport::Span span;
    if (request.span.given()) {
        LogTimeline timeline;
        if (const Result<> read = timeline.update(request.logPath); !read) {
            return complain(read.error());
        }
        const Result<RecordSpan> records = recordSpanOf(request.span, timeline);
        if (!records) {
            return complain(records.error());
        }
        span = {records->first, records->last};
    }
    const Result<qint64> written = [&] {
        const TerminalProgress progress; // wiped before a complaint is written
        // A CSV takes the user's own channels of --channel after the log's.
        const std::optional<LogChannels> channels =
            request.formulas.empty() ? std::nullopt
                                     : std::optional(withFormulas(LogChannels::of(request.logPath),
                                                                  request.logPath, request.formulas)
                                                         .channels);
        return SpanExport::write(request.logPath, span,
                                 request.csv ? SpanExport::Form::Csv : SpanExport::Form::Log,
                                 request.target, progress.callback(), std::nullopt, channels);
    }();
    if (!written) {
        // A reason about the target names it, where it does not already.
        return written.failureKind() == FailureKind::NotWritten
                   ? complainAboutTarget(request.logPath, request.target, written.error())
                   : complain(written.error());
    }
    return 0;
}

} // namespace Veltrane
