// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/player/LogPlayer.h"
#include "log/player/RecordFinder.h"
#include "log/query/FindCondition.h"

#include <QHash>
#include <QString>

// The player's commands under the short names test tables use: the buttons, the menu's Open Log
// File and the two timers' ticks. Null for a name that is none of them.
inline void (Veltrane::LogPlayer::*playerCommand(const QString &name))()
{
    using Veltrane::LogPlayer;
    static const QHash<QString, void (LogPlayer::*)()> commands = {
        {QStringLiteral("next"), &LogPlayer::readNext},
        {QStringLiteral("tick"), &LogPlayer::onPlayLogTimerTick},
        {QStringLiteral("prev"), &LogPlayer::readPrevious},
        {QStringLiteral("rtick"), &LogPlayer::onFastReverseTimerTick},
        {QStringLiteral("play"), &LogPlayer::play},
        {QStringLiteral("ff"), &LogPlayer::fastForward},
        {QStringLiteral("fr"), &LogPlayer::fastReverse},
        {QStringLiteral("pause"), &LogPlayer::pause},
        {QStringLiteral("reload"), &LogPlayer::reload},
        {QStringLiteral("load"), &LogPlayer::loadFile},
        {QStringLiteral("open"), &LogPlayer::openLogFile},
    };
    return commands.value(name);
}

// The condition the "find" commands search with: Speed above 12.5.
inline const Veltrane::FindCondition &testFindCondition()
{
    static const Veltrane::FindCondition condition =
        *Veltrane::FindCondition::parse(QStringLiteral("Speed > 12.5"));
    return condition;
}

// Runs a command by its short name, the jumps included: "end", "by N" (records forward, or back
// when negative), "to N" (a record by its number), and "find" and "find back" (Find next and
// previous with testFindCondition()).
inline void runPlayerCommand(Veltrane::LogPlayer &player, const QString &name)
{
    if (name == u"find" || name == u"find back") {
        Veltrane::RecordFinder(player).findNext(testFindCondition(), name == u"find");
    } else if (name == u"end") {
        player.jumpToLastRecord();
    } else if (name.startsWith(u"by ")) {
        player.jumpBy(name.mid(3).toLongLong());
    } else if (name.startsWith(u"to ")) {
        player.jumpTo(name.mid(3).toLongLong());
    } else {
        (player.*playerCommand(name))();
    }
}
