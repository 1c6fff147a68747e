// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace Veltrane {

// Where a run of lines ends: after the last line end found, and how many were found.
struct LineEnds {
    const char *after;
    qint64 count;
};

// Finds up to count line ends in [begin, end), as the reader counts them: a CR, or an LF that
// does not follow a CR in the range. An LF at begin itself is a line end: the caller has already
// passed the LF that belongs to a CR before begin. A log of millions of short lines is skipped
// many bytes at a time instead of one line at a time.
LineEnds findLineEnds(const char *begin, const char *end, qint64 count);

// Whole records of linesPerRecord lines found from begin, a record starting there, in the
// 64-byte blocks that [begin, end) holds; its last bytes, too few for a block, are not looked
// at. Up to maxRecords are found; it stops before a record that runs past the last block or
// whose first line is longer than maxFirstLineBytes. Each record's first line is given in
// firstLines. after is where the record after the last one found starts: past the LF of a CRLF
// when that LF lies before end.
LineEnds findRecords(const char *begin, const char *end, int linesPerRecord, qint64 maxRecords,
                     qsizetype maxFirstLineBytes, QByteArrayView *firstLines);

// The line ends among the 64 bytes at p, one bit a byte (bit 0 for p[0]), as findLineEnds counts
// them. prevIsCr tells whether the byte before p is a CR whose LF, if p starts with one, belongs
// to it.
inline constexpr qsizetype LineEndBlockBytes = 64;
quint64 lineEndBits(const char *p, bool prevIsCr);

// The bits set in bits. Without an instruction for it in the baseline x86-64 set, std::popcount
// becomes a call.
inline int countBits(quint64 bits)
{
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return int((bits * 0x0101010101010101ULL) >> 56);
}

} // namespace Veltrane
