// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/ChannelColumns.h"
#include "log/channels/LoggerChannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Veltrane {

// Every channel another logger wrote, kept beside the log an import writes ("drive.log.channels"):
// the log holds the thirteen readings the player shows, this file all of the source's columns,
// each with the name, the unit and the values the source gave it.
//
// The file, version 1, little-endian throughout:
// - a header: "VLPCHANS", the version (u32), the records a block holds (u32), the number of
//   channels (u32), then a description a channel: its type (u8), the decimals it is written with
//   (s8, -1 where the source does not say), its scale and offset (f64 each; a value is
//   (raw + offset) * scale), its name and unit (each a u16 length and UTF-8 bytes), then the
//   number of the log's readings (u16, 13) and the unit each is written in where the import
//   wrote it as given in another unit than its gauge's (a u16 length and UTF-8; empty for none);
// - blocks, one for each blockRecords records (the last padded to the same size): in each, a
//   column a channel, in the channels' order, of a bit a record (set where the record holds a
//   value, the first record in the lowest bit of the first byte) followed by blockRecords values
//   of the channel's type;
// - a footer: the records held (u64), the length of the log the file was written with and the
//   hash of its bytes (u64 each), the values each channel holds (u64 each), then where the footer
//   starts (u64) and "VLPCHEND".
// Fixed-size blocks find channel c of record k at once, and a channel over the whole drive is read
// a column at a time, without parsing text.
namespace ChannelsFormat {
inline constexpr char Magic[] = "VLPCHANS";
inline constexpr char EndMagic[] = "VLPCHEND";
inline constexpr quint32 Version = 1;
inline constexpr quint32 BlockRecords = 4096;

} // namespace ChannelsFormat

// Writes a channels file a block at a time, through write (a file that is renamed into place when
// whole): a record's values are set one by one, then the record ended.
class ChannelsWriter final {
public:
    using Write = std::function<bool(QByteArrayView)>;
    // readingUnits: the unit each of the log's readings is written in where it is not its
    // gauge's ("%" for a throttle), empty for the others.
    ChannelsWriter(std::vector<LoggerChannel> channels, std::vector<QString> readingUnits,
                   Write write);

    const std::vector<LoggerChannel> &channels() const { return m_channels; }
    // Sets channel's value in the record being made; a channel not set holds no value there.
    void set(std::size_t channel, quint64 raw);
    void setDouble(std::size_t channel, double value);
    // Ends the record being made; false when write failed.
    bool endRecord();
    // Writes what is left and the footer: the log written with the file, as its length and hash.
    bool finish(quint64 logBytes, quint64 logHash);
    qint64 records() const { return m_records; }

private:
    bool writeBlock();
    // Writes bytes through write, counting them.
    bool written(QByteArrayView bytes);

    std::vector<LoggerChannel> m_channels;
    std::vector<QString> m_readingUnits;
    Write m_write;
    // Where each channel's column starts in a block, and the block being filled.
    std::vector<qsizetype> m_columnAt;
    QByteArray m_block;
    quint32 m_inBlock = 0;
    qint64 m_records = 0;
    quint64 m_written = 0;
};

// A channels file opened for reading: its channels, and their values by record.
class ChannelsFile final : public ChannelColumns {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::ChannelsFile)
public:
    // Where the channels of the log at logPath are kept.
    static QString pathBeside(const QString &logPath);
    // Opens path, checking its form: a file cut short, of another version or not of this form is
    // refused with the reason.
    static Result<std::unique_ptr<ChannelsFile>> open(const QString &path);
    ~ChannelsFile();
    Q_DISABLE_COPY_MOVE(ChannelsFile)

    const std::vector<LoggerChannel> &channels() const override { return m_channels; }
    // The unit each reading of the log is written in where it is not its gauge's; empty else.
    const std::vector<QString> &readingUnits() const { return m_readingUnits; }
    qint64 records() const override { return m_records; }
    // The log it was written with: its length in bytes and the hash of those bytes.
    quint64 logBytes() const { return m_logBytes; }
    quint64 logHash() const { return m_logHash; }
    // Whether it belongs to the log at logPath: its first logBytes() bytes hash to logHash().
    // Reads that much of the log; why it cannot be read.
    Result<bool> belongsTo(const QString &logPath) const;

    Result<> read(std::size_t channel, qint64 first, qint64 count,
                  std::vector<double> &values) override;

private:
    ChannelsFile() = default;

    // Guards the file's position and the column kept, for reads from several threads.
    QMutex m_reading;
    std::unique_ptr<QFile> m_file;
    std::vector<LoggerChannel> m_channels;
    std::vector<QString> m_readingUnits;
    std::vector<qsizetype> m_columnAt;
    qint64 m_dataStart = 0;
    quint32 m_blockRecords = ChannelsFormat::BlockRecords;
    qint64 m_blockBytes = 0;
    qint64 m_records = 0;
    quint64 m_logBytes = 0;
    quint64 m_logHash = 0;
    // The column of a block last read, and of which channel.
    QByteArray m_column;
    qint64 m_columnBlock = -1;
    std::size_t m_columnChannel = 0;
};

} // namespace Veltrane
