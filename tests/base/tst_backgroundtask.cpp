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

// Work that reports its progress until told to stop, or until it has reported steps times.
BackgroundTask::Work countingWork(int steps, std::atomic<bool> *started = nullptr)
{
    return [steps, started](const Progress &progress) -> Result<qint64> {
        if (started != nullptr) {
            started->store(true);
        }
        for (int step = 1; step <= steps; ++step) {
            if (!progress(step * 100 / steps)) {
                return Failure{QStringLiteral("cancelled"), FailureKind::Cancelled};
            }
            std::this_thread::yield();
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
        std::atomic<bool> started{false};
        task.start(countingWork(std::numeric_limits<int>::max() / 100, &started));
        QTRY_VERIFY(started.load());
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
    }

    // The window may close while an export runs: the task stops the work and waits for it.
    void destroyedWhileRunningStopsTheWork()
    {
        std::atomic<bool> started{false};
        auto task = std::make_unique<BackgroundTask>();
        task->start(countingWork(std::numeric_limits<int>::max() / 100, &started));
        QTRY_VERIFY(started.load());
        task.reset();
        QCoreApplication::processEvents(); // nothing of it is left to hear
    }
};

QTEST_GUILESS_MAIN(TestBackgroundTask)
#include "tst_backgroundtask.moc"
