// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QColor>

#include <algorithm>

namespace Veltrane {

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

// Whether text on shareColour(share) reads better in white than in black.
inline bool deepShare(double share)
{
    return share < 0.2 || share > 0.8;
}

} // namespace Veltrane
