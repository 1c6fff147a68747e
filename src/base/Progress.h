// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <functional>

namespace Veltrane {

// Called now and then by long work with the share done so far, in percent; false cancels. Work
// that may run on a worker thread calls it there, so it only reads and sets what is safe across
// threads.
using Progress = std::function<bool(int percent)>;

} // namespace Veltrane
