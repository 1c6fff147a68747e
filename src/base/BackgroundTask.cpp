// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "base/BackgroundTask.h"

#include <algorithm>

namespace Veltrane {

BackgroundTask::BackgroundTask(QObject *parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask()
{
    cancel();
    m_worker.stop();
}

void BackgroundTask::start(Work work)
{
    Q_ASSERT(!m_started);
    m_started = true;
    // The work touches nothing of this object but the atomics; its result is its one block.
    m_worker.start([this, work = std::move(work)](BlockWorker<Result<qint64>>::Lane &lane) {
        lane.hand(work([this, &lane](int percent) {
            m_percent.store(std::clamp(percent, 0, 100), std::memory_order_relaxed);
            return !m_cancelled.load(std::memory_order_relaxed) && !lane.cancelled();
        }));
    });
}

void BackgroundTask::cancel()
{
    m_cancelled.store(true, std::memory_order_relaxed);
}

const Result<qint64> &BackgroundTask::waitForResult()
{
    m_worker.waitForLanes();
    takeResult();
    return *m_result;
}

bool BackgroundTask::takeResult()
{
    if (m_result) {
        return false;
    }
    m_worker.take([this](std::size_t, Result<qint64> &result) {
        m_result = std::move(result);
        return false;
    });
    return m_result.has_value();
}

} // namespace Veltrane
