// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/ImportSource.h"

#include <QStringDecoder>

#include <array>

#include "base/RegularFile.h"
#include "log/formats/TextFeed.h"

namespace Veltrane {

namespace {

bool isUtf8(const QByteArray &bytes)
{
    // The first megabyte tells: a logger writes one encoding throughout. It is cut before a
    // character that starts past it, not inside one. (A text with bytes of value 0 is not text
    // at all, which the reader says; not this.)
    qsizetype cut = std::min<qsizetype>(bytes.size(), 1 << 20);
    while (cut > 0 && cut < bytes.size() &&
           (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return QByteArrayView(bytes).first(cut).isValidUtf8();
}

QString fromWindows1252(const QByteArray &bytes)
{
    // Latin-1 but for 0x80 to 0x9F, where Windows-1252 puts €, quotes and dashes.
    static constexpr std::array<char16_t, 32> High = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = byte >= 0x80 && byte < 0xA0 ? QChar(High[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

} // namespace

std::vector<LoggerChannel> ImportSource::loggerChannels() const
{
    std::vector<LoggerChannel> channels;
    for (const ImportColumn &column : m_columns) {
        LoggerChannel channel;
        channel.name = column.name;
        channel.unit = column.unit;
        channels.push_back(channel);
    }
    return channels;
}

QString quotedInMessage(const QString &text)
{
    constexpr qsizetype MostCharacters = 80;
    return text.size() <= MostCharacters ? text : text.left(MostCharacters) + u'…';
}

Result<std::unique_ptr<ImportSource>> ImportSource::open(const QString &path)
{
    // A source is read a window at a time, so that one of gigabytes takes megabytes. Never
    // mapped: a mapped file cut shorter while it is read would end the program, and a FIFO or a
    // device given as a source would be read for ever.
    Result<std::unique_ptr<TextFeed>> feed = TextFeed::open(path);
    if (!feed) {
        return feed.failure();
    }
    if ((*feed)->firstBytes().isEmpty()) {
        return Failure{tr("It is empty."), FailureKind::Malformed};
    }
    if ((*feed)->encoding() == TextFeed::Encoding::Bytes) {
        return openMlgFeed(std::move(*feed));
    }
    return openDelimitedFeed(std::move(*feed));
}

namespace {

// Where the last whole line of text ends in bytes (after its line feed), in the encoding its
// start says; 0 for none.
qsizetype endOfLastLine(const QByteArray &bytes)
{
    const bool little = bytes.startsWith("\xFF\xFE");
    if (little || bytes.startsWith("\xFE\xFF")) {
        // A line feed of UTF-16 is two bytes at an even place: 0A 00, or 00 0A.
        for (qsizetype i = (bytes.size() - 2) & ~qsizetype(1); i >= 2; i -= 2) {
            if (little ? bytes[i] == '\n' && bytes[i + 1] == 0
                       : bytes[i] == 0 && bytes[i + 1] == '\n') {
                return i + 2;
            }
        }
        return 0;
    }
    return bytes.lastIndexOf('\n') + 1;
}

} // namespace

Result<std::unique_ptr<ImportSource>> ImportSource::openHead(const QString &path)
{
    Result<FileHead> head = readRegularFileHead(path, HeadBytes);
    if (!head) {
        return head.failure();
    }
    if (head->whole) {
        return fromBytes(std::move(head->bytes));
    }
    QByteArray bytes = std::move(head->bytes);
    // A binary log's records end where they may: the one cut short is not read. Text is cut
    // after its last whole line.
    if (!bytes.startsWith(QByteArrayView("MLVLG\0", 6))) {
        bytes.truncate(endOfLastLine(bytes));
    }
    Result<std::unique_ptr<ImportSource>> source = fromBytes(std::move(bytes));
    if (!source) {
        // A header longer than the head (a binary log's long notes, a preamble of megabytes):
        // the whole is read after all.
        return open(path);
    }
    (*source)->m_headOnly = true;
    return source;
}

Result<std::unique_ptr<ImportSource>> ImportSource::fromBytes(QByteArray bytes)
{
    if (bytes.isEmpty()) {
        return Failure{tr("It is empty."), FailureKind::Malformed};
    }
    const bool binary = bytes.startsWith(QByteArrayView("MLVLG\0", 6));
    // Text in UTF-16 (with its byte order mark) or in Windows-1252 is read as the UTF-8 it
    // stands for: only the header's names and units are not plain ASCII.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        const QString text = utf16(QByteArrayView(bytes).sliced(2));
        if (utf16.hasError()) {
            return Failure{tr("it begins as UTF-16 text, but is not"), FailureKind::Malformed};
        }
        bytes = text.toUtf8();
    } else if (!binary && !isUtf8(bytes)) {
        bytes = fromWindows1252(bytes).toUtf8();
    }
    const QByteArrayView view(bytes);
    Result<std::unique_ptr<ImportSource>> source = binary ? openMlg(view) : openDelimitedText(view);
    if (source) {
        // Moved, not copied: the views the source holds stay valid.
        (*source)->m_bytes = std::move(bytes);
    }
    return source;
}

} // namespace Veltrane
