// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"

namespace Veltrane {

// Carries out --table without a window: folds the records of the span --from and --to name,
// those --where keeps, onto the table of --x by --y, and writes each cell's mean of --z and its
// count of records as CSV (or TSV); edges not given are found from the readings. Says on
// standard error how many records went in, and what went wrong. Gives the program's exit
// status: 0 when written, 1 when not.
int runCommandLineTable(int &argc, char *argv[], const TableRequest &request);

} // namespace Veltrane
