// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace Veltrane {

// Reads one log file forward, a line at a time. A line ends at LF, CRLF or a lone CR; a final line
// without a terminator is still a line. Lines longer than MaxLineBytes are cut there and the rest
// of the line is skipped, so a binary or newline-free file costs bounded memory.
class LineReader final {
public:
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    static constexpr qsizetype BufferBytes = 256 * 1024;

    // Refuses anything but a regular file before opening it: a FIFO would block the open and a
    // device such as /dev/zero would never end. Returns nullptr and sets errorString on failure.
    static std::unique_ptr<LineReader> open(const QString &path, QString &errorString);

    ~LineReader();
    Q_DISABLE_COPY_MOVE(LineReader)

    // True when no further line can be read, a failed read included (see failed()).
    bool atEnd();
    // Reads the next line into line; returns false when there was none or the read failed.
    bool readLine(QString &line);
    // Skips up to count lines without decoding them; returns how many were skipped.
    qint64 skipLines(qint64 count);

    QString fileName() const { return m_file.fileName(); }
    bool failed() const { return !m_errorString.isEmpty(); }
    const QString &errorString() const { return m_errorString; }

private:
    LineReader();

    bool refill();
    bool ensureData();
    void consumeLine(bool keep);

    QFile m_file;
    std::vector<char> m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    // A line ended at CR on the last byte of a buffer; an LF that follows belongs to it.
    bool m_swallowLf = false;
    QByteArray m_line;
    QString m_errorString;
};

} // namespace Veltrane
