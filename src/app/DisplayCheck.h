// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace Veltrane {

// Qt aborts when it finds no display to open a window on; this tells the user how to get one
// instead. Returns an empty text when a display (or a platform of the user's choosing) is there.
QString missingDisplayAdvice();

} // namespace Veltrane
