// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BlockWorker.h"
#include "base/Progress.h"
#include "base/Result.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace Veltrane {

// Runs a piece of long work (an export, an import, a read of a span) on a thread of its own, so
// that the thread that started it goes on answering its events. The work opens what it reads and
// writes itself, on its thread; it shares with the starter only its progress, the cancel flag
// and, once it ended, its result, which reaches the starter's thread as the one block of a
// BlockWorker. A new start supersedes the work running, whose result then never arrives.
// Destroying the task cancels the work and waits for it.
class BackgroundTask final : public QObject {
    Q_OBJECT
public:
    // The work: reports its progress, which also tells it when it is cancelled; gives what it
    // counted (records written), or why it failed.
    using Work = std::function<Result<qint64>(const Progress &progress)>;

    explicit BackgroundTask(QObject *parent = nullptr);
    ~BackgroundTask() override;
    Q_DISABLE_COPY_MOVE(BackgroundTask)

    // Starts work, superseding the work running: that one is told to stop, without a wait, and
    // only the new one's result arrives.
    void start(Work work);
    // Asks the work to stop at its next report of progress; its result (cancelled, or what it
    // finished meanwhile) still arrives.
    void cancel();
    bool cancelled() const { return m_run && m_run->cancelled.load(std::memory_order_relaxed); }
    // The work has ended; its result is taken in by the next turn of the event loop, or by
    // waitForResult().
    bool ended() const { return m_run && m_worker.lanesEnded(); }
    // The share done so far, 0 to 100.
    int percent() const { return m_run ? m_run->percent.load(std::memory_order_relaxed) : 0; }
    // The work's result, once finished() was emitted.
    const std::optional<Result<qint64>> &result() const { return m_result; }
    // Waits for the work to end and gives its result: for the command line, which has no
    // window to keep answering.
    const Result<qint64> &waitForResult();

Q_SIGNALS:
    // The work ended, done, failed or cancelled; result() says which.
    void finished();

private:
    // Takes the result in, once it is there; true when this call took it.
    bool takeResult();

    // What one work shares with the starter; a work superseded keeps its own until it returns.
    struct Run {
        std::atomic<bool> cancelled{false};
        std::atomic<int> percent{0};
    };
    std::shared_ptr<Run> m_run;
    std::optional<Result<qint64>> m_result;
    // Last, so that it stops the work before what the work reports into goes.
    BlockWorker<Result<qint64>> m_worker{[this] {
        // One who waited for the result has it already and hears no signal.
        if (takeResult()) {
            Q_EMIT finished();
        }
    }};
};

} // namespace Veltrane
