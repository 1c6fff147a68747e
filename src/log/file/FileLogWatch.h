// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/FileLook.h"
#include "log/file/LogWatch.h"

#include <QFileSystemWatcher>
#include <QTimer>

namespace Veltrane {

// A log's changes as the system notifies them (inotify on Linux), and, since network shares and
// some FUSE file systems notify nothing, as a look at the file every 225 ms shows them. Nothing
// else runs while nothing is written.
class FileLogWatch final : public LogWatch {
    Q_OBJECT
public:
    static constexpr int LookIntervalMs = 225;

    explicit FileLogWatch(QObject *parent = nullptr);

    void watch(const QString &path) override;
    void stop() override;
    // Without the system's notification, only the looks every 225 ms tell of a write, as on a
    // file system that notifies nothing; for measuring that case.
    void setNotified(bool notified) { m_notified = notified; }

private:
    void look();

    QFileSystemWatcher m_watcher;
    QTimer m_looks;
    QString m_path;
    FileLook m_last;
    bool m_notified = true;
};

} // namespace Veltrane
