// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The line reader over arbitrary bytes and read sizes, against a plain splitter: the same lines,
// cut the same way, and the same counts from skips, reading straight through and again seeking
// through the record index it made.
//
// Input: two bytes of read size, two bytes that seed the mix of reads and skips, then the file.
#include "log/file/LineReader.h"
#include "log/file/RecordIndex.h"
#include "support/ReferenceLines.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

using Veltrane::LineReader;

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "line reader differs from the reference: %s\n", what);
        std::abort();
    }
}

// Reads the file with a mix of reads and skips, comparing each with the reference.
void compare(LineReader &reader, const std::vector<QString> &lines, std::uint32_t seed)
{
    // A small generator: the standard ones cost more to seed than a whole run here.
    std::uint32_t state = seed * 2654435761u + 1;
    const auto random = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::size_t at = 0;
    // Until a few steps past the end: each step there asks the file for more.
    for (int pastEnd = 0; pastEnd < 3; pastEnd += at == lines.size() ? 1 : 0) {
        switch (random() % 4) {
        case 0: {
            const qint64 count = random() % 70;
            const qint64 skipped = reader.skipLines(count);
            const qint64 expected = std::min<qint64>(count, qint64(lines.size() - at));
            check(skipped == expected, "skip count");
            at += static_cast<std::size_t>(skipped);
            break;
        }
        case 1:
            check(reader.atEnd() == (at == lines.size()), "end of file");
            break;
        default: {
            QString line;
            const bool read = reader.readLine(line);
            check(read == (at < lines.size()), "a line to read");
            if (read) {
                check(line == lines[at], "line text");
                ++at;
            }
        }
        }
    }
    check(!reader.failed(), "a read failed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    // In memory where the system has it, so that the file costs no disk writes.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/veltrane-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/veltrane-fuzz-XXXXXX"));
    static const QString path = folder.filePath(QStringLiteral("input.log"));
    // Mostly small reads, so that buffer edges fall everywhere; now and then the real size.
    const unsigned sizeChoice = data[0] | data[1] << 8;
    const qsizetype readBytes =
        sizeChoice % 16 == 0 ? LineReader::BufferBytes : 1 + sizeChoice % 4099;
    const std::uint32_t seed = data[2] | data[3] << 8;
    const QByteArray content(reinterpret_cast<const char *>(data) + 4, qsizetype(size - 4));
    // At most a few dozen reads a pass, so that long inputs stay quick: the edges still fall
    // anywhere.
    const qsizetype fewestBytes = content.size() / 32;
    const qsizetype readSize = std::max(readBytes, fewestBytes + qsizetype(sizeChoice % 61));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            std::abort();
        }
    }
    const std::vector<QString> lines = referenceLines(content);

    Veltrane::RecordIndex index;
    auto first = LineReader::open(path, readSize);
    check(bool(first), "open");
    (*first)->attachIndex(index);
    compare(**first, lines, seed);
    while ((*first)->skipLines(1000) > 0) {
    }
    // Again through the index that reading made, so that skips seek.
    auto second = LineReader::open(path, readSize);
    check(bool(second), "reopen");
    (*second)->attachIndex(index);
    compare(**second, lines, seed + 1);
    return 0;
}
