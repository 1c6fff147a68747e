// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/FileLogWatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

namespace Veltrane {

class LogWatch;

// Following a log that is still being written: whether the player follows, whether it waits at
// the end for the next whole record and how, and the watch that says when the log may have been
// written. It reads nothing itself: the player steps when told the log was written.
class LogFollower final : public QObject {
    Q_OBJECT
public:
    // How the player waits at the end: Play shows each new record at its pace, Fast Forward and
    // End the newest at once.
    enum class Waiting { No, Play, Newest };

    explicit LogFollower(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(LogFollower)

    // The follower has a watch of its own until another is given (null: its own again).
    void setLogWatch(LogWatch *watch);

    bool following() const { return m_following; }
    // Turning following off leaves the end.
    void setFollowing(bool on);

    Waiting waiting() const { return m_waiting; }
    // Starts watching path, when not waiting yet, and waits as how says.
    void waitAtEnd(Waiting how, const QString &path);
    void leaveEnd();
    // A record that was waited for arrived now; forgotten: none has since End was pressed.
    void noteArrival() { m_lastArrival.start(); }
    void forgetArrival() { m_lastArrival.invalidate(); }

    // How play goes, with following said after it: "Play ×1; following the log".
    QString describe(const QString &play) const;

Q_SIGNALS:
    // The log may have been written while the player waits at its end.
    void written();

private:
    FileLogWatch m_ownWatch;
    LogWatch *m_watch = &m_ownWatch;
    bool m_following = false;
    Waiting m_waiting = Waiting::No;
    // When the last record that was waited for arrived.
    QElapsedTimer m_lastArrival;
};

} // namespace Veltrane
