// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/player/LogPlayer.h"

#include <QCoreApplication>

namespace Veltrane {

// The one way past the player's read-only timers: a test that must start from a state no command
// sequence reaches, such as a timer running before any log was chosen.
struct LogPlayerTestAccess {
    static QTimer &playLogTimer(LogPlayer &player) { return player.m_PlayLogTimer; }
    // Read-only, so that only the player's commands open or close its log.
    static const TextChannels &channels(const LogPlayer &player) { return player.m_log.channels(); }
    static const RecordIndex &recordIndex(const LogPlayer &player)
    {
        return player.m_log.indexing().recordIndex();
    }
    // A position no test can step to in its time: past 2^31 lines, where the channel stands.
    static void setLinePos(LogPlayer &player, qint64 linePos) { player.m_LinePos = linePos; }
    // Holds the background indexer of the next log opened before it reads anything, until
    // released: a wait for it then always waits, whoever would have won the race.
    static void holdNextIndexer(LogPlayer &player)
    {
        player.m_log.indexing().m_indexer.holdNextWorker();
    }
    static void releaseIndexer(LogPlayer &player)
    {
        player.m_log.indexing().m_indexer.releaseWorker();
    }
    // Waits for the checks a followed log's growth started on a worker, and lets the player hear
    // what they found.
    static void finishLogChecks(LogPlayer &player)
    {
        player.m_log.channels().finishPrefixCheck(player.m_LogFileNum);
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace Veltrane
