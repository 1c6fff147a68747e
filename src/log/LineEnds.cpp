// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/LineEnds.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Veltrane {
namespace {

// The SSE2 path reads four 16-byte loads, 64 bytes, one bit each in the quint64 masks.
constexpr qsizetype BlockBytes = LineEndBlockBytes;

} // namespace

// Sets bit i where byte i ends a line: at every CR, and at every LF that does not follow a CR, so
// CRLF counts once, at its CR. E.g. "a", CR, LF, "b", LF sets bits 1 and 4. prevIsCr carries a CR
// in the last byte of the previous block.
quint64 lineEndBits(const char *p, bool prevIsCr)
{
    quint64 cr = 0;
    quint64 lf = 0;
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        cr |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, crs)))) << (16 * i);
        lf |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lfs)))) << (16 * i);
    }
#else
    for (int i = 0; i < BlockBytes; ++i) {
        cr |= quint64(p[i] == '\r') << i;
        lf |= quint64(p[i] == '\n') << i;
    }
#endif
    // Shifting cr left by one moves each CR onto the byte after it, and prevIsCr fills bit 0.
    const quint64 lfAfterCr = lf & ((cr << 1) | quint64(prevIsCr));
    return cr | (lf & ~lfAfterCr);
}

namespace {

// The position of the n-th set bit of bits (from 1), which has at least n.
int nthBit(quint64 bits, qint64 n)
{
    // Each round clears the lowest set bit; e.g. 0b10110 with n 2 becomes 0b10100, giving 2.
    for (; n > 1; --n) {
        bits &= bits - 1;
    }
    return std::countr_zero(bits);
}

} // namespace

// Counts up to count line ends from begin. after points just past the last end found and stays at
// begin when none is found. Whole 64-byte blocks are used while they fit, then the remaining bytes
// one by one.
LineEnds findLineEnds(const char *begin, const char *end, qint64 count)
{
    LineEnds found{begin, 0};
    const char *p = begin;
    bool prevIsCr = false;
    for (; count > found.count && end - p >= BlockBytes; p += BlockBytes) {
        const quint64 bits = lineEndBits(p, prevIsCr);
        // Set before the next block's bits are computed, so an LF split from its CR at a block
        // boundary is not counted.
        prevIsCr = p[BlockBytes - 1] == '\r';
        const int inBlock = countBits(bits);
        if (found.count + inBlock < count) {
            found.count += inBlock;
            if (bits != 0) {
                // The block does not reach count: after moves just past its highest end.
                found.after = p + (63 - std::countl_zero(bits)) + 1;
            }
            continue;
        }
        // The count-th end lies in this block; the bits below it are the ends still needed.
        found.after = p + nthBit(bits, count - found.count) + 1;
        found.count = count;
        return found;
    }
    // The tail follows the same rule as lineEndBits, with prevIsCr carried over from the last
    // block.
    for (; count > found.count && p < end; ++p) {
        if (*p == '\r' || (*p == '\n' && !prevIsCr)) {
            ++found.count;
            found.after = p + 1;
        }
        prevIsCr = *p == '\r';
    }
    return found;
}

} // namespace Veltrane
