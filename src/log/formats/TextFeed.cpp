// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/TextFeed.h"

#include <QByteArrayView>

#include <array>

namespace Veltrane {

namespace {

// What is looked at to tell UTF-8 from Windows-1252: a logger writes one encoding throughout.
constexpr qsizetype FirstBytes = qsizetype(1) << 20;

bool isUtf8(const QByteArray &bytes, bool whole)
{
    // Cut before a character that starts past the bytes looked at, not inside one.
    qsizetype cut = bytes.size();
    if (!whole) {
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut - 1]) & 0xC0) == 0x80) {
            --cut;
        }
        if (cut > 0 && static_cast<unsigned char>(bytes[cut - 1]) >= 0xC0) {
            --cut;
        }
    }
    return QByteArrayView(bytes).first(cut).isValidUtf8();
}

// Latin-1 but for 0x80 to 0x9F, where Windows-1252 puts €, quotes and dashes; written straight
// as UTF-8, with no text of two bytes a character between.
void appendWindows1252(QByteArray &into, QByteArrayView bytes)
{
    static constexpr std::array<char16_t, 32> High = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            into.append(c);
            continue;
        }
        const char16_t code = byte < 0xA0 ? High[byte - 0x80] : char16_t(byte);
        if (code < 0x800) {
            into.append(char(0xC0 | (code >> 6))).append(char(0x80 | (code & 0x3F)));
        } else {
            into.append(char(0xE0 | (code >> 12)))
                .append(char(0x80 | ((code >> 6) & 0x3F)))
                .append(char(0x80 | (code & 0x3F)));
        }
    }
}

} // namespace

TextFeed::~TextFeed() = default;

Result<std::unique_ptr<TextFeed>> TextFeed::open(const QString &path)
{
    Result<OpenedFile> opened = openRegularFile(path);
    if (!opened) {
        return opened.failure();
    }
    std::unique_ptr<TextFeed> feed(new TextFeed);
    feed->m_opened = std::move(*opened);
    feed->m_first = feed->m_opened.file->read(FirstBytes);
    const QByteArray &first = feed->m_first;
    if (first.startsWith(QByteArrayView("MLVLG\0", 6))) {
        feed->m_encoding = Encoding::Bytes;
    } else if (first.startsWith("\xFF\xFE")) {
        feed->m_encoding = Encoding::Utf16LE;
    } else if (first.startsWith("\xFE\xFF")) {
        feed->m_encoding = Encoding::Utf16BE;
    } else if (!isUtf8(first, first.size() >= feed->m_opened.size)) {
        feed->m_encoding = Encoding::Windows1252;
    }
    if (const Result<> back = feed->restart(); !back) {
        return back.failure();
    }
    return feed;
}

Result<> TextFeed::restart()
{
    if (const Result<> same = stillAsOpened(m_opened); !same) {
        return same;
    }
    const bool utf16 = m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE;
    // Past the byte order mark of UTF-16; a UTF-8 one is the reader's to skip.
    if (!m_opened.file->seek(utf16 ? 2 : 0)) {
        return Failure{m_opened.file->errorString(), FailureKind::Unreadable};
    }
    m_read = utf16 ? 2 : 0;
    m_decoder.reset();
    if (utf16) {
        m_decoder = std::make_unique<QStringDecoder>(m_encoding == Encoding::Utf16LE
                                                         ? QStringConverter::Utf16LE
                                                         : QStringConverter::Utf16BE);
    }
    return {};
}

Result<bool> TextFeed::readInto(QByteArray &into, qsizetype bytes)
{
    m_raw.resize(bytes);
    const qint64 got = m_opened.file->read(m_raw.data(), bytes);
    if (got < 0) {
        return Failure{m_opened.file->errorString(), FailureKind::Unreadable};
    }
    m_read += got;
    const QByteArrayView raw(m_raw.constData(), qsizetype(got));
    switch (m_encoding) {
    case Encoding::Utf8:
    case Encoding::Bytes:
        into.append(raw);
        break;
    case Encoding::Windows1252:
        appendWindows1252(into, raw);
        break;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const QString text = (*m_decoder)(raw);
        if (m_decoder->hasError()) {
            return Failure{tr("it begins as UTF-16 text, but is not"), FailureKind::Malformed};
        }
        into.append(text.toUtf8());
        break;
    }
    }
    if (got > 0) {
        return true;
    }
    // The end: all of the file, as it was when it was opened.
    if (m_read != m_opened.size) {
        return changedWhileRead();
    }
    if (const Result<> same = stillAsOpened(m_opened); !same) {
        return same.failure();
    }
    return false;
}

} // namespace Veltrane
