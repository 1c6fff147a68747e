// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineTable.h"

#include "app/CommandLineSpan.h"
#include "app/ProcessSetup.h"
#include "base/TargetFile.h"
#include "log/channels/LogChannels.h"
#include "log/file/FileLook.h"
#include "log/file/LogVersion.h"
#include "log/file/SaveTarget.h"
#include "log/index/LogTimeline.h"
#include "log/query/ChartTicks.h"
#include "log/query/DriveComparison.h"
#include "log/query/FormulaChannels.h"
#include "log/query/ReadingFold.h"
#include "log/query/SummaryBuilder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>
#include <tuple>

namespace Veltrane {

namespace {

// Edges around the values a logger channel holds over the whole log.
Result<CellEdges> loggerChannelEdges(const LogChannels &channels, int id)
{
    // The column a logger channel reads from is its id less FirstLoggerChannel.
    ChannelColumns::Cursor cursor(*channels.columns(),
                                  std::size_t(id - LogChannels::FirstLoggerChannel));
    ValueRange range;
    // Every record from 0 to records() − 1 is read; the first read that fails ends the search with
    // its failure.
    for (qint64 record = 0; record < channels.columns()->records(); ++record) {
        const Result<double> value = cursor.at(record);
        if (!value) {
            return value.failure();
        }
        // NaN values are skipped, so a column holding only NaN leaves the range empty and gets the
        // Malformed failure below.
        if (!std::isnan(*value)) {
            range.take(*value);
        }
    }
    if (range.empty()) {
        return Failure{
            QStringLiteral("%1 holds no number to find edges from").arg(channels.name(id)),
            FailureKind::Malformed};
    }
    return CellEdges::spanning(range.low, range.high);
}

} // namespace

Result<FoldPlan> tablePlanOf(const TableRequest &request, const LogChannels &channels)
{
    FoldPlan plan;
    // x, y and z are resolved in that order; the first name that does not resolve fails, prefixed
    // with its option, such as "--y: ...".
    for (const auto &[option, name, into, named] :
         {std::tuple("--x", &request.x, &plan.x, &plan.xName),
          std::tuple("--y", &request.y, &plan.y, &plan.yName),
          std::tuple("--z", &request.z, &plan.z, &plan.zName)}) {
        const Result<int> id = channels.resolve(*name);
        if (!id) {
            return Failure{QStringLiteral("%1: %2").arg(QLatin1String(option), id.error()),
                           FailureKind::Malformed};
        }
        *into = *id;
        // Only a logger channel gets a name in the plan; a reading's name field stays empty.
        if (LogChannels::isLogger(*id)) {
            *named = channels.name(*id);
        }
    }
    // zDigits is set only when z is a logger channel; otherwise the plan keeps its own default.
    if (const LoggerChannel *z = channels.loggerChannel(plan.z)) {
        plan.zDigits = z->digits;
    }
    plan.condition = request.where;
    // Edges not given come from the range of the channels over the whole log: a reading's from
    // the summary of the log's readings, a logger channel's from its column alone.
    const bool readingEdges = (!request.xEdges && !LogChannels::isLogger(plan.x)) ||
                              (!request.yEdges && !LogChannels::isLogger(plan.y));
    // When both edges are given, no summary or column is read at all.
    if (!request.xEdges || !request.yEdges) {
        DriveSummary summary;
        if (readingEdges) {
            SummaryBuilder builder(summary);
            QString failure;
            QObject::connect(&builder, &SummaryBuilder::failed,
                             [&failure](const QString &reason) { failure = reason; });
            // Only the readings whose edges are found are read as numbers: the summary is
            // this fold's alone, and the other eleven would cost their parse for nothing.
            quint32 wanted = 0;
            // Each reading that needs edges adds its bit. With x as reading 3 and y as reading 5,
            // both without edges, wanted is 8 | 32 = 40.
            for (const auto &[given, reading] : {std::pair(request.xEdges.has_value(), plan.x),
                                                 std::pair(request.yEdges.has_value(), plan.y)}) {
                if (!given && !LogChannels::isLogger(reading)) {
                    wanted |= 1u << reading;
                }
            }
            // The scan starts at the record the builder asks for and runs to the end of the log,
            // reading only the wanted readings.
            builder.rebuild([&request, wanted](qint64 first) {
                return std::optional<ScanStart>(ScanStart{request.logPath, first,
                                                          std::numeric_limits<qint64>::max(),
                                                          std::nullopt, wanted});
            });
            builder.finish();
            // failure is set by the failed signal, and it is read only after finish() has
            // returned.
            if (!failure.isEmpty()) {
                return Failure{failure};
            }
        }
        // Each axis without given edges takes edges from its logger column or from the summary;
        // the first that cannot be found fails the whole plan.
        for (const auto &[given, reading, into] :
             {std::tuple(&request.xEdges, plan.x, &plan.xEdges),
              std::tuple(&request.yEdges, plan.y, &plan.yEdges)}) {
            if (!*given) {
                Result<CellEdges> found = LogChannels::isLogger(reading)
                                              ? loggerChannelEdges(channels, reading)
                                              : CellEdges::around(summary, reading);
                if (!found) {
                    return found.failure();
                }
                *into = *found;
            }
        }
    }
    // Given edges are copied in last, so an axis with --x or --y edges never takes found ones.
    if (request.xEdges) {
        plan.xEdges = *request.xEdges;
    }
    if (request.yEdges) {
        plan.yEdges = *request.yEdges;
    }
    return plan;
}

Result<ReadingFold> foldTableOf(const TableRequest &request,
                                const std::function<void()> &betweenReads,
                                const std::optional<FoldPlan> &given)
{
    // The version is taken before anything is read and confirmed after the fold, so a log that
    // changes in between makes the fold fail rather than mix two versions.
    const Result<LogVersion> version = LogVersion::take(request.logPath);
    if (!version) {
        return version.failure();
    }
    // X, Y and Z name a reading, or a channel the logger wrote, kept beside the log.
    const LogChannels channels =
        withFormulas(LogChannels::of(request.logPath), request.logPath, request.formulas).channels;
    if (!channels.note().isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, qPrintable(channels.note()));
    }
    // A given plan is used as it stands, without its channels being resolved again;
    // comparedTableText passes its merged plans this way so both folds share one set of cells.
    Result<FoldPlan> planned = given ? Result<FoldPlan>(*given) : tablePlanOf(request, channels);
    if (!planned) {
        return planned.failure();
    }
    const FoldPlan &plan = *planned;
    qint64 first = 1;
    qint64 end = std::numeric_limits<qint64>::max();
    // The timeline is read only when --from or --to is given; otherwise the fold runs from record
    // 1 to the log's end.
    if (request.span.given()) {
        LogTimeline timeline;
        if (const Result<> read = timeline.update(request.logPath); !read) {
            return read.failure();
        }
        const Result<RecordSpan> records = recordSpanOf(request.span, timeline);
        if (!records) {
            return records.failure();
        }
        first = records->first;
        // end is one past the last record, so --to at 200 gives 201; the largest qint64 is kept as
        // it is, since adding 1 would overflow.
        end =
            records->last == std::numeric_limits<qint64>::max() ? records->last : records->last + 1;
    }
    // betweenReads runs after the plan and timeline reads and before the fold.
    if (betweenReads) {
        betweenReads();
    }
    // The predicate keeps every record; which records count is left to the plan's condition.
    Result<ReadingFold> fold = foldRecords(
        ScanStart{request.logPath, first, end, std::nullopt, EveryReading}, plan,
        [](int) { return true; }, channels);
    if (!fold) {
        return fold;
    }
    if (const Result<> same = version->confirm(); !same) {
        return same.failure();
    }
    // A fold that read no whole record is refused, with a message that names the span when one was
    // given.
    if (fold->recordsRead() == 0) {
        return Failure{request.span.given()
                           ? QStringLiteral("the span holds no whole record to fold")
                           : QStringLiteral("it holds no whole record to fold"),
                       FailureKind::Malformed};
    }
    return fold;
}

Result<QString> comparedTableText(const TableRequest &request, QChar separator)
{
    TableRequest reference = request;
    reference.logPath = request.reference;
    const auto channelsOf = [&request](const QString &path) {
        return withFormulas(LogChannels::of(path), path, request.formulas).channels;
    };
    // Each log's channels are resolved on their own, formulas included, so the same name may give
    // different ids in the two logs.
    const Result<FoldPlan> shownPlan = tablePlanOf(request, channelsOf(request.logPath));
    if (!shownPlan) {
        return shownPlan.failure();
    }
    Result<FoldPlan> referencePlan = tablePlanOf(reference, channelsOf(reference.logPath));
    if (!referencePlan) {
        return Failure{
            QStringLiteral("the reference %1: %2").arg(reference.logPath, referencePlan.error()),
            referencePlan.failure().kind};
    }
    // Edges found from the records come from both drives together: cells over the lowest to
    // the highest of either.
    FoldPlan both = *shownPlan;
    for (const auto &[given, into, other] :
         {std::tuple(request.xEdges.has_value(), &both.xEdges, &referencePlan->xEdges),
          std::tuple(request.yEdges.has_value(), &both.yEdges, &referencePlan->yEdges)}) {
        if (!given) {
            // Found edges are widened to cover both drives: shown edges from 0 to 100 and
            // reference edges from 20 to 120 give edges spanning 0 to 120.
            const Result<CellEdges> spanning =
                CellEdges::spanning(std::min(into->edges().front(), other->edges().front()),
                                    std::max(into->edges().back(), other->edges().back()));
            if (!spanning) {
                return spanning.failure();
            }
            *into = *spanning;
        }
    }
    // The reference plan takes the shared edges and condition but keeps its own channel ids.
    FoldPlan referenceBoth = both;
    referenceBoth.x = referencePlan->x;
    referenceBoth.y = referencePlan->y;
    referenceBoth.z = referencePlan->z;
    // Each drive folded on a thread of its own, each log read once.
    std::optional<Result<ReadingFold>> referenceFold;
    // referenceFold is written by the thread and read only after join, so it always holds a value
    // when it is checked.
    std::thread folding([&] { referenceFold = foldTableOf(reference, {}, referenceBoth); });
    const Result<ReadingFold> shownFold = foldTableOf(request, {}, both);
    folding.join();
    if (!shownFold) {
        return shownFold.failure();
    }
    // A reference failure is reported with its path and keeps its FailureKind.
    if (!*referenceFold) {
        return Failure{
            QStringLiteral("the reference %1: %2").arg(reference.logPath, referenceFold->error()),
            referenceFold->failure().kind};
    }
    // The counts go to standard error so that the table alone goes to the target.
    std::fprintf(stderr, "%s: %s of %s records kept, %s of %s of the reference\n", ProgramName,
                 qPrintable(QLocale().toString(shownFold->recordsKept())),
                 qPrintable(QLocale().toString(shownFold->recordsRead())),
                 qPrintable(QLocale().toString((*referenceFold)->recordsKept())),
                 qPrintable(QLocale().toString((*referenceFold)->recordsRead())));
    return comparisonTableText(*shownFold, **referenceFold, CellValue::Mean, separator,
                               request.all);
}

int runCommandLineTable(int &argc, char *argv[], const TableRequest &request)
{
    const auto complain = [&request](const QString &what) {
        return complainAboutLog(request.logPath, what);
    };
    const auto complainAboutTarget = [&request](const QString &what) {
        return Veltrane::complainAboutTarget(request.logPath, request.target, what);
    };
    // The target is checked against the log before anything is opened, so a target that the check
    // refuses never creates a file.
    if (const Result<> allowed =
            SaveTarget::check(request.target, request.logPath, lookAtPath(request.logPath));
        !allowed) {
        return complain(allowed.error());
    }
    ignoreFileSizeLimitSignal();
    // The target is opened before the log is read: a target that cannot be written is said at
    // once, not after the fold of a long log.
    Result<std::unique_ptr<TargetFile>> target =
        TargetFile::open(request.target, TargetNaming::ByUser);
    if (!target) {
        return complainAboutTarget(target.error());
    }
    // The summary's workers hand their blocks over on a timer of this thread.
    QCoreApplication application(argc, argv);
    // The separator follows the target's suffix in any case: "out.TSV" gives tabs, and "out.csv"
    // or a name with no suffix gives commas.
    const QChar separator =
        QFileInfo(request.target).suffix().toLower() == QLatin1String("tsv") ? u'\t' : u',';
    if (!request.reference.isEmpty()) {
        Result<QString> compared = comparedTableText(request, separator);
        // The opened target is cancelled on a failed fold, before the complaint is made.
        if (!compared) {
            (*target)->cancel();
            return complain(compared.error());
        }
        // The comparison is written in one piece; its counts were already said on standard error
        // by comparedTableText.
        if (const Result<> written = (*target)->writeWhole(compared->toUtf8()); !written) {
            return complainAboutTarget(written.error());
        }
        return 0;
    }
    // No betweenReads and no given plan: the plan comes from the request.
    const Result<ReadingFold> fold = foldTableOf(request);
    if (!fold) {
        (*target)->cancel();
        return complain(fold.error());
    }
    // Two tables go to the one target, the cells' means first, then their record counts, with an
    // empty line between.
    const QString text = foldTableText(*fold, CellValue::Mean, separator) + QLatin1Char('\n') +
                         foldTableText(*fold, CellValue::Records, separator);
    if (const Result<> written = (*target)->writeWhole(text.toUtf8()); !written) {
        return complainAboutTarget(written.error());
    }
    std::fprintf(stderr, "%s: %s of %s records kept, %s in the table's cells\n", ProgramName,
                 qPrintable(QLocale().toString(fold->recordsKept())),
                 qPrintable(QLocale().toString(fold->recordsRead())),
                 qPrintable(QLocale().toString(fold->recordsInCells())));
    return 0;
}

} // namespace Veltrane
