// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The arithmetic of a capture, apart from any window or display.
namespace Veltrane::CaptureGeometry {

inline constexpr int TwipsPerInch = 1440;

// Rounds to the nearest whole number, a value exactly halfway going to the even neighbour.
qint64 roundHalfToEven(double value);

// Twips to pixels at the given dots per inch, rounded half to even.
qint64 pixelsFromTwips(qint64 twips, double dotsPerInch);

// Pixels to twips at the given dots per inch: 15 twips a pixel at 96 dots per inch.
qint64 twipsFromPixels(qint64 pixels, double dotsPerInch);

} // namespace Veltrane::CaptureGeometry
