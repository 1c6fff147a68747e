// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/FileLogWatch.h"

namespace Veltrane {

FileLogWatch::FileLogWatch(QObject *parent) : LogWatch(parent)
{
    m_looks.setInterval(LookIntervalMs);
    connect(&m_looks, &QTimer::timeout, this, &FileLogWatch::look);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        // A file replaced by a rename drops out of the watch; the new one is watched instead.
        if (!m_watcher.files().contains(m_path)) {
            m_watcher.addPath(m_path);
        }
        m_last = lookAtPath(m_path);
        Q_EMIT changed();
    });
}

void FileLogWatch::watch(const QString &path)
{
    stop();
    m_path = path;
    m_last = lookAtPath(path);
    if (m_notified) {
        m_watcher.addPath(path);
    }
    m_looks.start();
}

void FileLogWatch::stop()
{
    if (const QStringList files = m_watcher.files(); !files.isEmpty()) {
        m_watcher.removePaths(files);
    }
    m_looks.stop();
    m_path.clear();
}

void FileLogWatch::look()
{
    const FileLook now = lookAtPath(m_path);
    if (now.error != m_last.error || !(now.identity == m_last.identity)) {
        m_last = now;
        Q_EMIT changed();
    }
}

} // namespace Veltrane
