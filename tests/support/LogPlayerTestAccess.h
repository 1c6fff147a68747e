// SPDX-License-Identifier: MIT
#pragma once

#include "log/LogPlayer.h"

namespace Veltrane {

// The one way past the player's read-only timers: a test that must start from a state no command
// sequence reaches, such as a timer running before any log was chosen.
struct LogPlayerTestAccess {
    static QTimer &playLogTimer(LogPlayer &player) { return player.m_PlayLogTimer; }
};

} // namespace Veltrane
