// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"

namespace Veltrane {

// Carries out --snapshot or --snapshots on Qt's offscreen platform, so that no display is needed:
// the window is laid out as on a screen, shows the record asked for, and its picture is saved as
// the Snapshot button saves it. What goes wrong is said on standard error. Gives the program's
// exit status: 0 when every picture is written, 1 when not. argc and argv go to QApplication.
int runCommandLineSnapshot(int &argc, char *argv[], const SnapshotRequest &request);

} // namespace Veltrane
