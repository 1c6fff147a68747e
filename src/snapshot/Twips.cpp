// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "snapshot/Twips.h"

#include <cmath>

namespace Veltrane::Twips {

qint64 roundHalfToEven(double value)
{
    // The default floating-point rounding mode rounds to nearest, ties to even.
    return static_cast<qint64>(std::nearbyint(value));
}

qint64 toPixels(qint64 twips, double dotsPerInch)
{
    return roundHalfToEven(static_cast<double>(twips) * dotsPerInch / PerInch);
}

qint64 fromPixels(qint64 pixels, double dotsPerInch)
{
    return roundHalfToEven(static_cast<double>(pixels) * PerInch / dotsPerInch);
}

} // namespace Veltrane::Twips
