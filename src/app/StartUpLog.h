// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "app/CommandLine.h"

namespace Veltrane {

class Form11;

// Opens the log given at start-up in the window, or brings it in when it is another logger's,
// and then goes where --goto and --find say and plays for --play: at once for a log, once the
// log brought in is open for another logger's (nothing of them when the import is cancelled).
void openStartUpLog(Form11 &window, const RunRequest &request);

} // namespace Veltrane
