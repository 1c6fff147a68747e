// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/channels/ChannelsFile.h"

#include "base/RegularFile.h"

#include "log/file/ContentHash.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Veltrane {

namespace ChannelsFormat {

// Bytes a value takes in a column; 0 for a value outside the listed types.
int sizeOf(ValueType type)
{
    switch (type) {
    case ValueType::U8:
    case ValueType::S8:
        return 1;
    case ValueType::U16:
    case ValueType::S16:
        return 2;
    case ValueType::U32:
    case ValueType::S32:
    case ValueType::F32:
        return 4;
    case ValueType::S64:
    case ValueType::F64:
        return 8;
    }
    return 0;
}

// raw holds the stored bytes in its low bits. Signed types are narrowed so that their sign
// extends, so S8 raw 0xFF is -1. Float types take the bits as they stand.
double typedValue(ValueType type, quint64 raw)
{
    switch (type) {
    case ValueType::U8:
    case ValueType::U16:
    case ValueType::U32:
        return double(raw);
    case ValueType::S8:
        return double(static_cast<qint8>(raw));
    case ValueType::S16:
        return double(static_cast<qint16>(raw));
    case ValueType::S32:
        return double(static_cast<qint32>(raw));
    case ValueType::S64:
        return double(static_cast<qint64>(raw));
    case ValueType::F32:
        return double(std::bit_cast<float>(quint32(raw)));
    case ValueType::F64:
        return std::bit_cast<double>(raw);
    }
    return 0;
}

} // namespace ChannelsFormat

namespace {

using ChannelsFormat::ValueType;

// Length of both Magic and EndMagic as they are written.
constexpr qsizetype MagicBytes = 8;
// The footer's fixed part: records, the log's length and hash, then its own start and the magic.
constexpr qsizetype FooterFixedBytes = 3 * 8 + 8 + MagicBytes;
// More channels or longer names than any logger writes are a file of another form.
constexpr quint32 MostChannels = 65535;
// Caps the block size a header may declare, which bounds the block layout built from it.
constexpr quint32 MostBlockRecords = quint32(1) << 20;

// Least significant byte first: 0x0102 in two bytes is 02 01.
void appendLittle(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

// The inverse of appendLittle: shifts the bytes in from the last to the first.
quint64 little(const char *bytes, int count)
{
    quint64 value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(bytes[i]);
    }
    return value;
}

void appendText(QByteArray &out, const QString &text)
{
    // Cut to what a two-byte length can state, 65535 bytes.
    const QByteArray utf8 = text.toUtf8().left(std::numeric_limits<quint16>::max());
    appendLittle(out, quint64(utf8.size()), 2);
    out.append(utf8);
}

// The bytes of a channel's column in a block of records: its bits, then its values.
qsizetype bitBytes(qint64 records)
{
    // One presence bit per record, rounded up to whole bytes: 10 records take 2 bytes.
    return qsizetype((records + 7) / 8);
}

// A text of the header as appendText() writes it; none where the file ends inside it.
std::optional<QString> readText(QFile &file)
{
    // The two-byte length, then that many UTF-8 bytes.
    const QByteArray length = file.read(2);
    if (length.size() < 2) {
        return std::nullopt;
    }
    const auto bytes = qint64(little(length.constData(), 2));
    const QByteArray utf8 = file.read(bytes);
    if (utf8.size() < bytes) {
        return std::nullopt;
    }
    return QString::fromUtf8(utf8);
}

// A U16 column of 10 records takes 2 bit bytes and 20 value bytes, 22 in all.
qsizetype columnBytes(const LoggerChannel &channel, qint64 records)
{
    return bitBytes(records) + qsizetype(records) * ChannelsFormat::sizeOf(channel.type);
}

// Where each channel's column starts in a block of records, and the block's end.
std::vector<qsizetype> columnStarts(const std::vector<LoggerChannel> &channels, qint64 records)
{
    // Columns lie one after another. For a U8 and an F64 channel over 4096 records the starts are
    // 0, 4608 and 37888, the last being the block's size.
    std::vector<qsizetype> starts;
    qsizetype at = 0;
    for (const LoggerChannel &channel : channels) {
        starts.push_back(at);
        at += columnBytes(channel, records);
    }
    starts.push_back(at);
    return starts;
}

} // namespace

// to_chars gives the shortest text that reads back to the same value. A plain F32 channel is
// printed as a float, so a stored 0.1f shows as "0.1" and not as the longer text of its double.
QByteArray LoggerChannel::shortestText(double value) const
{
    char text[32];
    const bool single = type == ChannelsFormat::ValueType::F32 && scale == 1 && offset == 0;
    const std::to_chars_result written =
        single ? std::to_chars(std::begin(text), std::end(text), float(value))
               : std::to_chars(std::begin(text), std::end(text), value);
    return QByteArray(text, written.ptr - text);
}

// The offset is added before scaling: raw 100 with offset -40 and scale 0.5 gives 30.
double LoggerChannel::valueOf(quint64 raw) const
{
    const double value = ChannelsFormat::typedValue(type, raw);
    return scale == 1 && offset == 0 ? value : (value + offset) * scale;
}

// Value counts start at zero whatever was passed in, and the block buffer is allocated once at a
// full block's size, zeroed so every presence bit starts clear.
ChannelsWriter::ChannelsWriter(std::vector<LoggerChannel> channels,
                               std::vector<QString> readingUnits, Write write)
    : m_channels(std::move(channels)), m_readingUnits(std::move(readingUnits)),
      m_write(std::move(write)), m_columnAt(columnStarts(m_channels, ChannelsFormat::BlockRecords))
{
    for (LoggerChannel &channel : m_channels) {
        channel.values = 0;
    }
    m_block.fill(0, m_columnAt.back());
}

// Sets the record's presence bit in the channel's column and writes its bytes, little-endian,
// after the column's bit area, laid out as in a full block.
void ChannelsWriter::set(std::size_t channel, quint64 raw)
{
    const int size = ChannelsFormat::sizeOf(m_channels[channel].type);
    char *column = m_block.data() + m_columnAt[channel];
    column[m_inBlock / 8] = char(quint8(column[m_inBlock / 8]) | (1U << (m_inBlock % 8)));
    char *value = column + bitBytes(ChannelsFormat::BlockRecords) + qsizetype(m_inBlock) * size;
    for (int i = 0; i < size; ++i) {
        value[i] = char((raw >> (8 * i)) & 0xFF);
    }
    ++m_channels[channel].values;
}

// The double's bits are stored as they are, which a reader decodes as a value only for an F64
// channel.
void ChannelsWriter::setDouble(std::size_t channel, double value)
{
    set(channel, std::bit_cast<quint64>(value));
}

// Returns false as soon as a write fails. Nothing is written before the first record ends, so a
// writer that gets no records writes no bytes.
bool ChannelsWriter::endRecord()
{
    if (m_records == 0 && m_inBlock == 0) {
        // The header, once the first record is made.
        QByteArray header(ChannelsFormat::Magic, MagicBytes);
        // Header: magic, version, block records, channel count, then for each channel its type,
        // digits, scale, offset, name and unit, then the reading units.
        appendLittle(header, ChannelsFormat::Version, 4);
        appendLittle(header, ChannelsFormat::BlockRecords, 4);
        appendLittle(header, quint64(m_channels.size()), 4);
        for (const LoggerChannel &channel : m_channels) {
            appendLittle(header, quint64(channel.type), 1);
            // Digits are kept as a signed byte in -1 to 20.
            appendLittle(header, quint64(quint8(qint8(std::clamp(channel.digits, -1, 20)))), 1);
            appendLittle(header, std::bit_cast<quint64>(channel.scale), 8);
            appendLittle(header, std::bit_cast<quint64>(channel.offset), 8);
            appendText(header, channel.name);
            appendText(header, channel.unit);
        }
        appendLittle(header, quint64(m_readingUnits.size()), 2);
        for (const QString &unit : m_readingUnits) {
            appendText(header, unit);
        }
        if (!written(header)) {
            return false;
        }
    }
    ++m_records;
    // A block is written only when this record filled it.
    return ++m_inBlock < ChannelsFormat::BlockRecords || writeBlock();
}

// The buffer is zeroed afterwards, so the presence bits of the next block start clear.
bool ChannelsWriter::writeBlock()
{
    bool done = false;
    if (m_inBlock == ChannelsFormat::BlockRecords) {
        done = written(m_block);
    } else {
        // The last block holds only the records left, so that a short log's file is short.
        QByteArray last;
        // Each column is repacked to bitBytes(m_inBlock) bit bytes and m_inBlock values, the
        // layout a reader gets from columnStarts with the records left.
        for (std::size_t c = 0; c < m_channels.size(); ++c) {
            const char *column = m_block.constData() + m_columnAt[c];
            last.append(column, bitBytes(m_inBlock));
            last.append(column + bitBytes(ChannelsFormat::BlockRecords),
                        qsizetype(m_inBlock) * ChannelsFormat::sizeOf(m_channels[c].type));
        }
        done = written(last);
    }
    m_block.fill(0);
    m_inBlock = 0;
    return done;
}

// Returns false when there were no records, so a log without records gets no usable file. Flushes
// a partial block first, then writes the footer that open() reads back from the file's end.
bool ChannelsWriter::finish(quint64 logBytes, quint64 logHash)
{
    if (m_records == 0) {
        return false;
    }
    if (m_inBlock > 0 && !writeBlock()) {
        return false;
    }
    QByteArray footer;
    // Footer order: records, log length, log hash, each channel's value count, footer start, end
    // magic.
    appendLittle(footer, quint64(m_records), 8);
    appendLittle(footer, logBytes, 8);
    appendLittle(footer, logHash, 8);
    for (const LoggerChannel &channel : m_channels) {
        appendLittle(footer, quint64(channel.values), 8);
    }
    // Where the footer starts: after the header and the blocks.
    appendLittle(footer, m_written, 8);
    footer.append(ChannelsFormat::EndMagic, MagicBytes);
    return written(footer);
}

// Bytes are counted before the write is tried, even when it fails.
bool ChannelsWriter::written(QByteArrayView bytes)
{
    m_written += quint64(bytes.size());
    return m_write(bytes);
}

// The suffix goes after the full log name: "run.log" gives "run.log.channels".
QString ChannelsFile::pathBeside(const QString &logPath)
{
    return logPath + QStringLiteral(".channels");
}

ChannelsFile::~ChannelsFile() = default;

// Reads the header from the start and the footer from the end, then checks that whole blocks and a
// last short block exactly fill the bytes between them. Any mismatch is reported as a file not of
// this form.
Result<std::unique_ptr<ChannelsFile>> ChannelsFile::open(const QString &path)
{
    std::unique_ptr<ChannelsFile> opened(new ChannelsFile);
    // A FIFO or a device put beside a log is refused without waiting on it.
    Result<OpenedFile> regular = openRegularFile(path);
    if (!regular) {
        return regular.failure();
    }
    opened->m_file = std::move(regular->file);
    QFile &file = *opened->m_file;
    const auto notOfForm = [] {
        return Failure{tr("It is not a channels file, or it is cut short."),
                       FailureKind::Malformed};
    };
    const qint64 size = file.size();
    // Magic (8), version (4), block records (4) and channel count (4): 20 bytes in all.
    const QByteArray head = file.read(MagicBytes + 12);
    if (head.size() < MagicBytes + 12 || !head.startsWith(QByteArrayView(ChannelsFormat::Magic))) {
        return notOfForm();
    }
    const auto version = quint32(little(head.constData() + 8, 4));
    if (version != ChannelsFormat::Version) {
        return Failure{tr("It is version %1 of the channels file; this player reads version %2.")
                           .arg(version)
                           .arg(ChannelsFormat::Version),
                       FailureKind::Malformed};
    }
    const auto blockRecords = quint32(little(head.constData() + 12, 4));
    const auto count = quint32(little(head.constData() + 16, 4));
    // A whole number of bytes holds each full block's presence bits only when the block records
    // are a multiple of 8.
    if (blockRecords == 0 || blockRecords % 8 != 0 || blockRecords > MostBlockRecords ||
        count > MostChannels) {
        return notOfForm();
    }
    for (quint32 c = 0; c < count; ++c) {
        // Type (1), digits (1), scale (8) and offset (8). A type byte above that of F64 is
        // refused.
        const QByteArray fixed = file.read(18);
        if (fixed.size() < 18 || quint8(fixed[0]) > quint8(ValueType::F64)) {
            return notOfForm();
        }
        LoggerChannel channel;
        channel.type = ValueType(quint8(fixed[0]));
        // A digits byte below -1 is read as -1.
        channel.digits = std::max(-1, int(qint8(fixed[1])));
        channel.scale = std::bit_cast<double>(little(fixed.constData() + 2, 8));
        channel.offset = std::bit_cast<double>(little(fixed.constData() + 10, 8));
        if (!std::isfinite(channel.scale) || !std::isfinite(channel.offset)) {
            return notOfForm();
        }
        for (QString *text : {&channel.name, &channel.unit}) {
            std::optional<QString> read = readText(file);
            if (!read) {
                return notOfForm();
            }
            *text = std::move(*read);
        }
        opened->m_channels.push_back(channel);
    }
    const QByteArray readings = file.read(2);
    if (readings.size() < 2) {
        return notOfForm();
    }
    // A two-byte count of reading units, each a text.
    for (quint64 r = little(readings.constData(), 2); r > 0; --r) {
        std::optional<QString> unit = readText(file);
        if (!unit) {
            return notOfForm();
        }
        opened->m_readingUnits.push_back(std::move(*unit));
    }
    opened->m_dataStart = file.pos();
    opened->m_blockRecords = blockRecords;
    // Built with a closing entry, so back() gives a full block's size.
    opened->m_columnAt = columnStarts(opened->m_channels, blockRecords);
    opened->m_blockBytes = opened->m_columnAt.back();
    // 40 fixed bytes plus 8 per channel: with 3 channels the footer takes 64 bytes.
    const qint64 footerBytes = FooterFixedBytes + 8 * qint64(count);
    if (size < opened->m_dataStart + footerBytes || !file.seek(size - footerBytes)) {
        return notOfForm();
    }
    const QByteArray footer = file.read(footerBytes);
    if (footer.size() < footerBytes || !footer.endsWith(QByteArrayView(ChannelsFormat::EndMagic))) {
        return notOfForm();
    }
    opened->m_records = qint64(little(footer.constData(), 8));
    opened->m_logBytes = little(footer.constData() + 8, 8);
    opened->m_logHash = little(footer.constData() + 16, 8);
    for (quint32 c = 0; c < count; ++c) {
        opened->m_channels[c].values = qint64(little(footer.constData() + 24 + 8 * c, 8));
    }
    // The footer start sits just before the 8-byte end magic.
    const quint64 footerStart = little(footer.constData() + footerBytes - 16, 8);
    const qint64 records = opened->m_records;
    // The blocks fill exactly what lies between the header and the footer: the full ones, then
    // the records left.
    const qint64 fullBlocks = records < 0 ? -1 : records / blockRecords;
    const qint64 left = records < 0 ? 0 : records % blockRecords;
    const quint64 blockBytes = quint64(opened->m_blockBytes);
    // The size check on full blocks comes before the multiplication so that it cannot overflow.
    // With block records of 4096 and 10000 records, the data must end at data start plus 2 full
    // blocks plus the layout of 1808 records.
    if (records < 0 || footerStart != quint64(size - footerBytes) ||
        (blockBytes > 0 && quint64(fullBlocks) > quint64(size) / blockBytes) ||
        quint64(opened->m_dataStart) + quint64(fullBlocks) * blockBytes +
                quint64(columnStarts(opened->m_channels, left).back()) !=
            footerStart) {
        return notOfForm();
    }
    // Drops the closing entry, leaving one column start per channel.
    opened->m_columnAt.pop_back();
    return opened;
}

// Hashes the log's first m_logBytes bytes in pieces of up to 1 MiB, so a log that grew by
// appending can still match. Fails when the log cannot be opened; false when it is too short or
// the hash differs.
Result<bool> ChannelsFile::belongsTo(const QString &logPath) const
{
    Result<OpenedFile> opened = openRegularFile(logPath);
    if (!opened) {
        return opened.failure();
    }
    QFile &log = *opened->file;
    ContentHash hash;
    quint64 left = m_logBytes;
    QByteArray piece;
    while (left > 0) {
        piece = log.read(qint64(std::min<quint64>(left, quint64(1) << 20)));
        if (piece.isEmpty()) {
            // Shorter than the log the channels were written with.
            return false;
        }
        hash.feed(piece.constData(), piece.size());
        left -= quint64(piece.size());
    }
    return hash.value() == m_logHash;
}

namespace {

// Decodes the values of records from to before to of a column of a block starting at blockStart
// into out (out[0] being record first): Raw is the type the values are stored as, Value what they
// mean (a float's bits are stored as an integer of its size). One loop a type, so that a long
// column decodes without a choice of type at each value.
template <typename Raw, typename Value>
void decodeColumn(const char *bits, const char *raw, qint64 from, qint64 to, qint64 blockStart,
                  qint64 first, const LoggerChannel &described, double *out)
{
    // Without scale or offset the stored value is used as it is, sparing the arithmetic.
    const bool plain = described.scale == 1 && described.offset == 0;
    for (qint64 record = from; record < to; ++record) {
        const auto i = std::size_t(record - blockStart);
        // Records whose presence bit is clear keep the NaN already in out.
        if (((quint8(bits[i / 8]) >> (i % 8)) & 1U) == 0) {
            continue;
        }
        // Read as little-endian whatever the host's byte order.
        const Raw stored = qFromLittleEndian<Raw>(raw + i * sizeof(Raw));
        const auto value = double(std::bit_cast<Value>(stored));
        out[record - first] = plain ? value : (value + described.offset) * described.scale;
    }
}

// Picks the typed loop once per block; a float's bits are read as an unsigned integer of its width
// and then taken as the float.
void decodeColumn(const char *bits, const char *raw, qint64 from, qint64 to, qint64 blockStart,
                  qint64 first, const LoggerChannel &described, double *out)
{
    switch (described.type) {
    case ValueType::U8:
        return decodeColumn<quint8, quint8>(bits, raw, from, to, blockStart, first, described, out);
    case ValueType::S8:
        return decodeColumn<quint8, qint8>(bits, raw, from, to, blockStart, first, described, out);
    case ValueType::U16:
        return decodeColumn<quint16, quint16>(bits, raw, from, to, blockStart, first, described,
                                              out);
    case ValueType::S16:
        return decodeColumn<quint16, qint16>(bits, raw, from, to, blockStart, first, described,
                                             out);
    case ValueType::U32:
        return decodeColumn<quint32, quint32>(bits, raw, from, to, blockStart, first, described,
                                              out);
    case ValueType::S32:
        return decodeColumn<quint32, qint32>(bits, raw, from, to, blockStart, first, described,
                                             out);
    case ValueType::S64:
        return decodeColumn<quint64, qint64>(bits, raw, from, to, blockStart, first, described,
                                             out);
    case ValueType::F32:
        return decodeColumn<quint32, float>(bits, raw, from, to, blockStart, first, described, out);
    case ValueType::F64:
        return decodeColumn<quint64, double>(bits, raw, from, to, blockStart, first, described,
                                             out);
    }
}

} // namespace

// values is always count long and starts as NaN. A channel beyond those held, or a count of 0 or
// less, succeeds with values left that way. The records read are cut to [0, m_records). The mutex
// covers both the file position and the one cached column of one block.
Result<> ChannelsFile::read(std::size_t channel, qint64 first, qint64 count,
                            std::vector<double> &values)
{
    values.assign(std::size_t(std::max<qint64>(count, 0)),
                  std::numeric_limits<double>::quiet_NaN());
    if (channel >= m_channels.size() || count <= 0) {
        return {};
    }
    const LoggerChannel &described = m_channels[channel];
    const qint64 from = std::max<qint64>(first, 0);
    const qint64 to = std::min(first + count, m_records);
    const QMutexLocker locked(&m_reading);
    for (qint64 record = from; record < to;) {
        const qint64 block = record / m_blockRecords;
        const qint64 blockStart = block * m_blockRecords;
        // The last block may hold fewer records, and its columns are then laid out by columnStarts
        // for that count and not by a full block's starts.
        const qint64 inBlock = std::min<qint64>(m_blockRecords, m_records - blockStart);
        if (block != m_columnBlock || channel != m_columnChannel) {
            // A column of a block at a time, kept for the next read of the same.
            m_columnBlock = -1;
            const qint64 columnAt = inBlock == m_blockRecords
                                        ? m_columnAt[channel]
                                        : columnStarts(m_channels, inBlock)[channel];
            // With 4096-record blocks, record 9000 lies in block 2, at data start plus twice the
            // block size plus the column's start.
            const qint64 at = m_dataStart + block * m_blockBytes + columnAt;
            const qint64 bytes = columnBytes(described, inBlock);
            if (!m_file->seek(at)) {
                return Failure{m_file->errorString(), FailureKind::Unreadable};
            }
            m_column.resize(bytes);
            if (m_file->read(m_column.data(), bytes) != bytes) {
                return Failure{tr("It was cut short while it was read."), FailureKind::Unreadable};
            }
            m_columnBlock = block;
            m_columnChannel = channel;
        }
        // Stops at the end of the range or of the block, whichever comes first.
        const qint64 end = std::min(to, blockStart + m_blockRecords);
        const char *bits = m_column.constData();
        // Values are placed at record - first, which stays at or above 0 because records start no
        // lower than first.
        decodeColumn(bits, bits + bitBytes(inBlock), record, end, blockStart, first, described,
                     values.data());
        record = end;
    }
    return {};
}

} // namespace Veltrane
