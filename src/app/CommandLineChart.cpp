// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineChart.h"

#include "app/CommandLineSpan.h"
#include "app/ProcessSetup.h"
#include "log/file/FileLook.h"
#include "log/file/SaveTarget.h"
#include "log/index/LogTimeline.h"
#include "log/query/SummaryBuilder.h"
#include "ui/drive/ChartFile.h"
#include "ui/drive/DriveWindow.h"

#include <QGuiApplication>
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

} // namespace

int runCommandLineChart(int &argc, char *argv[], const ChartRequest &request)
{
    const auto complain = [&request](const QString &what) {
        return complainAboutLog(request.logPath, what);
    };
    if (const Result<> allowed =
            SaveTarget::check(request.target, request.logPath, lookAtPath(request.logPath));
        !allowed) {
        return complain(allowed.error());
    }
    std::vector<int> readings(request.readings.begin(), request.readings.end());
    if (readings.empty()) {
        readings = DriveWindow::defaultReadings();
    }
    quint32 wanted = 0;
    for (const int reading : readings) {
        wanted |= 1u << reading;
    }
    // Qt takes the first thread that asks for its thread as the main one, and this is it.
    (void)QThread::currentThread();
    std::future<std::unique_ptr<Times>> times = std::async(std::launch::async, [&request] {
        auto read = std::make_unique<Times>();
        read->read = read->timeline.update(request.logPath);
        return read;
    });
    // Unless the user named a platform with -platform, which Qt prefers to this.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    }
    ignoreFileSizeLimitSignal();
    QGuiApplication application(argc, argv);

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
        return complain(read->read.error());
    }
    if (!failure.isEmpty()) {
        return complain(failure);
    }
    if (summary.recordCount() == 0) {
        return complain(QStringLiteral("it holds no whole record to draw"));
    }
    const Result<RecordSpan> records =
        recordSpanOf(request.span, read->timeline, summary.recordCount());
    if (!records) {
        return complain(records.error());
    }
    const qint64 first = records->first;
    const qint64 last = records->last;
    const QSize size(request.width, request.height);
    const ChartChoice choice{readings, TimeAxis::IntoDrive};
    // The span as wide as the fewest records a strip shows, as the window shows it.
    const ChartSpan span{double(first), double(std::max(last + 1, first + 8))};
    ChartPicture picture =
        chartPicture({&summary, nullptr, &read->timeline}, choice, span, size, {});
    SpanReadings fine;
    if (picture.wantsFinerRead) {
        // Closer than the summary goes: the span's own records, read here.
        Result<SpanReadings> records =
            readSpan(ScanStart{request.logPath, first, last + 1, std::nullopt, wanted},
                     [](int) { return true; });
        if (!records) {
            return complain(records.error());
        }
        fine = std::move(*records);
        picture = chartPicture({&summary, &fine, &read->timeline}, choice, span, size, {});
    }
    if (const Result<> saved = saveChart(picture, size, request.target); !saved) {
        return complain(saved.failureKind() == FailureKind::NotWritten &&
                                !saved.error().contains(request.target)
                            ? QStringLiteral("%1: %2").arg(request.target, saved.error())
                            : saved.error());
    }
    return 0;
}

} // namespace Veltrane
