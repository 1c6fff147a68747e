// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QtGlobal>

// The window is designed in twips, 1440 to the inch. Its layout and its capture both turn them
// into pixels here, so that the two always agree.
namespace Veltrane::Twips {

inline constexpr int PerInch = 1440;
// The window's logical pixels are taken as 96 per inch, so 15 twips make a pixel.
inline constexpr double LogicalDotsPerInch = 96.0;

// Rounds to the nearest whole number, a value exactly halfway going to the even neighbour.
qint64 roundHalfToEven(double value);

// Twips to pixels at the given dots per inch, rounded half to even.
qint64 toPixels(qint64 twips, double dotsPerInch = LogicalDotsPerInch);

// Pixels to twips at the given dots per inch, rounded half to even.
qint64 fromPixels(qint64 pixels, double dotsPerInch = LogicalDotsPerInch);

} // namespace Veltrane::Twips
