// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"

namespace Veltrane {

// Carries out --import without a window: brings the source in as a log of this player's own
// (beside it unless another name is given; a log already there under the default name is not
// written over) and says on standard error what was recognised, converted or went wrong. Gives
// the program's exit status: 0 when written, 1 when not.
int runCommandLineImport(const ImportRequest &request);

} // namespace Veltrane
