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
    cancel();
    m_result.reset();
    m_run = std::make_shared<Run>();
    // The work touches nothing of this object but its run's atomics; its result is its one block.
    m_worker.start([run = m_run, work = std::move(work)](BlockWorker<Result<qint64>>::Lane &lane) {
        lane.hand(work([&run, &lane](int percent) {
            run->percent.store(std::clamp(percent, 0, 100), std::memory_order_relaxed);
            return !run->cancelled.load(std::memory_order_relaxed) && !lane.cancelled();
        }));
    });
}

void BackgroundTask::cancel()
{
    if (m_run) {
        m_run->cancelled.store(true, std::memory_order_relaxed);
    }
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
