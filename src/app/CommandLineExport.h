// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"

namespace Veltrane {

// Carries out --export-csv or --export-log without a window: reads where --from and --to name
// in the log, writes the span, and says what went wrong on standard error, with a progress line
// there when it is a terminal. Gives the program's exit status: 0 when written, 1 when not.
int runCommandLineExport(const ExportRequest &request);

} // namespace Veltrane
