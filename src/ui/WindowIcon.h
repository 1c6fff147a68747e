// SPDX-License-Identifier: MIT
#pragma once

class QIcon;

namespace Veltrane {

// The window's own icon, a small gauge cluster, in 16 and 32 pixel sizes of 16 colours.
QIcon applicationIcon();

} // namespace Veltrane
