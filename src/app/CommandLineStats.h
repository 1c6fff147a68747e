// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"

namespace Veltrane {

// Carries out --stats without a window: what each channel of the log (the user's own of
// --channel among them) did between --from and --to, the whole drive where they are not given,
// written to standard output as the two cursors' readout copies it. Gives the program's exit
// status: 0 when told, 1 when the log cannot be read.
int runCommandLineStats(const StatsRequest &request);

} // namespace Veltrane
