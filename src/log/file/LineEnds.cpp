// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/LineEnds.h"

#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Veltrane {
namespace {

constexpr qsizetype BlockBytes = LineEndBlockBytes;

inline quint64 lineEndBitsOf(const char *p, bool prevIsCr)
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
    const quint64 lfAfterCr = lf & ((cr << 1) | quint64(prevIsCr));
    return cr | (lf & ~lfAfterCr);
}

constexpr quint64 OnesInEachByte = 0x0101010101010101ULL;

// For each byte value and n, where its n-th set bit (from 0) is.
constexpr std::array<std::array<quint8, 8>, 256> nthBitOfBytes()
{
    std::array<std::array<quint8, 8>, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        int n = 0;
        for (quint8 bit = 0; bit < 8; ++bit) {
            if (((byte >> bit) & 1u) != 0) {
                table[byte][std::size_t(n++)] = bit;
            }
        }
    }
    return table;
}

constexpr std::array<std::array<quint8, 8>, 256> NthBitOfByte = nthBitOfBytes();

// Where the n-th set bit (from 0) of bits is, bits having more than n, without a loop whose
// length would differ from one record to the next: the running sums of the bytes' set bits
// tell which byte holds it, and a table where in that byte.
inline int nthSetBit(quint64 bits, int n)
{
    quint64 sums = bits - ((bits >> 1) & 0x5555555555555555ULL);
    sums = (sums & 0x3333333333333333ULL) + ((sums >> 2) & 0x3333333333333333ULL);
    sums = ((sums + (sums >> 4)) & 0x0f0f0f0f0f0f0f0fULL) * OnesInEachByte;
    // A byte's high bit is set where the sum up to it is at most n: at most 64, so no byte
    // borrows from the next.
    constexpr quint64 HighBits = 0x8080808080808080ULL;
    const quint64 atMostN = ((quint64(n) * OnesInEachByte) | HighBits) - sums;
    const int byte = int((((atMostN & HighBits) >> 7) * OnesInEachByte) >> 56);
    const int before = byte == 0 ? 0 : int((sums >> (8 * byte - 8)) & 0xff);
    return 8 * byte + NthBitOfByte[(bits >> (8 * byte)) & 0xff][std::size_t(n - before)];
}

} // namespace

quint64 lineEndBits(const char *p, bool prevIsCr)
{
    return lineEndBitsOf(p, prevIsCr);
}

LineEnds findRecords(const char *begin, const char *end, int linesPerRecord, qint64 maxRecords,
                     qsizetype maxFirstLineBytes, QByteArrayView *firstLines)
{
    LineEnds found{begin, 0};
    if (linesPerRecord <= 0) {
        return found;
    }
    const char *recordStart = begin;
    const char *firstLineEnd = nullptr;
    int linesEnded = 0;
    bool prevIsCr = false;
    for (const char *block = begin; found.count < maxRecords && end - block >= BlockBytes;
         block += BlockBytes) {
        quint64 bits = lineEndBitsOf(block, prevIsCr);
        prevIsCr = block[BlockBytes - 1] == '\r';
        while (bits != 0) {
            if (linesEnded == 0) {
                firstLineEnd = block + std::countr_zero(bits);
                if (firstLineEnd - recordStart > maxFirstLineBytes) {
                    return found;
                }
            }
            const int inBlock = countBits(bits);
            const int wanted = linesPerRecord - linesEnded;
            if (inBlock < wanted) {
                linesEnded += inBlock;
                break;
            }
            // The record ends in this block.
            const int last = nthSetBit(bits, wanted - 1);
            const char *const lineEnd = block + last;
            firstLines[found.count] = QByteArrayView(recordStart, firstLineEnd - recordStart);
            const char *next = lineEnd + 1;
            if (*lineEnd == '\r' && next < end && *next == '\n') {
                ++next; // the LF of a CRLF
            }
            found.after = recordStart = next;
            linesEnded = 0;
            if (++found.count == maxRecords) {
                return found;
            }
            bits = last == 63 ? 0 : bits & (~quint64(0) << (last + 1));
        }
    }
    return found;
}

LineEnds findLineEnds(const char *begin, const char *end, qint64 count)
{
    LineEnds found{begin, 0};
    const char *p = begin;
    bool prevIsCr = false;
    for (; count > found.count && end - p >= BlockBytes; p += BlockBytes) {
        const quint64 bits = lineEndBitsOf(p, prevIsCr);
        prevIsCr = p[BlockBytes - 1] == '\r';
        const int inBlock = countBits(bits);
        if (found.count + inBlock < count) {
            found.count += inBlock;
            if (bits != 0) {
                found.after = p + (63 - std::countl_zero(bits)) + 1;
            }
            continue;
        }
        found.after = p + nthSetBit(bits, int(count - found.count) - 1) + 1;
        found.count = count;
        return found;
    }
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
