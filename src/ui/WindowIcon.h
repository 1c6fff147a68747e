// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

class QIcon;

namespace Veltrane {

// The window's icon, a small gauge cluster, from the same files as the installed theme icon.
QIcon applicationIcon();

} // namespace Veltrane
