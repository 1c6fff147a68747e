// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/ContentHash.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELTRANE_HASH_AVX2 1
#include <immintrin.h>
#endif

namespace Veltrane {
namespace {

// Odd, and 3 modulo 8, so that no change of a few bytes can cancel out modulo 2^64.
constexpr quint64 Multiplier = 0x100000001b3ULL;

// Bytes hashed at once by the vector path; the powers of the multiplier go one further.
constexpr std::size_t BlockBytes = 256;

constexpr std::array<quint64, BlockBytes + 1> powers()
{
    std::array<quint64, BlockBytes + 1> power{};
    power[0] = 1;
    for (std::size_t i = 1; i < power.size(); ++i) {
        power[i] = power[i - 1] * Multiplier;
    }
    return power;
}

constexpr std::array<quint64, BlockBytes + 1> Power = powers();

// The sum of the first count powers: what the one added to every byte of a run of count bytes
// comes to.
constexpr quint64 onesOf(std::size_t count)
{
    quint64 sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += Power[i];
    }
    return sum;
}

// A byte counts as its value plus one, so that a run of zero bytes is not lost at the start.
inline quint64 step(quint64 value, unsigned char byte)
{
    return value * Multiplier + byte + 1;
}

// Eight bytes at a time, their products independent of one another; the same value as one byte
// at a time.
quint64 feedScalar(quint64 value, const unsigned char *p, qint64 size)
{
    constexpr quint64 Ones = onesOf(8);
    for (; size >= 8; size -= 8, p += 8) {
        value = value * Power[8] + p[0] * Power[7] + p[1] * Power[6] + p[2] * Power[5] +
                p[3] * Power[4] + p[4] * Power[3] + p[5] * Power[2] + p[6] * Power[1] + p[7] + Ones;
    }
    for (; size > 0; --size, ++p) {
        value = step(value, *p);
    }
    return value;
}

#ifdef VELTRANE_HASH_AVX2

// A block of 256 bytes adds the sum of byte i times Power[255 - i]. Each power is cut into five
// limbs of 15 bits, so that a byte times a limb fits a signed 16-bit multiply-add: a lane of 32
// bits sums 32 such products (at most 32 * 255 * 32767 < 2^31) and never overflows.
constexpr int LimbBits = 15;
constexpr int Limbs = 5;
constexpr std::size_t WordsPerVector = 16;
constexpr std::size_t Vectors = BlockBytes / WordsPerVector;

struct LimbTable {
    alignas(32) std::array<std::array<qint16, BlockBytes>, Limbs> limb{};
};

constexpr LimbTable limbTable()
{
    LimbTable table;
    for (int j = 0; j < Limbs; ++j) {
        for (std::size_t i = 0; i < BlockBytes; ++i) {
            const quint64 power = Power[BlockBytes - 1 - i];
            table.limb[std::size_t(j)][i] = qint16((power >> (LimbBits * j)) & 0x7fff);
        }
    }
    return table;
}

constexpr LimbTable Limb = limbTable();

constexpr std::array<quint64, Vectors> onesOfVectors()
{
    std::array<quint64, Vectors> ones{};
    for (std::size_t vectors = 0; vectors < Vectors; ++vectors) {
        ones[vectors] = onesOf(vectors * WordsPerVector);
    }
    return ones;
}

constexpr std::array<quint64, Vectors> OnesOfVectors = onesOfVectors();

// The sum for the last Vectors - first vectors of a block, their bytes at p: a whole block from
// first 0, and the end of a piece too short for one with the powers its length gives.
__attribute__((target("avx2"))) quint64 vectorsSum(const unsigned char *p, std::size_t first)
{
    __m256i sum[Limbs] = {};
    for (std::size_t v = first; v < Vectors; ++v) {
        const __m256i words = _mm256_cvtepu8_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + (v - first) * WordsPerVector)));
        for (std::size_t j = 0; j < std::size_t(Limbs); ++j) {
            const __m256i limb = _mm256_load_si256(
                reinterpret_cast<const __m256i *>(Limb.limb[j].data() + v * WordsPerVector));
            sum[j] = _mm256_add_epi32(sum[j], _mm256_madd_epi16(words, limb));
        }
    }
    quint64 total = 0;
    for (std::size_t j = 0; j < std::size_t(Limbs); ++j) {
        alignas(32) std::array<quint32, 8> lanes{};
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.data()), sum[j]);
        quint64 limbSum = 0;
        for (const quint32 lane : lanes) {
            limbSum += lane;
        }
        total += limbSum << (LimbBits * int(j));
    }
    return total;
}

__attribute__((target("avx2"))) quint64 feedAvx2(quint64 value, const unsigned char *p, qint64 size)
{
    constexpr quint64 Ones = onesOf(BlockBytes);
    for (; size >= qint64(BlockBytes); size -= qint64(BlockBytes), p += BlockBytes) {
        value = value * Power[BlockBytes] + vectorsSum(p, 0) + Ones;
    }
    // The index notes the hash every few records, so most pieces end in a few hundred bytes
    // short of a block: as many of them as fill vectors are hashed as the end of a block.
    if (const std::size_t vectors = std::size_t(size) / WordsPerVector; vectors > 0) {
        const std::size_t bytes = vectors * WordsPerVector;
        value = value * Power[bytes] + vectorsSum(p, Vectors - vectors) + OnesOfVectors[vectors];
        p += bytes;
        size -= qint64(bytes);
    }
    return feedScalar(value, p, size);
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

void ContentHash::feed(const char *bytes, qint64 size)
{
    const auto *const p = reinterpret_cast<const unsigned char *>(bytes);
#ifdef VELTRANE_HASH_AVX2
    if (size >= qint64(WordsPerVector) && hasAvx2()) {
        m_value = feedAvx2(m_value, p, size);
        return;
    }
#endif
    m_value = feedScalar(m_value, p, size);
}

} // namespace Veltrane
