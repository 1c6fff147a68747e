// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "base/BackgroundTask.h"

#include <QCoreApplication>

#include <algorithm>

namespace Veltrane {

BackgroundTask::BackgroundTask(QObject *parent) : QObject(parent) {}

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
    // The worker touches nothing of this object but the atomics and its own result slot; the
    // posted event passes the end to this object's thread under Qt's lock.
    m_worker = std::thread([this, work = std::move(work)] {
        m_workerResult = work([this](int percent) {
            m_percent.store(std::clamp(percent, 0, 100), std::memory_order_relaxed);
            return !m_cancelled.load(std::memory_order_relaxed);
        });
        m_ended.store(true, std::memory_order_release);
        QCoreApplication::postEvent(this, new QEvent(workDoneEvent()));
    });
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
    m_result = std::move(m_workerResult);
}

QEvent::Type BackgroundTask::workDoneEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool BackgroundTask::event(QEvent *event)
{
    if (event->type() == workDoneEvent()) {
        const bool taken = m_result.has_value();
        takeResult();
        // One who waited for the result has it already and hears no signal.
        if (!taken) {
            Q_EMIT finished();
        }
        return true;
    }
    return QObject::event(event);
}

} // namespace Veltrane
