// SPDX-License-Identifier: MIT
#pragma once

class QIcon;

namespace Veltrane {

// The window's icon, a small gauge cluster, from the same files as the installed theme icon.
QIcon applicationIcon();

} // namespace Veltrane
