// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/ChartTicks.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace Veltrane {

namespace {

// The smallest of 1, 2 and 5 times a power of ten that is at least least.
double roundStepAtLeast(double least)
{
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= least * (1 - 1e-9)) {
            return factor * power;
        }
    }
    return 10 * power;
}

int decimalsOf(double step)
{
    return step >= 1 ? 0 : std::min(12, int(std::ceil(-std::log10(step) - 1e-9)));
}

} // namespace

std::vector<double> ticksBetween(double low, double high, double step)
{
    std::vector<double> ticks;
    // Returns no ticks for a step that is zero, negative or NaN (the form !(step > 0) also catches
    // NaN), for an end that is not finite, or for low above high.
    if (!(step > 0) || !std::isfinite(low) || !std::isfinite(high) || low > high) {
        return ticks;
    }
    // first and last count steps from zero. The 1e-9 slack keeps an end that is a multiple of step
    // but lands just off it: 0.7 / 0.1 gives 6.999999999999999, which floors to 6 without the
    // slack and to 7 with it.
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    // At most 1000 ticks, however small step is against the range.
    for (double k = first; k <= last && ticks.size() < 1000; ++k) {
        // Multiplying each time, never adding steps up, keeps 0.1 * 3 from drifting.
        const double tick = k * step;
        // A tick within a billionth of a step of zero is stored as exactly 0, so that tickText
        // does not show a signed zero such as "-0.0".
        ticks.push_back(std::abs(tick) < step * 1e-9 ? 0.0 : tick);
    }
    return ticks;
}

ValueAxis valueAxis(double low, double high, int pixels, int minSpacing)
{
    ValueAxis axis;
    if (!std::isfinite(low) || !std::isfinite(high) || low > high) {
        // For a bad range, the default axis is returned: 0 to 1 with step 1, ticks 0 and 1.
        axis.ticks = ticksBetween(axis.low, axis.high, axis.step);
        return axis;
    }
    if (low == high) {
        // A single value is widened by a tenth of itself each way, or by 1 each way at zero: 50
        // gives 45 to 55.
        const double around = low == 0 ? 1.0 : std::abs(low) * 0.1;
        low -= around;
        high += around;
    }
    // most is the number of gaps that fit, at least 1, and a minSpacing of 0 or less counts as 1:
    // 300 pixels at 28 gives 10.
    const int most = std::max(1, pixels / std::max(1, minSpacing));
    axis.step = roundStepAtLeast((high - low) / most);
    // Rounding out may add a step at each end: take a larger step when that crowds the axis.
    for (int i = 0; i < 4; ++i) {
        axis.low = std::floor(low / axis.step + 1e-9) * axis.step;
        axis.high = std::ceil(high / axis.step - 1e-9) * axis.step;
        // Example: low 11, high 31, most 2 gives step 10 and the ends 10 to 40, which is 3 gaps.
        // The step then grows to 20 and the ends become 0 to 40, which is 2 gaps.
        if ((axis.high - axis.low) / axis.step <= most) {
            break;
        }
        // The factor 1.01 moves past the current step, because roundStepAtLeast of a round value
        // returns that same value.
        axis.step = roundStepAtLeast(axis.step * 1.01);
    }
    axis.ticks = ticksBetween(axis.low, axis.high, axis.step);
    return axis;
}

QString tickText(double value, double step)
{
    // Beyond what fifteen digits say exactly, as a power of ten.
    if (std::abs(step) >= 1e15) {
        return QLocale::c().toString(value, 'g', 6);
    }
    // The C locale writes a point and no group separators in any user locale. Value 0.25 at step
    // 0.05 takes ceil(1.30), which is 2 decimals, and reads "0.25".
    return QLocale::c().toString(value, 'f', decimalsOf(step));
}

TimeTicks timeTicks(qint64 fromMs, qint64 toMs, int pixels, int minSpacing, qint64 offsetMs)
{
    static constexpr std::array<qint64, 27> Steps = {
        1,      2,      5,       10,      20,      50,       100,      200,      500,
        1000,   2000,   5000,    10000,   15000,   30000,    60000,    120000,   300000,
        600000, 900000, 1800000, 3600000, 7200000, 10800000, 21600000, 43200000, 86400000};
    TimeTicks result;
    if (toMs < fromMs || pixels <= 0) {
        return result;
    }
    const double most = std::max(1, pixels / std::max(1, minSpacing));
    // least is the milliseconds per gap. Ten minutes over 900 pixels at 90 gives most 10 and least
    // 60000, which picks the 1-minute step.
    const double least = double(toMs - fromMs) / most;
    result.stepMs = Steps.back();
    for (const qint64 step : Steps) {
        if (double(step) >= least) {
            result.stepMs = step;
            break;
        }
    }
    // Spans that need more than a day per gap double the step: 2 days, 4 days and so on.
    while (double(result.stepMs) < least) {
        result.stepMs *= 2; // drives longer than days
    }
    const qint64 step = result.stepMs;
    // Division that rounds toward minus infinity, unlike /, which rounds toward zero: floorDiv(-1,
    // 1000) is -1, not 0.
    const auto floorDiv = [](qint64 a, qint64 b) { return a / b - ((a % b != 0) && (a < 0)); };
    // Example: fromMs 0, offsetMs 29700000 (08:15) and step 3600000 give (8 + 1) * 3600000 -
    // 29700000 = 2700000. The first tick falls 45 minutes in, at 09:00 of the day.
    qint64 tick = (floorDiv(fromMs + offsetMs - 1, step) + 1) * step - offsetMs;
    for (; tick <= toMs && result.ticks.size() < 1000; tick += step) {
        result.ticks.push_back(tick);
    }
    return result;
}

QString timeTickText(qint64 milliseconds, qint64 stepMs, bool ofDay)
{
    constexpr qint64 DayMs = 86400000;
    if (ofDay) {
        // Folds any time, negative ones too, into one day: -1000 becomes 86399000, which reads
        // 23:59:59.
        milliseconds = (milliseconds % DayMs + DayMs) % DayMs;
    }
    const bool negative = milliseconds < 0;
    const qint64 ms = std::abs(milliseconds);
    const qint64 seconds = ms / 1000;
    // Hours are not wrapped into the drive, so 26 hours reads 26:00:00; only the time of day pads
    // them to two digits.
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(seconds / 3600, ofDay ? 2 : 1, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (stepMs % 1000 != 0) {
        // Decimals follow the step: 500 ms gives 1, 250 ms gives 2 and 5 ms gives 3.
        const int decimals = stepMs % 100 == 0 ? 1 : stepMs % 10 == 0 ? 2 : 3;
        // The milliseconds are padded to three digits and then cut, not rounded: 1256 ms with 2
        // decimals writes ".25".
        text += QLatin1Char('.') +
                QString::number(ms % 1000, 10).rightJustified(3, QLatin1Char('0')).left(decimals);
    }
    return negative ? QLatin1Char('-') + text : text;
}

} // namespace Veltrane
