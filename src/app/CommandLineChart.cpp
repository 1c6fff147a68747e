// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineChart.h"

#include "app/CommandLineSpan.h"
#include "app/ProcessSetup.h"
#include "base/TargetFile.h"
#include "log/channels/LogChannels.h"
#include "log/file/FileLook.h"
#include "log/file/LogVersion.h"
#include "log/file/RecordDateLines.h"
#include "log/file/SaveTarget.h"
#include "log/index/LogTimeline.h"
#include "log/query/FormulaChannels.h"
#include "log/query/MarkBook.h"
#include "log/query/SummaryBuilder.h"
#include "ui/drive/ChartFile.h"
#include "ui/drive/DriveWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <future>
#include <limits>

namespace Veltrane {

namespace {

// The times of the log, read on a thread of their own while the summary is built.
struct Times {
    LogTimeline timeline;
    Result<> read;
};

// The reference a chart draws under the drive: its summary, times, channels and marks.
struct ReferenceRead {
    DriveSummary summary;
    LogTimeline timeline;
    ChannelSummaries logger;
    std::vector<qint64> marks;
    std::optional<SpanReadings> fine;
    std::vector<QString> givenUnits;
};

// The marks kept for the log at path, in record order, checked against it as it is.
std::vector<qint64> marksOf(const QString &path)
{
    MarkBook book;
    book.load(path, [path](const std::vector<qint64> &records) {
        return recordDateLines(path, records);
    });
    std::vector<qint64> records;
    for (const Mark &mark : book.marks()) {
        records.push_back(mark.record);
    }
    return records;
}

Result<std::unique_ptr<ReferenceRead>> readReference(const QString &path, quint32 wanted)
{
    auto read = std::make_unique<ReferenceRead>();
    if (const Result<> times = read->timeline.update(path); !times) {
        return times.failure();
    }
    SummaryBuilder builder(read->summary);
    QString failure;
    QObject::connect(&builder, &SummaryBuilder::failed,
                     [&failure](const QString &reason) { failure = reason; });
    builder.rebuild([&path, wanted](qint64 first) {
        return std::optional<ScanStart>(
            ScanStart{path, first, std::numeric_limits<qint64>::max(), std::nullopt, wanted});
    });
    builder.finish();
    if (!failure.isEmpty()) {
        return Failure{failure};
    }
    const LogChannels channels = LogChannels::of(path);
    read->logger.setChannels(channels);
    for (int reading = 0; reading < LogRecord::ReadingCount; ++reading) {
        read->givenUnits.push_back(channels.givenUnit(reading));
    }
    read->marks = marksOf(path);
    return read;
}

} // namespace

Result<ChartPicture> chartOf(const ChartRequest &request, const std::function<void()> &betweenReads)
{
    const Result<LogVersion> version = LogVersion::take(request.logPath);
    if (!version) {
        return version.failure();
    }
    // Built in one go: an assignment after the copy leads GCC 12 to a false warning of a
    // free of no heap.
    const std::vector<int> readings =
        request.readings.isEmpty()
            ? DriveWindow::defaultReadings()
            : std::vector<int>(request.readings.begin(), request.readings.end());
    quint32 wanted = 0;
    for (const int reading : readings) {
        if (!LogChannels::isLogger(reading)) {
            wanted |= 1u << reading;
        }
    }
    std::future<std::unique_ptr<Times>> times = std::async(std::launch::async, [&request] {
        auto read = std::make_unique<Times>();
        read->read = read->timeline.update(request.logPath);
        return read;
    });
    DriveSummary summary;
    SummaryBuilder builder(summary);
    QString failure;
    QObject::connect(&builder, &SummaryBuilder::failed,
                     [&failure](const QString &reason) { failure = reason; });
    builder.rebuild([&request, wanted](qint64 first) {
        return std::optional<ScanStart>(ScanStart{
            request.logPath, first, std::numeric_limits<qint64>::max(), std::nullopt, wanted});
    });
    builder.finish();
    const std::unique_ptr<Times> read = times.get();
    if (!read->read) {
        return read->read.failure();
    }
    if (!failure.isEmpty()) {
        return Failure{failure};
    }
    if (summary.recordCount() == 0) {
        return Failure{QStringLiteral("it holds no whole record to draw"), FailureKind::Malformed};
    }
    const Result<RecordSpan> records =
        recordSpanOf(request.span, read->timeline, summary.recordCount());
    if (!records) {
        return records.failure();
    }
    const qint64 first = records->first;
    const qint64 last = records->last;
    const QSize size(request.width, request.height);
    // A reading an import wrote as given, in another unit than its gauge's, is titled in it.
    const LogChannels channels =
        withFormulas(LogChannels::of(request.logPath), request.logPath, request.formulas).channels;
    std::vector<QString> givenUnits;
    for (int reading = 0; reading < LogRecord::ReadingCount; ++reading) {
        givenUnits.push_back(channels.givenUnit(reading));
    }
    const ChartChoice choice{readings, TimeAxis::IntoDrive, std::move(givenUnits)};
    ChannelSummaries logger;
    logger.setChannels(channels);
    // The span as wide as the fewest records a strip shows, as the window shows it.
    const ChartSpan span{double(first), double(std::max(last + 1, first + 8))};
    std::unique_ptr<ReferenceRead> reference;
    ReferenceSources referenceSources;
    ChartSources sources{&summary, nullptr, &read->timeline, &logger};
    if (!request.reference.isEmpty()) {
        Result<std::unique_ptr<ReferenceRead>> there = readReference(request.reference, wanted);
        if (!there) {
            return Failure{
                QStringLiteral("the reference %1: %2").arg(request.reference, there.error())};
        }
        reference = std::move(*there);
        DriveAlignment alignment;
        if (read->timeline.form() && reference->timeline.form()) {
            const Result<DriveAlignment> resolved = request.alignment.resolve(
                read->timeline, marksOf(request.logPath), reference->timeline, reference->marks);
            if (!resolved) {
                return Failure{QStringLiteral("--align: %1").arg(resolved.error())};
            }
            alignment = *resolved;
        }
        referenceSources = {&reference->summary,
                            nullptr,
                            reference->timeline.form() ? &reference->timeline : nullptr,
                            &reference->logger,
                            reference->givenUnits,
                            alignment};
        sources.reference = &referenceSources;
    }
    if (betweenReads) {
        betweenReads();
    }
    ChartPicture picture = chartPicture(sources, choice, span, size, {});
    if (picture.wantsFinerRead) {
        // Closer than the summary goes: the span's own records, read here, and the reference's
        // that stand against them.
        Result<SpanReadings> fine =
            readSpan(ScanStart{request.logPath, first, last + 1, std::nullopt, wanted},
                     [](int) { return true; });
        if (!fine) {
            return fine.failure();
        }
        sources.fine = &*fine;
        if (reference) {
            const std::optional<qint64> from = referenceRecordOf(sources, first);
            const std::optional<qint64> to = referenceRecordOf(sources, last);
            if (from || to) {
                Result<SpanReadings> there =
                    readSpan(ScanStart{request.reference, std::max<qint64>(1, from.value_or(1) - 1),
                                       to.value_or(reference->summary.recordCount()) + 2,
                                       std::nullopt, wanted},
                             [](int) { return true; });
                if (!there) {
                    return there.failure();
                }
                reference->fine = std::move(*there);
                referenceSources.fine = &*reference->fine;
            }
        }
        picture = chartPicture(sources, choice, span, size, {});
    }
    // The times, the summary and the span's records all come from one version of the log.
    if (const Result<> same = version->confirm(); !same) {
        return same.failure();
    }
    return picture;
}

int runCommandLineChart(int &argc, char *argv[], const ChartRequest &request)
{
    const auto complain = [&request](const QString &what) {
        return complainAboutLog(request.logPath, what);
    };
    const auto complainAboutTarget = [&request](const QString &what) {
        return Veltrane::complainAboutTarget(request.logPath, request.target, what);
    };
    if (const Result<> allowed =
            SaveTarget::check(request.target, request.logPath, lookAtPath(request.logPath));
        !allowed) {
        return complain(allowed.error());
    }
    // The target is checked and opened before the log is read, so that one that cannot be
    // written is said at once rather than after the summary of a long log.
    const Result<ChartFormat> format = savedFormatOf(request.target);
    if (!format) {
        return complainAboutTarget(format.error());
    }
    ignoreFileSizeLimitSignal();
    Result<std::unique_ptr<TargetFile>> target =
        TargetFile::open(request.target, TargetNaming::ByUser);
    if (!target) {
        return complainAboutTarget(target.error());
    }
    // Qt takes the first thread that asks for its thread as the main one, and this is it.
    (void)QThread::currentThread();
    // Unless the user named a platform with -platform, which Qt prefers to this.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    }
    QGuiApplication application(argc, argv);
    const Result<ChartPicture> picture = chartOf(request);
    if (!picture) {
        (*target)->cancel();
        return complain(picture.error());
    }
    const QSize size(request.width, request.height);
    const Result<QByteArray> bytes = paintedBytes(
        [&](QPainter &painter) { paintChart(painter, size, *picture); }, size, *format);
    if (!bytes) {
        (*target)->cancel();
        return complainAboutTarget(bytes.error());
    }
    if (const Result<> written = (*target)->writeWhole(*bytes); !written) {
        return complainAboutTarget(written.error());
    }
    return 0;
}

} // namespace Veltrane
