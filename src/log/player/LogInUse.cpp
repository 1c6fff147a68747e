// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/player/LogInUse.h"

#include "base/ProgressWait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalBlocker>

namespace Veltrane {

bool LogInUse::waitWithProgress(const QString &what,
                                const std::function<std::optional<int>()> &poll)
{
    if (m_progressWait == nullptr) {
        return true;
    }
    // The window answers its events while a command waits; playback's ticks and a followed log's
    // writes are held meanwhile, so that no step runs inside the command that waits. Playback
    // goes on after it as it would have.
    std::vector<QSignalBlocker> holds;
    holds.reserve(m_held.size());
    for (QObject *const source : m_held) {
        holds.emplace_back(source);
    }
    constexpr int PollMs = 10;
    return m_progressWait->wait(what, PollMs, m_quietWaitMs, poll);
}

bool LogInUse::waitForIndex(qint64 line)
{
    const auto covered = [this, line] { return m_indexing.lineCovered(line); };
    if (m_progressWait == nullptr || covered()) {
        return true; // with nothing to show a wait in, the jump reads on itself
    }
    // A log written since the index last matched it, as one a logger is still writing, gets
    // nothing from the worker's entries: reading on at once is quicker than waiting.
    if (!m_indexing.workerHelps(m_logPath)) {
        return true;
    }
    return waitForWorker(covered);
}

bool LogInUse::waitForCounting()
{
    if (m_progressWait == nullptr) {
        m_indexing.finish(); // with nothing to show a wait in, waited for quietly
        return true;
    }
    if (m_indexing.counted()) {
        return true;
    }
    return waitForWorker([this] { return m_indexing.counted(); });
}

bool LogInUse::waitForWorker(const std::function<bool()> &done)
{
    const QFileInfo log(m_logPath);
    const qint64 size = log.size();
    return waitWithProgress(
        QCoreApplication::translate("Veltrane::LogPlayer", "Indexing %1").arg(log.fileName()),
        [&]() -> std::optional<int> {
            if (done()) {
                return std::nullopt;
            }
            return m_indexing.percentIndexed(size);
        });
}

void LogInUse::reportUnreadable(const QString &reason, bool notOpened)
{
    if (m_failureReport) {
        m_failureReport(reason, notOpened);
    }
}

} // namespace Veltrane
