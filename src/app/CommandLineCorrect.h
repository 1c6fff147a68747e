// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"

namespace Veltrane {

// Writes what to change in the fuel table of request from its log, and says how many records
// and cells it took; the exit status.
int runCommandLineCorrect(const CorrectRequest &request);

} // namespace Veltrane
