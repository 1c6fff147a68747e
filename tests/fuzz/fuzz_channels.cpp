// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// A channels file as a disk holds it, beside a log: opened as the player opens it, then every
// channel read back a column at a time, by a cursor and one value at a time. Never a crash nor a
// read outside the file; a refusal gives its reason; a value read is NaN or a number.
#include "log/channels/ChannelsFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "channels: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One folder for the whole run: the file is written again for each input.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("drive.log.channels"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file cannot be written");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    auto opened = Veltrane::ChannelsFile::open(path);
    if (!opened) {
        check(!opened.error().isEmpty(), "a refusal without a reason");
        return 0;
    }
    Veltrane::ChannelsFile &channels = **opened;
    // A footer may claim more records than the file could hold; a few blocks' worth is read.
    const qint64 records = std::min<qint64>(channels.records(), 3 * 4096 + 7);
    std::vector<double> values;
    for (std::size_t c = 0; c < channels.channels().size(); ++c) {
        if (!channels.read(c, 0, records, values)) {
            continue;
        }
        check(qint64(values.size()) == records, "a column of another length than asked");
        Veltrane::ChannelsFile::Cursor cursor(channels, c);
        for (qint64 k = 0; k < records; k += 97) {
            const Veltrane::Result<double> value = cursor.at(k);
            check(!value || std::isnan(*value) == std::isnan(values[std::size_t(k)]),
                  "a cursor reads another value than the column");
        }
        (void)channels.valueAt(c, records - 1);
    }
    return 0;
}
