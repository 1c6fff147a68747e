// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/player/LogPlayer.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedChooser.h"

// A player with its messages recorded and its Open dialog scripted.
struct PlayerRig {
    RecordingMessages messages;
    ScriptedChooser chooser;
    Veltrane::LogPlayer player{messages};

    PlayerRig() { player.setLogFileChooser(&chooser); }

    // Load File with path chosen in the dialog.
    void choose(const QString &path)
    {
        chooser.confirm(path);
        player.loadFile();
    }
};
