// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"

namespace Veltrane {

// Carries out --chart without a window, on Qt's offscreen platform: sums up the log, draws the
// readings over the span --from and --to name as the Drive window draws them, and writes the
// picture. Gives the program's exit status: 0 when written, 1 when not.
int runCommandLineChart(int &argc, char *argv[], const ChartRequest &request);

} // namespace Veltrane
