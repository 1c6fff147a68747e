// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "base/BackgroundTask.h"

#include <algorithm>

namespace Veltrane {

BackgroundTask::BackgroundTask(QObject *parent) : QObject(parent)
{
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (!ended()) {
            return;
        }
        m_poll.stop();
        const bool taken = m_result.has_value();
        takeResult();
        // One who waited for the result has it already and hears no signal.
        if (!taken) {
            Q_EMIT finished();
        }
    });
}

BackgroundTask::~BackgroundTask()
{
    cancel();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void BackgroundTask::start(Work work)
{
    Q_ASSERT(!m_worker.joinable() && !m_result);
    // The worker touches nothing of this object but the atomics and its own result slot.
    m_worker = std::thread([this, work = std::move(work)] {
        m_workerResult = work([this](int percent) {
            m_percent.store(std::clamp(percent, 0, 100), std::memory_order_relaxed);
            return !m_cancelled.load(std::memory_order_relaxed);
        });
        m_ended.store(true, std::memory_order_release);
    });
    m_poll.start();
}

void BackgroundTask::cancel()
{
    m_cancelled.store(true, std::memory_order_relaxed);
}

const Result<qint64> &BackgroundTask::waitForResult()
{
    takeResult();
    return *m_result;
}

void BackgroundTask::takeResult()
{
    if (m_result || !m_worker.joinable()) {
        return;
    }
    m_worker.join();
    m_poll.stop();
    m_result = std::move(m_workerResult);
}

} // namespace Veltrane
