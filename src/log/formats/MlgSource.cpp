// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/ImportSource.h"
#include "log/formats/TextFeed.h"

#include <QTimeZone>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Veltrane {
namespace {

// The binary log of open-source ECU firmware, big-endian throughout:
// - a header: "MLVLG\0", the format version (u16, 1 or 2), the time the log began (u32, seconds
//   since 1970), where the info text starts (u16 in version 1, u32 in version 2), where the data
//   starts (u32), the length of a record's fields (u16) and the number of fields (u16);
// - then a descriptor a field: its type (u8), name (34 bytes), unit (10 bytes), display style
//   (u8), scale (f32), transform (f32) and digits (s8), and in version 2 a category (34 bytes);
//   a value is (raw + transform) * scale;
//   a field of another type (version 2 has some) is stepped over by the record's length;
// - then blocks from where the data starts: a type (u8: 0 a record, 1 a marker), a counter (u8)
//   and a timestamp (u16, in 10 µs, wrapping); a record block holds the fields and a checksum
//   (u8, the sum of the field bytes), a marker block a 50-byte text.
constexpr qsizetype RecordBlockHead = 4;
constexpr qsizetype MarkerText = 50;

// The field types, u8 s8 u16 s16 u32 s32 s64 f32, are the first eight of the channels file's,
// in the same order: a field's raw value is read as that type is.

qsizetype sizeOf(quint8 type)
{
    static constexpr std::array<qsizetype, 8> Sizes = {1, 1, 2, 2, 4, 4, 8, 4};
    return type < Sizes.size() ? Sizes[type] : 0;
}

quint64 bigEndian(const char *bytes, qsizetype count)
{
    quint64 value = 0;
    for (qsizetype i = 0; i < count; ++i) {
        value = (value << 8) | static_cast<quint8>(bytes[i]);
    }
    return value;
}

QString fixedText(const char *bytes, qsizetype size)
{
    const auto *end = static_cast<const char *>(std::memchr(bytes, '\0', std::size_t(size)));
    return QString::fromUtf8(bytes, end != nullptr ? end - bytes : size).trimmed();
}

struct Field {
    quint8 type = 0;
    qsizetype offset = 0;
    float scale = 1;
    float transform = 0;
    int digits = 0;
};

class MlgSource final : public ImportSource {
public:
    explicit MlgSource(QByteArrayView bytes) : m_view(bytes), m_size(bytes.size()), m_fed(true)
    {
        m_kind = Kind::Mlg;
    }
    explicit MlgSource(std::unique_ptr<TextFeed> feed)
        : m_feed(std::move(feed)), m_size(m_feed->fileSize())
    {
        m_kind = Kind::Mlg;
    }

    Result<> readHeader();
    Result<bool> next(std::vector<QByteArrayView> &cells) override;
    std::vector<LoggerChannel> loggerChannels() const override;
    std::span<const quint64> rawRow() const override { return m_raw; }
    void wantCells(std::vector<bool> wanted) override { m_wanted = std::move(wanted); }
    int percentRead() const override
    {
        return m_size <= 0 ? 100 : int(std::min(m_position, m_size) * 100 / m_size);
    }
    QString rowPlace() const override { return tr("byte %L1").arg(m_rowByte); }
    void rewind() override
    {
        if (m_feed && m_dataStart < m_windowStart) {
            // The file again from its start, as it was when it was opened.
            m_window.clear();
            m_view = {};
            m_windowStart = 0;
            m_fed = false;
            const Result<> back = m_feed->restart();
            m_failure = back ? std::nullopt : std::optional(back.failure());
        }
        m_position = m_dataStart;
        m_elapsed10us = 0;
        m_lastStamp.reset();
        m_rowsRead = 0;
        m_markers.clear();
    }

private:
    // Whether bytes more stand at m_position, reading on through the feed when they are not yet
    // held; false at the end of the file, or when it cannot be read (m_failure says why).
    bool holds(qsizetype bytes);
    // The byte at offset of the file, which holds() has said is held.
    const char *byteAt(qsizetype offset) const { return m_view.data() + (offset - m_windowStart); }

    // Of a file read through a feed: the feed, the window of it held and where that starts in
    // the file. Of bytes held in memory: the view of them.
    std::unique_ptr<TextFeed> m_feed;
    QByteArray m_window;
    QByteArrayView m_view;
    qsizetype m_windowStart = 0;
    qsizetype m_size = 0;
    bool m_fed = false;
    std::optional<Failure> m_failure;
    std::vector<Field> m_fields;
    qsizetype m_recordLength = 0;
    qsizetype m_dataStart = 0;
    qsizetype m_position = 0;
    qsizetype m_rowByte = 0;
    qint64 m_rowsRead = 0;
    // A time column made from the blocks' timestamps, when no field holds the time.
    bool m_timeFromBlocks = false;
    quint64 m_elapsed10us = 0;
    std::optional<quint16> m_lastStamp;
    // The text of each cell of the row last read, 32 bytes a cell, and its raw value.
    std::vector<std::array<char, 32>> m_cellText;
    std::vector<quint64> m_raw;
    // The columns whose text is made; empty for all.
    std::vector<bool> m_wanted;
};

std::vector<LoggerChannel> MlgSource::loggerChannels() const
{
    std::vector<LoggerChannel> channels = ImportSource::loggerChannels();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const Field &field = m_fields[i];
        channels[i].type = ChannelsFormat::ValueType(field.type);
        channels[i].scale = double(field.scale);
        channels[i].offset = double(field.transform);
        channels[i].digits = field.digits;
    }
    return channels;
}

bool MlgSource::holds(qsizetype bytes)
{
    // A few megabytes a read: the records of a drive are a few dozen bytes each.
    constexpr qsizetype ReadBytes = qsizetype(4) << 20;
    while (m_position + bytes > m_windowStart + m_view.size()) {
        if (m_fed || m_failure) {
            return false;
        }
        // What lies before the block being read is done with.
        const qsizetype done =
            std::clamp<qsizetype>(m_position - m_windowStart, 0, m_window.size());
        m_window.remove(0, done);
        m_windowStart += done;
        const Result<bool> more = m_feed->readInto(m_window, std::max(ReadBytes, bytes));
        m_view = m_window;
        if (!more) {
            m_failure = more.failure();
            return false;
        }
        m_fed = !*more;
    }
    return true;
}

Result<> MlgSource::readHeader()
{
    const auto truncated = [] {
        return Failure{tr("its header is cut short"), FailureKind::Malformed};
    };
    if (!holds(22)) {
        return m_failure ? *m_failure : truncated();
    }
    const char *data = byteAt(0);
    const auto version = quint16(bigEndian(data + 6, 2));
    if (version != 1 && version != 2) {
        return Failure{tr("it is version %1 of the binary log format; this player reads "
                          "versions 1 and 2")
                           .arg(version),
                       FailureKind::Malformed};
    }
    const qsizetype headerSize = version == 1 ? 22 : 24;
    if (!holds(headerSize)) {
        return m_failure ? *m_failure : truncated();
    }
    data = byteAt(0);
    const auto began = qint64(bigEndian(data + 8, 4));
    qsizetype at = version == 1 ? 14 : 16;
    m_dataStart = qsizetype(bigEndian(data + at, 4));
    m_recordLength = qsizetype(bigEndian(data + at + 4, 2));
    const auto fieldCount = qsizetype(bigEndian(data + at + 6, 2));
    const qsizetype descriptorSize = version == 1 ? 55 : 89;
    if (!holds(headerSize + fieldCount * descriptorSize)) {
        return m_failure ? *m_failure
                         : Failure{tr("its %1 field descriptions are cut short").arg(fieldCount),
                                   FailureKind::Malformed};
    }
    data = byteAt(0);
    // The descriptors first, then where each field lies: a field of a type this player does not
    // read is stepped over when the record's length says how long it is.
    struct Descriptor {
        Field field;
        QString name;
        QString unit;
        qsizetype size = 0;
    };
    std::vector<Descriptor> descriptors;
    std::vector<qsizetype> unknown;
    qsizetype known = 0;
    at = headerSize;
    for (qsizetype i = 0; i < fieldCount; ++i, at += descriptorSize) {
        const char *descriptor = data + at;
        Descriptor read;
        read.field.type = static_cast<quint8>(descriptor[0]);
        read.name = fixedText(descriptor + 1, 34);
        read.unit = fixedText(descriptor + 35, 10);
        read.size = sizeOf(read.field.type);
        if (read.size == 0) {
            unknown.push_back(i);
        } else {
            known += read.size;
            read.field.scale = std::bit_cast<float>(quint32(bigEndian(descriptor + 46, 4)));
            read.field.transform = std::bit_cast<float>(quint32(bigEndian(descriptor + 50, 4)));
            read.field.digits = std::clamp(int(static_cast<qint8>(descriptor[54])), 0, 9);
            if (!std::isfinite(read.field.scale) || !std::isfinite(read.field.transform)) {
                return Failure{tr("field %1 (%2) has no finite scale").arg(i + 1).arg(read.name),
                               FailureKind::Malformed};
            }
        }
        descriptors.push_back(read);
    }
    const qsizetype left = m_recordLength - known;
    const auto named = [&descriptors](qsizetype i) {
        const Descriptor &d = descriptors[std::size_t(i)];
        return tr("field %1 (%2) is of type %3").arg(i + 1).arg(d.name).arg(d.field.type);
    };
    if (left < 0 || (unknown.empty() && left != 0)) {
        return Failure{
            tr("its fields take %1 bytes, but its records %2").arg(known).arg(m_recordLength),
            FailureKind::Malformed};
    }
    if (unknown.size() > 1 && left != 0) {
        QStringList which;
        for (const qsizetype i : unknown) {
            which << named(i);
        }
        return Failure{tr("%1, which this player does not read, and its records' length does "
                          "not tell how long each is")
                           .arg(which.join(QStringLiteral("; "))),
                       FailureKind::Malformed};
    }
    if (!unknown.empty()) {
        // One unknown field takes what the others leave; several take nothing.
        descriptors[std::size_t(unknown.front())].size = unknown.size() == 1 ? left : 0;
        for (const qsizetype i : unknown) {
            m_notes << tr("%1, which this player does not read: skipped").arg(named(i));
        }
    }
    qsizetype offset = 0;
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        Descriptor &d = descriptors[i];
        d.field.offset = offset;
        offset += d.size;
        if (sizeOf(d.field.type) == 0) {
            continue;
        }
        m_fields.push_back(d.field);
        m_columns.push_back({d.name, d.unit});
    }
    if (m_dataStart < at) {
        return Failure{tr("its data begins at byte %1, inside its header, which ends at byte %2")
                           .arg(m_dataStart)
                           .arg(at),
                       FailureKind::Malformed};
    }
    if (m_dataStart > m_size) {
        return Failure{tr("its data begins at byte %1, outside the file").arg(m_dataStart),
                       FailureKind::Malformed};
    }
    m_timeFromBlocks = std::none_of(m_columns.begin(), m_columns.end(), [](const ImportColumn &c) {
        return c.name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0;
    });
    if (m_timeFromBlocks) {
        m_columns.push_back({QStringLiteral("Time"), QStringLiteral("s")});
    }
    if (began > 0) {
        m_start = QDateTime::fromSecsSinceEpoch(began);
    }
    m_cellText.resize(m_columns.size());
    m_raw.resize(m_columns.size());
    rewind();
    return {};
}

Result<bool> MlgSource::next(std::vector<QByteArrayView> &cells)
{
    // The end of the file, or why it cannot be read: a file read through a feed has been checked
    // to be the one opened once the feed has ended.
    const auto ended = [this]() -> Result<bool> {
        if (m_failure) {
            return *m_failure;
        }
        m_position = std::max(m_position, m_size);
        return false;
    };
    while (true) {
        if (!holds(RecordBlockHead)) {
            // A logger stopped in the middle of a block leaves its start behind: not a record.
            return ended();
        }
        const auto type = static_cast<quint8>(*byteAt(m_position));
        const auto stamp = quint16(bigEndian(byteAt(m_position) + 2, 2));
        if (type == 1) {
            // A marker's text; one cut short by the end of the file is none.
            if (!holds(RecordBlockHead + MarkerText)) {
                return ended();
            }
            m_markers.push_back(
                {m_rowsRead, fixedText(byteAt(m_position) + RecordBlockHead, MarkerText)});
            m_position += RecordBlockHead + MarkerText;
            continue;
        }
        if (type != 0) {
            return Failure{tr("byte %1: a block of type %2, which is neither a record nor a "
                              "marker")
                               .arg(m_position)
                               .arg(type),
                           FailureKind::Malformed};
        }
        if (!holds(RecordBlockHead + m_recordLength + 1)) {
            return ended();
        }
        if (m_lastStamp) {
            m_elapsed10us += quint16(stamp - *m_lastStamp);
        }
        m_lastStamp = stamp;
        m_rowByte = m_position;
        ++m_rowsRead;
        const char *record = byteAt(m_position) + RecordBlockHead;
        m_position += RecordBlockHead + m_recordLength + 1;
        cells.resize(m_columns.size());
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            const Field &field = m_fields[i];
            const qsizetype size = sizeOf(field.type);
            const quint64 raw = bigEndian(record + field.offset, size);
            m_raw[i] = raw;
            if (!m_wanted.empty() && (i >= m_wanted.size() || !m_wanted[i])) {
                cells[i] = {};
                continue;
            }
            const double value =
                (ChannelsFormat::typedValue(ChannelsFormat::ValueType(field.type), raw) +
                 double(field.transform)) *
                double(field.scale);
            std::array<char, 32> &text = m_cellText[i];
            const auto written = std::isfinite(value)
                                     ? std::to_chars(text.data(), text.data() + text.size(), value,
                                                     std::chars_format::fixed, field.digits)
                                     : std::to_chars_result{text.data(), std::errc()};
            cells[i] = written.ec == std::errc()
                           ? QByteArrayView(text.data(), written.ptr - text.data())
                           : QByteArrayView();
        }
        if (m_timeFromBlocks) {
            std::array<char, 32> &text = m_cellText.back();
            const double seconds = double(m_elapsed10us) / 100000.0;
            m_raw.back() = std::bit_cast<quint64>(seconds);
            const auto written = std::to_chars(text.data(), text.data() + text.size(), seconds,
                                               std::chars_format::fixed, 3);
            cells.back() = QByteArrayView(text.data(), written.ptr - text.data());
        }
        return true;
    }
}

} // namespace

Result<std::unique_ptr<ImportSource>> openMlg(QByteArrayView bytes)
{
    auto source = std::make_unique<MlgSource>(bytes);
    if (const Result<> header = source->readHeader(); !header) {
        return header.failure();
    }
    return std::unique_ptr<ImportSource>(std::move(source));
}

Result<std::unique_ptr<ImportSource>> openMlgFeed(std::unique_ptr<TextFeed> feed)
{
    auto source = std::make_unique<MlgSource>(std::move(feed));
    if (const Result<> header = source->readHeader(); !header) {
        return header.failure();
    }
    return std::unique_ptr<ImportSource>(std::move(source));
}

} // namespace Veltrane
