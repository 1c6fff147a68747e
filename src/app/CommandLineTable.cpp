// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineTable.h"

#include "app/ProcessSetup.h"
#include "base/TargetFile.h"
#include "log/file/FileLook.h"
#include "log/file/SaveTarget.h"
#include "log/index/GoToTarget.h"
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

int runCommandLineTable(int &argc, char *argv[], const CommandLineRequest &request)
{
    const auto complain = [&request](const QString &what) {
        std::fprintf(stderr, "%s: %s: %s\n", ProgramName, qPrintable(request.logPath),
                     qPrintable(what));
        return 1;
    };
    if (const Result<> allowed =
            SaveTarget::check(request.tableTarget, request.logPath, lookAtPath(request.logPath));
        !allowed) {
        return complain(allowed.error());
    }
    ignoreFileSizeLimitSignal();
    // The summary's workers hand their blocks over on a timer of this thread.
    QCoreApplication application(argc, argv);
    FoldPlan plan;
    plan.x = request.tableX;
    plan.y = request.tableY;
    plan.z = request.tableZ;
    if (!request.tableWhere.isEmpty()) {
        plan.condition = *FindCondition::parse(request.tableWhere);
    }
    // Edges not given come from the range of the readings over the whole log.
    if (request.tableXEdges.isEmpty() || request.tableYEdges.isEmpty()) {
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
             {std::tuple(&request.tableXEdges, plan.x, &plan.xEdges),
              std::tuple(&request.tableYEdges, plan.y, &plan.yEdges)}) {
            if (given->isEmpty()) {
                Result<CellEdges> found = CellEdges::around(summary, reading);
                if (!found) {
                    return complain(found.error());
                }
                *into = *found;
            }
        }
    }
    if (!request.tableXEdges.isEmpty()) {
        plan.xEdges = *cellEdgesOf(request.tableXEdges);
    }
    if (!request.tableYEdges.isEmpty()) {
        plan.yEdges = *cellEdgesOf(request.tableYEdges);
    }
    qint64 first = 1;
    qint64 end = std::numeric_limits<qint64>::max();
    if (!request.exportFrom.isEmpty() || !request.exportTo.isEmpty()) {
        LogTimeline timeline;
        if (const Result<> read = timeline.update(request.logPath); !read) {
            return complain(read.error());
        }
        for (const auto &[place, isFrom] :
             {std::pair(&request.exportFrom, true), std::pair(&request.exportTo, false)}) {
            if (place->isEmpty()) {
                continue;
            }
            const Result<GoToPlace> found = GoToTarget::find(*place, timeline);
            if (!found) {
                return complain(QStringLiteral("no place \"%1\": %2").arg(*place, found.error()));
            }
            if (!found->note.isEmpty()) {
                std::fprintf(stderr, "%s: %s\n", ProgramName, qPrintable(found->note));
            }
            (isFrom ? first : end) = isFrom ? found->record : found->record + 1;
        }
        if (end <= first) {
            return complain(QStringLiteral("--to names a record before --from's"));
        }
    }
    const Result<ReadingFold> fold =
        foldRecords(ScanStart{request.logPath, first, end, std::nullopt, EveryReading}, plan,
                    [](int) { return true; });
    if (!fold) {
        return complain(fold.error());
    }
    const QChar separator =
        QFileInfo(request.tableTarget).suffix().toLower() == QLatin1String("tsv") ? u'\t' : u',';
    const QString text = foldTableText(*fold, CellValue::Mean, separator) + QLatin1Char('\n') +
                         foldTableText(*fold, CellValue::Records, separator);
    Result<std::unique_ptr<TargetFile>> target =
        TargetFile::open(request.tableTarget, TargetNaming::ByUser);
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
