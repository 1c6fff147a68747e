// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Logger channels of each kind a source gives, written to a channels file beside a log, with what
// each record holds: what the tests of the channels and of what reads them share.
#pragma once

#include "log/channels/ChannelsFile.h"
#include "log/file/ContentHash.h"

#include <QFile>

#include <bit>
#include <optional>
#include <vector>

namespace Veltrane::Testing {

using ValueType = ChannelsFormat::ValueType;

inline quint64 hashOf(const QByteArray &bytes)
{
    Veltrane::ContentHash hash;
    hash.feed(bytes.constData(), bytes.size());
    return hash.value();
}

// Channels of each kind a source gives: a binary log's integers with a scale and an offset, its
// floats, and the doubles of text.
inline std::vector<LoggerChannel> someChannels()
{
    return {{QStringLiteral("RPM"), QStringLiteral("rpm"), ValueType::U16, 0, 1, 0, 0},
            {QStringLiteral("CLT"), QStringLiteral("°C"), ValueType::S16, 1, 0.1, -40, 0},
            {QStringLiteral("MAP (kpa)"), QStringLiteral("kPa"), ValueType::F32, 1, 1, 0, 0},
            {QStringLiteral("Lambda Target"), QString(), ValueType::F64, -1, 1, 0, 0},
            {QStringLiteral("Odometer"), QStringLiteral("m"), ValueType::S64, 0, 1, 0, 0},
            {QStringLiteral("Flags"), QString(), ValueType::U8, 0, 1, 0, 0}};
}

// What record k holds in channel c, and whether it holds it: every seventh record has no MAP,
// and Flags none at all.
inline std::optional<double> expected(std::size_t c, qint64 k)
{
    switch (c) {
    case 0:
        return double(800 + k % 6000);
    case 1:
        return (double(k % 1200 - 300) + -40) * 0.1;
    case 2:
        return k % 7 == 3 ? std::nullopt : std::optional(double(float(95.5 + double(k % 50))));
    case 3:
        return 0.85 + double(k % 30) / 100.0;
    case 4:
        return double(qint64(1) << 40) + double(k);
    default:
        return std::nullopt;
    }
}

inline quint64 rawOf(std::size_t c, qint64 k)
{
    switch (c) {
    case 0:
        return quint64(800 + k % 6000);
    case 1:
        return quint64(quint16(qint16(k % 1200 - 300)));
    case 2:
        return std::bit_cast<quint32>(float(95.5 + double(k % 50)));
    case 3:
        return std::bit_cast<quint64>(0.85 + double(k % 30) / 100.0);
    default:
        return quint64((qint64(1) << 40) + k);
    }
}

// Writes records of someChannels() to path, beside a log of logBytes; false where a write failed.
inline bool writeChannels(const QString &path, qint64 records, const QByteArray &log,
                          qint64 failAfterBytes = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    qint64 written = 0;
    std::vector<QString> readingUnits(13);
    readingUnits[2] = QStringLiteral("%");
    ChannelsWriter writer(someChannels(), readingUnits, [&](QByteArrayView bytes) {
        written += bytes.size();
        if (failAfterBytes >= 0 && written > failAfterBytes) {
            return false;
        }
        return file.write(bytes.data(), bytes.size()) == bytes.size();
    });
    for (qint64 k = 0; k < records; ++k) {
        for (std::size_t c = 0; c < 5; ++c) {
            if (expected(c, k)) {
                writer.set(c, rawOf(c, k));
            }
        }
        if (!writer.endRecord()) {
            return false;
        }
    }
    return writer.finish(quint64(log.size()), hashOf(log));
}

} // namespace Veltrane::Testing
