// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/index/LogIndexing.h"

#include "log/file/LogRecord.h"

#include <algorithm>
#include <limits>

namespace Veltrane {

LogIndexing::LogIndexing(QObject *parent) : QObject(parent)
{
    connect(&m_indexer, &BackgroundIndexer::finished, this, &LogIndexing::logCounted);
    connect(&m_indexer, &BackgroundIndexer::failed, this, &LogIndexing::failed);
}

void LogIndexing::setEnabled(bool enabled)
{
    m_indexer.stop();
    m_enabled = enabled;
    if (!enabled) {
        m_index.clear();
    }
}

void LogIndexing::start(const QString &path)
{
    if (m_enabled) {
        m_indexer.start(path);
    }
}

void LogIndexing::clear()
{
    m_indexer.stop();
    m_index.clear();
}

const LogTimeline *LogIndexing::timeline(const QString &path, QString *error)
{
    // What the worker has not read yet is waited for; what it could not read is read here.
    m_indexer.finish();
    const Result<> read = m_timeline.update(path);
    if (!read) {
        if (error != nullptr) {
            *error = read.error();
        }
        return nullptr;
    }
    return &m_timeline;
}

const LogTimeline *LogIndexing::timelineSoFar(const QString &path, QString *error)
{
    m_indexer.drain();
    return m_indexer.running() ? &m_timeline : timeline(path, error);
}

bool LogIndexing::lineCovered(qint64 line)
{
    // Near what is indexed, reading on is quicker than waiting for the worker.
    constexpr qint64 ReadItselfLines = 4096 * LogRecord::LineCount;
    m_indexer.drain();
    return !m_indexer.running() || line < m_index.nextWantedLine() + ReadItselfLines;
}

bool LogIndexing::workerHelps(const QString &path) const
{
    const FileLook now = lookAtPath(path);
    return now.found() && m_index.takesEntriesOf(now.identity);
}

bool LogIndexing::counted()
{
    m_indexer.drain();
    if (m_indexer.running()) {
        return false;
    }
    m_indexer.finish();
    return true;
}

int LogIndexing::percentIndexed(qint64 size) const
{
    const auto last = m_index.entryAtOrBefore(std::numeric_limits<qint64>::max());
    return int(
        std::clamp<qint64>((last ? last->offset : 0) * 100 / std::max<qint64>(1, size), 0, 99));
}

} // namespace Veltrane
