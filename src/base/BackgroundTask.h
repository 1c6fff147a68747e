// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Veltrane {

// Runs one piece of long work (an export, an import) on a thread of its own, so that the thread
// that started it goes on answering its events. The work opens what it reads and writes itself,
// on its thread; it shares with the starter only its progress, the cancel flag and, once it
// ended, its result, which the starter's thread finds on a short timer. Destroying the task cancels
// the work and waits for it.
class BackgroundTask final : public QObject {
    Q_OBJECT
public:
    // The work: reports its progress, which also tells it when it is cancelled; gives what it
    // counted (records written), or why it failed.
    using Work = std::function<Result<qint64>(const Progress &progress)>;

    explicit BackgroundTask(QObject *parent = nullptr);
    ~BackgroundTask() override;
    Q_DISABLE_COPY_MOVE(BackgroundTask)

    // Starts work; a task runs one work in its life.
    void start(Work work);
    // Asks the work to stop at its next report of progress.
    void cancel();
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // The work has ended; its result is taken in by the next turn of the event loop, or by
    // waitForResult().
    bool ended() const { return m_ended.load(std::memory_order_acquire); }
    // The share done so far, 0 to 100.
    int percent() const { return m_percent.load(std::memory_order_relaxed); }
    // The work's result, once finished() was emitted.
    const std::optional<Result<qint64>> &result() const { return m_result; }
    // Waits for the work to end and gives its result: for the command line, which has no
    // window to keep answering.
    const Result<qint64> &waitForResult();

Q_SIGNALS:
    // The work ended, done, failed or cancelled; result() says which.
    void finished();

private:
    // Joins the worker and takes its result in, once.
    void takeResult();

    std::thread m_worker;
    // Looks for the end of the work: the worker calls nothing of Qt's across threads, whose
    // locks ThreadSanitizer cannot see.
    QTimer m_poll;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_percent{0};
    std::atomic<bool> m_ended{false};
    // Written by the worker once, before it posts that it is done; read after the join.
    std::optional<Result<qint64>> m_workerResult;
    std::optional<Result<qint64>> m_result;
};

} // namespace Veltrane
