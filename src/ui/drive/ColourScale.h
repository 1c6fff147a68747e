// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Veltrane {

// How the values of a table or a scatter map to colours: a centre, drawn white, and a range
// either side of it, to blue at centre - range and red at centre + range. Fixed, it shows the
// same value in the same colour in every view, whatever else is in sight.
struct ColourScale {
    double centre = 0;
    double range = 1;

    bool operator==(const ColourScale &) const = default;

    // Over low to high, centred between them.
    static ColourScale spanning(double low, double high)
    {
        const double half = (high - low) / 2;
        return {(low + high) / 2, half > 0 ? half : std::max(std::abs(low) * 0.05, 1e-9)};
    }
    double low() const { return centre - range; }
    double high() const { return centre + range; }
    // Where value lies between low() (0) and high() (1), held to that.
    double shareOf(double value) const
    {
        return range > 0 ? std::clamp(0.5 + (value - centre) / (2 * range), 0.0, 1.0) : 0.5;
    }
};

// The colour of a value share of the way from the lowest to the highest of a table or a scatter:
// from blue (low) through white to red (high), the scale tuners read rich and lean on.
inline QColor shareColour(double share)
{
    share = std::clamp(share, 0.0, 1.0);
    if (share < 0.5) {
        const int fade = int(255 * share * 2);
        return {fade, fade, 255};
    }
    const int fade = int(255 * (1 - share) * 2);
    return {255, fade, fade};
}

// The colour of a point of a scatter: from blue (low) through green to red (high), never so pale
// that a point vanishes on the white.
inline QColor hueColour(double share)
{
    share = std::clamp(share, 0.0, 1.0);
    return QColor::fromHsvF(float((1 - share) * 240.0 / 360.0), 0.9f, 0.85f);
}

// The colour of a count, a share of the most: from white (none) to deep blue (the most), one way
// only, since a count has no centre to lie either side of. Even one record is tinted.
inline QColor countColour(double share)
{
    share = std::clamp(share, 0.0, 1.0);
    const double shown = share > 0 ? 0.12 + 0.88 * share : 0;
    return {int(255 - (255 - 20) * shown), int(255 - (255 - 70) * shown),
            int(255 - (255 - 170) * shown)};
}

// Whether text on countColour(share) reads better in white than in black.
inline bool deepCount(double share)
{
    return share > 0.55;
}

// Whether text on shareColour(share) reads better in white than in black.
inline bool deepShare(double share)
{
    return share < 0.2 || share > 0.8;
}

} // namespace Veltrane
