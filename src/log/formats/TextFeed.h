// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/RegularFile.h"
#include "base/Result.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringDecoder>

#include <memory>

namespace Veltrane {

// The text of a source file read as UTF-8 a piece at a time, however large the file: UTF-16
// (with its byte order mark) and Windows-1252 are decoded as they are read, so that an import
// holds a few megabytes of its source, never the whole. A file that is not a regular one is
// refused at once; one cut, grown or written over while it is read is refused at its end.
class TextFeed final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::TextFeed)
public:
    // Bytes: a binary log, read as it stands.
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252, Bytes };

    static Result<std::unique_ptr<TextFeed>> open(const QString &path);
    ~TextFeed();
    Q_DISABLE_COPY_MOVE(TextFeed)

    // The first bytes of the file as they stand, undecoded: what tells a binary log.
    const QByteArray &firstBytes() const { return m_first; }
    qint64 fileSize() const { return m_opened.size; }
    Encoding encoding() const { return m_encoding; }

    // Appends about bytes more of the text to into (fewer at the end); false once the text has
    // ended. Why the file cannot be read, or changed while it was.
    Result<bool> readInto(QByteArray &into, qsizetype bytes);
    // Back to the start of the text, as the file was when it was opened.
    Result<> restart();
    // How far into the file the text read so far goes, in percent.
    int percentRead() const { return m_opened.size > 0 ? int(m_read * 100 / m_opened.size) : 100; }

private:
    TextFeed() = default;

    OpenedFile m_opened;
    qint64 m_read = 0;
    QByteArray m_first;
    Encoding m_encoding = Encoding::Utf8;
    std::unique_ptr<QStringDecoder> m_decoder;
    QByteArray m_raw;
};

} // namespace Veltrane
