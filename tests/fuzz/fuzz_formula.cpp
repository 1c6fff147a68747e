// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// A channel's formula on arbitrary text: never a crash nor a hang; a refusal gives its reason;
// a formula that reads gives a value (or no number) for every record, over times that repeat,
// pause and hold no number; and its negation, "-(F)", gives the same values negated.
#include "log/query/Formula.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Veltrane::Formula;

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "formula: %s\n", what);
        std::abort();
    }
}

constexpr qsizetype Records = 40;

// Each reading's values: numbers, zeros, none, a reading a record.
std::vector<std::vector<double>> columns()
{
    std::vector<std::vector<double>> all(Veltrane::LogRecord::ReadingCount);
    for (std::size_t reading = 0; reading < all.size(); ++reading) {
        for (qsizetype k = 0; k < Records; ++k) {
            const qsizetype mixed = k * qsizetype(reading + 3) % 11;
            all[reading].push_back(mixed == 4 ? std::nan("") : double(mixed - 5) * 0.75);
        }
    }
    return all;
}

// Steps of 100 ms, two repeated times, a pause of 5 s, and one time unknown.
std::vector<double> times()
{
    std::vector<double> all;
    double ms = 0;
    for (qsizetype k = 0; k < Records; ++k) {
        ms += k == 7 || k == 8 ? 0 : (k == 20 ? 5000 : 100);
        all.push_back(k == 30 ? std::nan("") : ms);
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto formula = Formula::parse(text);
    if (!formula) {
        check(!formula.error().isEmpty(), "a refusal without a reason");
        return 0;
    }
    static const std::vector<std::vector<double>> values = columns();
    static const std::vector<double> at = times();
    const auto columnOf = [](int channel) -> std::span<const double> {
        return channel >= 0 && std::size_t(channel) < values.size()
                   ? std::span<const double>(values[std::size_t(channel)])
                   : std::span<const double>();
    };
    const std::vector<double> computed = formula->evaluate(Records, columnOf, at);
    check(computed.size() == std::size_t(Records), "not a value a record");
    const auto negated = Formula::parse(QStringLiteral("-(%1)").arg(text));
    if (!negated) {
        check(negated.error().startsWith(QLatin1String("nested too deeply")),
              "a formula that reads, negated, does not");
        return 0;
    }
    const std::vector<double> opposite = negated->evaluate(Records, columnOf, at);
    for (std::size_t k = 0; k < computed.size(); ++k) {
        check(std::isnan(computed[k]) == std::isnan(opposite[k]), "negation makes a number");
        check(std::isnan(computed[k]) || opposite[k] == -computed[k], "negation is not -F");
    }
    return 0;
}
