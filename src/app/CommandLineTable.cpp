// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineTable.h"

#include "app/CommandLineSpan.h"
#include "app/ProcessSetup.h"
#include "base/TargetFile.h"
#include "log/file/FileLook.h"
#include "log/file/SaveTarget.h"
#include "log/index/LogTimeline.h"
#include "log/query/ChartTicks.h"
#include "log/query/ReadingFold.h"
#include "log/query/SummaryBuilder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <limits>

namespace Veltrane {

int runCommandLineTable(int &argc, char *argv[], const TableRequest &request)
{
    const auto complain = [&request](const QString &what) {
        return complainAboutLog(request.logPath, what);
    };
    if (const Result<> allowed =
            SaveTarget::check(request.target, request.logPath, lookAtPath(request.logPath));
        !allowed) {
        return complain(allowed.error());
    }
    ignoreFileSizeLimitSignal();
    // The summary's workers hand their blocks over on a timer of this thread.
    QCoreApplication application(argc, argv);
    FoldPlan plan;
    plan.x = request.x;
    plan.y = request.y;
    plan.z = request.z;
    plan.condition = request.where;
    // Edges not given come from the range of the readings over the whole log.
    if (!request.xEdges || !request.yEdges) {
        DriveSummary summary;
        SummaryBuilder builder(summary);
        QString failure;
        QObject::connect(&builder, &SummaryBuilder::failed,
                         [&failure](const QString &reason) { failure = reason; });
        builder.rebuild([&request](qint64 first) {
            return std::optional<ScanStart>(ScanStart{request.logPath, first,
                                                      std::numeric_limits<qint64>::max(),
                                                      std::nullopt, EveryReading});
        });
        builder.finish();
        if (!failure.isEmpty()) {
            return complain(failure);
        }
        for (const auto &[given, reading, into] :
             {std::tuple(&request.xEdges, plan.x, &plan.xEdges),
              std::tuple(&request.yEdges, plan.y, &plan.yEdges)}) {
            if (!*given) {
                Result<CellEdges> found = CellEdges::around(summary, reading);
                if (!found) {
                    return complain(found.error());
                }
                *into = *found;
            }
        }
    }
    if (request.xEdges) {
        plan.xEdges = *request.xEdges;
    }
    if (request.yEdges) {
        plan.yEdges = *request.yEdges;
    }
    qint64 first = 1;
    qint64 end = std::numeric_limits<qint64>::max();
    if (request.span.given()) {
        LogTimeline timeline;
        if (const Result<> read = timeline.update(request.logPath); !read) {
            return complain(read.error());
        }
        const Result<RecordSpan> records = recordSpanOf(request.span, timeline);
        if (!records) {
            return complain(records.error());
        }
        first = records->first;
        end =
            records->last == std::numeric_limits<qint64>::max() ? records->last : records->last + 1;
    }
    const Result<ReadingFold> fold =
        foldRecords(ScanStart{request.logPath, first, end, std::nullopt, EveryReading}, plan,
                    [](int) { return true; });
    if (!fold) {
        return complain(fold.error());
    }
    const QChar separator =
        QFileInfo(request.target).suffix().toLower() == QLatin1String("tsv") ? u'\t' : u',';
    const QString text = foldTableText(*fold, CellValue::Mean, separator) + QLatin1Char('\n') +
                         foldTableText(*fold, CellValue::Records, separator);
    Result<std::unique_ptr<TargetFile>> target =
        TargetFile::open(request.target, TargetNaming::ByUser);
    if (!target) {
        return complain(target.error());
    }
    if (!(*target)->write(text.toUtf8())) {
        return complain((*target)->errorString());
    }
    if (const Result<> committed = (*target)->commit(); !committed) {
        return complain(committed.error());
    }
    std::fprintf(stderr, "%s: %s of %s records kept, %s in the table's cells\n", ProgramName,
                 qPrintable(QLocale().toString(fold->recordsKept())),
                 qPrintable(QLocale().toString(fold->recordsRead())),
                 qPrintable(QLocale().toString(fold->recordsInCells())));
    return 0;
}

} // namespace Veltrane
