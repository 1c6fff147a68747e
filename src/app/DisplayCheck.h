// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"

namespace Veltrane {

// Qt aborts when it finds no display to open a window on; this fails first, telling the user how
// to get one, unless a display (or a platform of the user's choosing) is there.
Result<> findDisplay();

} // namespace Veltrane
