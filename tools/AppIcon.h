// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <array>

// The program's icon, a small gauge cluster: one drawing on a 16-unit grid, rendered as the
// hicolor theme's PNG sizes and as its scalable SVG. The window loads the same files.
namespace Veltrane::AppIcon {

inline constexpr std::array PixelSizes = {16, 22, 24, 32, 48, 64, 128, 256};

QImage render(int size);
QByteArray svg();

} // namespace Veltrane::AppIcon
