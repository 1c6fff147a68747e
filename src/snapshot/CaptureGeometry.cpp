// SPDX-License-Identifier: MIT
#include "snapshot/CaptureGeometry.h"

#include <cmath>

namespace Veltrane::CaptureGeometry {

qint64 roundHalfToEven(double value)
{
    const double whole = std::floor(value);
    const double fraction = value - whole;
    auto result = static_cast<qint64>(whole);
    // Ties go up only from an odd floor: 2.5 stays 2, 3.5 becomes 4, and -2.5 (floor -3, which is
    // odd) becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && (result % 2) != 0)) {
        ++result;
    }
    return result;
}

qint64 pixelsFromTwips(qint64 twips, double dotsPerInch)
{
    // Example: 1440 twips at 96 dots per inch gives 96 pixels.
    return roundHalfToEven(static_cast<double>(twips) * dotsPerInch / TwipsPerInch);
}

qint64 twipsFromPixels(qint64 pixels, double dotsPerInch)
{
    return roundHalfToEven(static_cast<double>(pixels) * TwipsPerInch / dotsPerInch);
}

} // namespace Veltrane::CaptureGeometry
