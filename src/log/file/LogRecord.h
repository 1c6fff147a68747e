// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <array>

namespace Veltrane::LogRecord {

// A record is fourteen lines: the date/time line, then the thirteen readings in channel order.
inline constexpr int LineCount = 14;
inline constexpr int ReadingCount = LineCount - 1;

// Label1 has exactly the members 14 to 27: 14 to 26 show the readings, 27 the date/time line.
// These are the window's numbers, not the record's: the two are tied below, so that a record of
// another shape stops the build where the window would have to change with it.
inline constexpr int FirstValueLabel = 14;
inline constexpr int LastValueLabel = 26;
inline constexpr int DateTimeLabel = 27;
inline constexpr int LabelCount = DateTimeLabel - FirstValueLabel + 1;
inline constexpr int ValueLabelCount = LastValueLabel - FirstValueLabel + 1;
static_assert(LabelCount == LineCount, "each line of a record is shown in a label of its own");
static_assert(ValueLabelCount == ReadingCount, "each reading has its value label");

// The order in which a record's lines are written into the labels.
inline constexpr std::array<int, LineCount> LabelOrder = {27, 14, 15, 16, 17, 18, 19,
                                                          20, 21, 22, 23, 24, 25, 26};
static_assert(LabelOrder.back() == LastValueLabel && LabelOrder.front() == DateTimeLabel);

// The readings' names as the window shows them, in channel order.
inline constexpr std::array<const char *, ReadingCount> ReadingNames = {
    "Speed",  "RPM",  "TPS",   "MAF",  "O2(L)",   "O2(R)", "INJ",
    "Timing", "IACV", "Water", "Fuel", "Battery", "A/F"};

static_assert(
    [] {
        for (const char *name : ReadingNames) {
            if (name == nullptr) {
                return false;
            }
        }
        return true;
    }(),
    "every reading has its name");

inline constexpr bool isLabelIndex(int index)
{
    return index >= FirstValueLabel && index <= DateTimeLabel;
}

} // namespace Veltrane::LogRecord
