// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace Veltrane {

// A value axis: its ends, rounded out to its ticks, and the ticks, 1, 2 or 5 times a power of
// ten apart.
struct ValueAxis {
    double low = 0;
    double high = 1;
    double step = 1;
    std::vector<double> ticks;
};

// The axis for values low to high over pixels, its ticks at least minSpacing pixels apart. A
// single value gets an axis around it.
ValueAxis valueAxis(double low, double high, int pixels, int minSpacing = 28);
// The round values from low to high that are multiples of step.
std::vector<double> ticksBetween(double low, double high, double step);
// A tick's value as text, with as many decimals as its step needs ("1500", "0.25").
QString tickText(double value, double step);

// Ticks of a time axis from fromMs to toMs (milliseconds) over pixels, at least minSpacing pixels
// apart: a round step (1 s, 5 s, 15 s, 1 min, 30 min, 1 h, ...), at times that are multiples of
// it once offsetMs is added (the time of day of the axis's zero, so that ticks fall on round
// times of day).
struct TimeTicks {
    qint64 stepMs = 1000;
    std::vector<qint64> ticks;
};
TimeTicks timeTicks(qint64 fromMs, qint64 toMs, int pixels, int minSpacing = 90,
                    qint64 offsetMs = 0);
// A time as a tick says it: "0:04:30" into the drive, "08:15:30" of the day (ofDay); fractions
// of a second where the step has them.
QString timeTickText(qint64 milliseconds, qint64 stepMs, bool ofDay = false);

} // namespace Veltrane
