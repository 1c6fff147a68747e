// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Long work on a thread of its own: its result reaches the thread that started it through the
// event loop, a cancel reaches the work through its progress, and a task destroyed while it
// runs stops and waits for its work. Run under ThreadSanitizer as well.
#include "base/BackgroundTask.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>

using Veltrane::BackgroundTask;
using Veltrane::Failure;
using Veltrane::FailureKind;
using Veltrane::Progress;
using Veltrane::Result;

namespace {

// What the work itself saw: whether it started, whether it is still running, and the step at
// which it heard the cancel (0 while it has not).
struct WorkTrace {
    std::atomic<bool> started{false};
    std::atomic<bool> running{false};
    std::atomic<int> stoppedAt{0};
};

// Work that reports its progress until told to stop, or until it has reported steps times.
BackgroundTask::Work countingWork(int steps, WorkTrace *trace = nullptr)
{
    return [steps, trace](const Progress &progress) -> Result<qint64> {
        if (trace != nullptr) {
            trace->running.store(true);
            trace->started.store(true);
        }
        for (int step = 1; step <= steps; ++step) {
            if (!progress(step * 100 / steps)) {
                if (trace != nullptr) {
                    trace->stoppedAt.store(step);
                    trace->running.store(false);
                }
                return Failure{QStringLiteral("cancelled"), FailureKind::Cancelled};
            }
            std::this_thread::yield();
        }
        if (trace != nullptr) {
            trace->running.store(false);
        }
        return qint64(steps);
    };
}

} // namespace

class TestBackgroundTask final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The work runs off this thread; its result and the end arrive here, once, with the share
    // done at 100.
    void deliversItsResultThroughTheEventLoop()
    {
        BackgroundTask task;
        QSignalSpy finished(&task, &BackgroundTask::finished);
        task.start(countingWork(1000));
        QVERIFY(finished.wait());
        QCOMPARE(finished.size(), 1);
        QVERIFY(task.result().has_value());
        QCOMPARE(**task.result(), qint64(1000));
        QCOMPARE(task.percent(), 100);
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
    }

    // A cancel reaches the work at its next report; waiting for the result gives it at once,
    // and no signal follows.
    void cancelReachesTheWork_data()
    {
        QTest::addColumn<bool>("waited");
        QTest::newRow("heard through the signal") << false;
        QTest::newRow("waited for") << true;
    }

    void cancelReachesTheWork()
    {
        QFETCH(bool, waited);
        BackgroundTask task;
        QSignalSpy finished(&task, &BackgroundTask::finished);
        WorkTrace trace;
        constexpr int Steps = std::numeric_limits<int>::max() / 100;
        task.start(countingWork(Steps, &trace));
        QTRY_VERIFY(trace.started.load());
        task.cancel();
        if (waited) {
            QCOMPARE(task.waitForResult().failureKind(), FailureKind::Cancelled);
            QCoreApplication::processEvents();
            QCOMPARE(finished.size(), 0);
        } else {
            QVERIFY(finished.wait());
            QCOMPARE(task.result()->failureKind(), FailureKind::Cancelled);
        }
        QVERIFY(task.cancelled());
        // The work itself heard the cancel and stopped long before its end: a task that only
        // said "cancelled" while the work ran on would fail here.
        QVERIFY(!trace.running.load());
        QVERIFY(trace.stoppedAt.load() > 0);
        QVERIFY(trace.stoppedAt.load() < Steps);
    }

    // A new start supersedes the work running: that work hears it and stops, and only the new
    // one's result arrives, once.
    void aNewStartSupersedesTheWorkRunning()
    {
        BackgroundTask task;
        QSignalSpy finished(&task, &BackgroundTask::finished);
        WorkTrace first;
        task.start(countingWork(std::numeric_limits<int>::max() / 100, &first));
        QTRY_VERIFY(first.started.load());
        task.start(countingWork(10));
        QVERIFY(finished.wait());
        QCOMPARE(**task.result(), qint64(10));
        QTRY_VERIFY(!first.running.load());
        QVERIFY(first.stoppedAt.load() > 0);
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
    }

    // The window may close while an export runs: the task stops the work and waits for it.
    void destroyedWhileRunningStopsTheWork()
    {
        WorkTrace trace;
        auto task = std::make_unique<BackgroundTask>();
        task->start(countingWork(std::numeric_limits<int>::max() / 100, &trace));
        QTRY_VERIFY(trace.started.load());
        task.reset();
        QVERIFY(!trace.running.load()); // stopped, and waited for
        QVERIFY(trace.stoppedAt.load() > 0);
        QCoreApplication::processEvents(); // nothing of it is left to hear
    }
};

QTEST_GUILESS_MAIN(TestBackgroundTask)
#include "tst_backgroundtask.moc"
