// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineImport.h"

#include "app/StandardErrorMessages.h"
#include "log/formats/LogImport.h"
#include "ui/ImportedMarks.h"

#include <QFileInfo>

#include <cstdio>

namespace Veltrane {

// Steps run in order: inspect the source and map, settle the target, print the notes, write the
// log, then keep markers and print the closing notes. Every failure exits with status 1.
int runCommandLineImport(const ImportRequest &request)
{
    const auto complain = [](const QString &what) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, qPrintable(what));
        return 1;
    };
    Result<LogImport::Plan> plan = LogImport::inspect(request.source, request.map);
    if (!plan) {
        return complain(plan.error());
    }
    QString target = request.target;
    // The naming is chosen before target is filled in. A default name counts as the program's, a
    // given one as the user's.
    const TargetNaming naming = target.isEmpty() ? TargetNaming::ByProgram : TargetNaming::ByUser;
    if (target.isEmpty()) {
        target = LogImport::defaultTarget(request.source);
        // Only the default name is refused when a file already exists there; a name the user gave
        // is passed on to write.
        if (QFileInfo::exists(target)) {
            return complain(QStringLiteral("%1 is there already; name the log to write after "
                                           "the source")
                                .arg(target));
        }
    }
    std::fprintf(stderr, "%s: %s is %s\n", ProgramName, qPrintable(request.source),
                 qPrintable(plan->map.form()));
    // The first record's time is printed only when it can be found; a failure here is silent.
    if (const Result<LogImport::FirstTime> first = LogImport::firstTime(*plan); first) {
        std::fprintf(stderr, "%s: its first record was logged at %s (%s)\n", ProgramName,
                     qPrintable(first->dateLine), qPrintable(first->from));
    }
    std::fprintf(
        stderr, "%s: took %s\n", ProgramName,
        qPrintable(plan->map.columnNotes(plan->source->columns()).join(QStringLiteral(", "))));
    std::fprintf(stderr, "%s: %s\n", ProgramName,
                 qPrintable(plan->map.timeNote(plan->source->columns())));
    for (const QString &note : plan->map.notTakenNotes(plan->source->columns(), true)) {
        std::fprintf(stderr, "%s: passed over %s\n", ProgramName, qPrintable(note));
    }
    for (const QString &note : plan->map.conversionNotes()) {
        std::fprintf(stderr, "%s: converted %s\n", ProgramName, qPrintable(note));
    }
    // The map's as-given notes and the source's own notes are printed as they are, with no prefix
    // word.
    for (const QString &note : plan->map.asGivenNotes() + plan->source->notes()) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, qPrintable(note));
    }
    if (const QStringList missing = plan->map.missingReadings(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s: no column for %s; written as \"-\"\n", ProgramName,
                     qPrintable(missing.join(QStringLiteral(", "))));
    }
    // The lambda scope makes TerminalProgress go out of scope before any complaint is printed.
    const Result<qint64> written = [&] {
        const TerminalProgress progress;
        return LogImport::write(*plan, target, progress.callback(), naming);
    }();
    if (!written) {
        return complain(QStringLiteral("%1: %2").arg(request.source, written.error()));
    }
    if (!plan->channelsPath.isEmpty()) {
        std::fprintf(stderr, "%s: every column kept as a channel beside the log, in %s\n",
                     ProgramName, qPrintable(plan->channelsPath));
    }
    // Markers are kept only after the log is written, since they go beside the target. Their
    // failure still gives status 1, although the log has already been written.
    if (!plan->markers.empty()) {
        if (const Result<> kept = keepImportedMarkers(target, plan->markers); !kept) {
            return complain(QStringLiteral("%1: the markers were not kept as marks: %2")
                                .arg(target, kept.error()));
        }
        std::fprintf(stderr, "%s: %zu markers kept as marks beside the log\n", ProgramName,
                     plan->markers.size());
    }
    if (!plan->heldReadings.isEmpty()) {
        // holdMs is shown in seconds with %.3g, so 1500 prints as "1.5 s".
        std::fprintf(stderr,
                     "%s: %s held the last value over rows without one, for %.3g s at most\n",
                     ProgramName, qPrintable(plan->heldReadings.join(QStringLiteral(", "))),
                     double(plan->map.holdMs()) / 1000.0);
    }
    if (plan->cellsWithoutNumber > 0) {
        // The count is cast to long long to match %lld.
        std::fprintf(stderr, "%s: %lld cells held no number; each kept the value before it\n",
                     ProgramName, static_cast<long long>(plan->cellsWithoutNumber));
    }
    return 0;
}

} // namespace Veltrane
