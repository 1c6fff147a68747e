// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Another logger's delimited text (or, by its first bytes, a binary log) read as the importer
// reads it: never a crash nor a read outside the input; every row holds a cell a column; a
// refusal gives its reason; and the map recognised names only columns the source has.
#include "log/formats/ImportMap.h"
#include "log/formats/ImportSource.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "import: %s\n", what);
        std::abort();
    }
}

} // namespace

// The opener reads the bytes as a file holds them (its encoding to be found), or as a view.
template <typename Opened> Opened openBytes(Opened (*open)(QByteArray), QByteArrayView bytes)
{
    return open(bytes.toByteArray());
}

template <typename Opened> Opened openBytes(Opened (*open)(QByteArrayView), QByteArrayView bytes)
{
    return open(bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto source = openBytes(&FUZZ_OPEN, bytes);
    if (!source) {
        check(!source.error().isEmpty(), "a refusal without a reason");
        return 0;
    }
    Veltrane::ImportSource &read = **source;
    const std::size_t columns = read.columns().size();
    const Veltrane::ImportMap map = Veltrane::ImportMap::recognise(read);
    for (int r = 0; r < Veltrane::LogRecord::ReadingCount; ++r) {
        check(map.column(r) < int(columns), "a reading from a column the source has not");
    }
    check(map.timeColumn() < int(columns), "a time from a column the source has not");
    std::vector<QByteArrayView> cells;
    for (int pass = 0; pass < 2; ++pass) {
        read.rewind();
        qint64 rows = 0;
        while (true) {
            const Veltrane::Result<bool> row = read.next(cells);
            if (!row) {
                check(!row.error().isEmpty(), "a row refused without a reason");
                break;
            }
            if (!*row) {
                break;
            }
            ++rows;
            check(cells.size() == columns, "a row without a cell a column");
            check(!read.rowPlace().isEmpty(), "a row without a place");
            check(read.percentRead() >= 0 && read.percentRead() <= 100, "a share out of range");
            for (const QByteArrayView cell : cells) {
                // Touches every byte, so that the sanitizer sees a view past its input.
                volatile char last = 0;
                for (const char c : cell) {
                    last = c;
                }
                (void)last;
            }
        }
        (void)rows;
    }
    return 0;
}
