// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/ContentHash.h"

#include <array>
#include <cstring>

namespace Veltrane {
namespace {

// Odd, and 3 modulo 8, so that no change of a few bytes can cancel out modulo 2^64.
constexpr quint64 Multiplier = 0x100000001b3ULL;

constexpr std::array<quint64, 9> powers()
{
    std::array<quint64, 9> power{};
    power[0] = 1;
    for (std::size_t i = 1; i < power.size(); ++i) {
        power[i] = power[i - 1] * Multiplier;
    }
    return power;
}

constexpr std::array<quint64, 9> Power = powers();

// A byte counts as its value plus one, so that a run of zero bytes is not lost at the start.
inline quint64 step(quint64 value, unsigned char byte)
{
    return value * Multiplier + byte + 1;
}

} // namespace

void ContentHash::feed(const char *bytes, qint64 size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    quint64 value = m_value;
    // Eight bytes at a time, their products independent of one another; the same value as one
    // byte at a time.
    constexpr quint64 Ones =
        Power[7] + Power[6] + Power[5] + Power[4] + Power[3] + Power[2] + Power[1] + Power[0];
    for (; size >= 8; size -= 8, p += 8) {
        value = value * Power[8] + p[0] * Power[7] + p[1] * Power[6] + p[2] * Power[5] +
                p[3] * Power[4] + p[4] * Power[3] + p[5] * Power[2] + p[6] * Power[1] + p[7] + Ones;
    }
    for (; size > 0; --size, ++p) {
        value = step(value, *p);
    }
    m_value = value;
}

} // namespace Veltrane
