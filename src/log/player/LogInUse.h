// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/FileLook.h"
#include "log/index/LogIndexing.h"
#include "log/player/TextChannels.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace Veltrane {

class ProgressWait;

// The log the player reads, as one owner holds it: the channels it is open on, its background
// indexing, the waits that hold playback while a command waits for a worker, and where a failure
// found beside the player is reported. The player steps through it; ShownLog reads through it.
// Which log and which channel stay the player's names (LogPath, LogFileNum): this reads them as
// they stand at each call, so it never lags a command.
class LogInUse final {
public:
    LogInUse(const QString &logPath, const int &logFileNum)
        : m_logPath(logPath), m_logFileNum(logFileNum)
    {
    }
    Q_DISABLE_COPY_MOVE(LogInUse)

    const QString &path() const { return m_logPath; }
    int channel() const { return m_logFileNum; }
    TextChannels &channels() { return m_channels; }
    const TextChannels &channels() const { return m_channels; }
    LogIndexing &indexing() { return m_indexing; }
    const LogIndexing &indexing() const { return m_indexing; }
    // Open on its channel: false before a log is opened and after a failure closed it.
    bool isOpen() const { return m_channels.isOpen(m_logFileNum); }
    // The file the channel reads, as it is now.
    FileLook look() const { return m_channels.look(m_logFileNum); }

    // A command that waits for a worker shows it through wait after quietMs; without one it
    // does not wait, and the caller reads on itself.
    void setProgressWait(ProgressWait *wait, int quietMs)
    {
        m_progressWait = wait;
        m_quietWaitMs = quietMs;
    }
    // What must not act while a command waits (playback's timers, a followed log's writes): its
    // signals are held through each wait.
    void holdWhileWaiting(QObject &source) { m_held.push_back(&source); }
    // Waits through the progress dialog, which shows what, polling poll (nullopt when done, else
    // a percentage); false when the user cancelled. Without a dialog it returns true at once.
    bool waitWithProgress(const QString &what, const std::function<std::optional<int>()> &poll);
    // Waits until the index reaches line, or reading on to it is quicker; false when cancelled.
    bool waitForIndex(qint64 line);
    // Waits for the background count to end; false when cancelled.
    bool waitForCounting();

    // Who tells the user that the log cannot be read or opened (the player, which stops
    // playback and closes the log as a step that found it would).
    using FailureReport = std::function<void(const QString &reason, bool notOpened)>;
    void setFailureReport(FailureReport report) { m_failureReport = std::move(report); }
    void reportUnreadable(const QString &reason, bool notOpened);

private:
    bool waitForWorker(const std::function<bool()> &done);

    const QString &m_logPath;
    const int &m_logFileNum;
    TextChannels m_channels;
    LogIndexing m_indexing;
    ProgressWait *m_progressWait = nullptr;
    int m_quietWaitMs = 200;
    std::vector<QObject *> m_held;
    FailureReport m_failureReport;
};

} // namespace Veltrane
