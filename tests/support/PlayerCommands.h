// SPDX-License-Identifier: MIT
#pragma once

#include "log/LogPlayer.h"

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
