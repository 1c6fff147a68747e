// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QByteArray>
#include <QImage>

#include <array>

// The program's icon, a small gauge cluster: one drawing on a 16-unit grid, rendered as the
// hicolor theme's PNG sizes and as its scalable SVG. The window loads the same files.
namespace Veltrane::AppIcon {

// The sizes the top CMakeLists sets, which the window's resources and the install use too.
inline constexpr std::array PixelSizes = {VELTRANE_ICON_SIZES};

QImage render(int size);
QByteArray svg();

} // namespace Veltrane::AppIcon
