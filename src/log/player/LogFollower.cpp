// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/player/LogFollower.h"

#include "log/file/LogWatch.h"

namespace Veltrane {

// Holds whether the player follows the log and whether it waits at the log's end, passing the
// watch's changes on as written() only while it waits, and words the play status to match. It uses
// the watch it is given, or its own when given none. waitAtEnd() starts the watch and leaveEnd()
// stops it.
LogFollower::LogFollower(QObject *parent) : QObject(parent)
{
    // A null watch selects the follower's own and connects its change signal.
    setLogWatch(nullptr);
}

void LogFollower::setLogWatch(LogWatch *watch)
{
    // The old watch is stopped and disconnected before the switch, so only one watch can ever emit
    // written().
    leaveEnd();
    disconnect(m_watch, &LogWatch::changed, this, nullptr);
    m_watch = watch != nullptr ? watch : &m_ownWatch;
    // Only a wait at the end cares that the log was written.
    connect(m_watch, &LogWatch::changed, this, [this] {
        if (m_waiting != Waiting::No) {
            Q_EMIT written();
        }
    });
}

void LogFollower::setFollowing(bool on)
{
    m_following = on;
    if (!on) {
        leaveEnd();
    }
}

void LogFollower::waitAtEnd(Waiting how, const QString &path)
{
    // The path is watched only when a wait begins; changing how while already waiting keeps the
    // watch as it is.
    if (m_waiting == Waiting::No) {
        m_watch->watch(path);
    }
    m_waiting = how;
}

void LogFollower::leaveEnd()
{
    if (m_waiting != Waiting::No) {
        m_waiting = Waiting::No;
        m_watch->stop();
    }
}

QString LogFollower::describe(const QString &play) const
{
    if (!m_following) {
        return play;
    }
    if (m_waiting == Waiting::No) {
        return tr("%1; following the log").arg(play);
    }
    if (!m_lastArrival.isValid()) {
        return tr("%1; following: waiting for the logger").arg(play);
    }
    // Whole seconds, rounded down: 4,900 ms ago reads as 4 s.
    return tr("%1; following: the last record came %L2 s ago")
        .arg(play)
        .arg(m_lastArrival.elapsed() / 1000);
}

} // namespace Veltrane
