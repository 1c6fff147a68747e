// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/LogRecord.h"

#include <array>
#include <optional>

namespace Veltrane {

// One column of the dashboard: the value label above, the gauge, the channel name under it.
// Positions are in twips, as the window is designed.
struct Channel {
    int labelIndex;         // member of Label1 that shows the reading
    const char *caption;    // the channel's name as the window shows it
    const char *gaugeName;  // the gauge's control name
    std::optional<int> max; // the gauge's stored maximum; none means the gauge's own default
    int valueLeft;          // Left of the value label
    int gaugeLeft;          // Left of the gauge
    const char *nameLabel;  // control name of the channel-name label
    int nameLeft;           // Left of the channel-name label
    int nameWidth;          // Width of the channel-name label
};

inline constexpr std::array<Channel, LogRecord::ReadingCount> Channels = {{
    {14, "Speed", "SPEEDbar", 160, 1125, 1080, "Label3", 855, 705},
    {15, "RPM", "RPMbar", 7000, 1845, 1800, "Label4", 1665, 525},
    {16, "TPS", "TPSbar", 10, 2565, 2520, "Label5", 2385, 495},
    {17, "MAF", "MAFbar", 6, 3285, 3240, "Label6", 3105, 495},
    {18, "O2(L)", "LO2bar", 5, 4005, 3960, "Label7", 3765, 585},
    {19, "O2(R)", "RO2bar", 5, 4725, 4680, "Label8", 4485, 645},
    {20, "INJ", "INJECTORbar", 5, 5445, 5400, "Label9", 5310, 375},
    {21, "Timing", "TIMINGbar", 60, 6165, 6120, "Label10", 5850, 735},
    {22, "IACV", "IACVbar", std::nullopt, 6885, 6840, "Label11", 6705, 555},
    {23, "Water", "WATERbar", 240, 7605, 7560, "Label12", 7380, 645},
    {24, "Fuel", "FUELbar", 240, 8325, 8280, "Label13", 8145, 495},
    {25, "Battery", "BATTERYbar", 20, 9045, 9000, "Label14", 8745, 765},
    {26, "A/F", "AFbar", 200, 9720, 9720, "Label15", 9630, 405},
}};

// One column a reading, each over its own value label, in the record's order.
static_assert(Channels.size() == std::size_t(LogRecord::ReadingCount));
static_assert([] {
    for (std::size_t i = 0; i < Channels.size(); ++i) {
        if (Channels[i].labelIndex != LogRecord::FirstValueLabel + int(i)) {
            return false;
        }
    }
    return true;
}());

} // namespace Veltrane
