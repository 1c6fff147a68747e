// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineStats.h"

#include "app/CommandLineSpan.h"
#include "app/StandardErrorMessages.h"
#include "log/formats/ReadingTable.h"
#include "log/index/LogTimeline.h"
#include "log/query/FormulaChannels.h"
#include "log/query/SpanFigures.h"

#include <cstdio>

namespace Veltrane {

int runCommandLineStats(const StatsRequest &request)
{
    const auto complain = [&request](const QString &what) {
        return complainAboutLog(request.logPath, what);
    };
    LogTimeline timeline;
    if (const Result<> read = timeline.update(request.logPath); !read) {
        return complain(read.error());
    }
    // Without this check, recordSpanOf with lastRecord 0 would set last to 0, below first's 1, and
    // report a --to before --from that no option caused.
    if (timeline.recordCount() == 0) {
        return complain(QStringLiteral("It holds no record."));
    }
    // The record count is passed as lastRecord, so a place past the log's end is clamped to its
    // last record.
    const Result<RecordSpan> records = recordSpanOf(request.span, timeline, timeline.recordCount());
    if (!records) {
        return complain(records.error());
    }
    const LogChannels channels =
        withFormulas(LogChannels::of(request.logPath), request.logPath, request.formulas).channels;
    if (!channels.note().isEmpty()) {
        sayNote(channels.note());
    }
    std::vector<int> ids;
    // Every id is kept except a logger channel whose values is 0 or less; ids without a logger
    // channel are always kept.
    for (int id = 0; id < channels.count(); ++id) {
        const LoggerChannel *logger = channels.loggerChannel(id);
        if (logger == nullptr || logger->values > 0) {
            ids.push_back(id);
        }
    }
    // The lambda runs at once, so the progress object is destroyed before the figures or any
    // complaint are written.
    Result<SpanFigures> figures = [&] {
        const TerminalProgress progress; // wiped before anything else is written
        ScanStart start;
        start.path = request.logPath;
        start.firstRecord = records->first;
        return figuresBetween(start, std::min(records->last, timeline.recordCount()), channels, ids,
                              progress.callback());
    }();
    if (!figures) {
        return complain(figures.error());
    }
    // The scan gives record numbers only; their drive times come from the timeline read above.
    figures->firstMs = timeline.driveMs(figures->first);
    figures->lastMs = timeline.driveMs(figures->last);
    std::fputs(figures->text(channels, [](int reading) { return ReadingTable::unitOf(reading); })
                   .toUtf8()
                   .constData(),
               stdout);
    return 0;
}

} // namespace Veltrane
