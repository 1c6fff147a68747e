// SPDX-License-Identifier: MIT
#pragma once

namespace Veltrane {

// Under a file-size limit (ulimit -f) the system kills a process whose write goes past it, with
// no message. Ignoring that signal makes the write fail instead, so a snapshot too large for the
// limit is reported like any other failed save.
void ignoreFileSizeLimitSignal();

} // namespace Veltrane
