// SPDX-License-Identifier: MIT
#include "LineReader.h"

#include "TextDecoding.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <bit>
#include <cstring>

namespace Veltrane {
namespace {

constexpr quint64 kLowBits = 0x0101010101010101ULL;
constexpr quint64 kSevenBits = 0x7F7F7F7F7F7F7F7FULL;

// The high bit of each byte of the result is set exactly where a byte of word equals value.
quint64 byteMatches(quint64 word, unsigned char value)
{
    const quint64 x = word ^ (kLowBits * value);
    return ~(((x & kSevenBits) + kSevenBits) | x | kSevenBits);
}

// Counts line terminators in [begin, end): every LF, every CR, less each CR immediately followed
// by an LF inside the range. This runs over whole buffers when a step back re-reads a long log,
// so it works eight bytes at a time.
qint64 countLineEnds(const char *begin, const char *end)
{
    qint64 lineEnds = 0;
    const char *p = begin;
    if constexpr (std::endian::native == std::endian::little) {
        bool previousWasCr = false;
        for (; end - p >= 8; p += 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            const quint64 crs = byteMatches(word, '\r');
            const quint64 lfs = byteMatches(word, '\n');
            // An LF whose preceding byte is CR does not end a second line.
            const quint64 lfAfterCr = lfs & ((crs << 8) | (previousWasCr ? 0x80ULL : 0));
            lineEnds += std::popcount(crs) + std::popcount(lfs) - std::popcount(lfAfterCr);
            previousWasCr = (crs >> 63) != 0;
        }
    }
    for (; p < end; ++p) {
        if (*p == '\r' || (*p == '\n' && (p == begin || p[-1] != '\r'))) {
            ++lineEnds;
        }
    }
    return lineEnds;
}

// The first CR or LF in [begin, end), or end. Lines are usually short, but an overlong line of a
// binary file is skipped to its end through here, so it too works eight bytes at a time.
const char *findLineEnd(const char *begin, const char *end)
{
    const char *p = begin;
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            const quint64 terminators = byteMatches(word, '\r') | byteMatches(word, '\n');
            if (terminators != 0) {
                return p + std::countr_zero(terminators) / 8;
            }
        }
    }
    while (p < end && *p != '\n' && *p != '\r') {
        ++p;
    }
    return p;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Veltrane::LineReader", text);
}

} // namespace

LineReader::LineReader() : m_buffer(BufferBytes) {}

LineReader::~LineReader() = default;

std::unique_ptr<LineReader> LineReader::open(const QString &path, QString &errorString)
{
    const QFileInfo info(path);
    if (path.isEmpty()) {
        errorString = tr("No file name was given.");
        return nullptr;
    }
    if (!info.exists()) {
        errorString = tr("The file does not exist.");
        return nullptr;
    }
    if (info.isDir()) {
        errorString = tr("It is a folder, not a log file.");
        return nullptr;
    }
    if (!info.isFile()) {
        errorString = tr("It is not a regular file.");
        return nullptr;
    }
    std::unique_ptr<LineReader> reader(new LineReader);
    reader->m_file.setFileName(path);
    if (!reader->m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        errorString = reader->m_file.errorString();
        return nullptr;
    }
    return reader;
}

bool LineReader::refill()
{
    if (failed()) {
        return false;
    }
    const qint64 count = m_file.read(m_buffer.data(), static_cast<qint64>(m_buffer.size()));
    if (count < 0) {
        m_errorString = m_file.errorString();
        if (m_errorString.isEmpty()) {
            m_errorString = tr("The file could not be read.");
        }
        return false;
    }
    m_pos = 0;
    m_end = static_cast<qsizetype>(count);
    return count > 0;
}

bool LineReader::ensureData()
{
    for (;;) {
        if (m_pos == m_end && !refill()) {
            return false;
        }
        if (m_swallowLf) {
            m_swallowLf = false;
            if (m_buffer[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        return true;
    }
}

bool LineReader::atEnd()
{
    return !ensureData();
}

void LineReader::consumeLine(bool keep)
{
    m_line.clear();
    if (!ensureData()) {
        return;
    }
    for (;;) {
        const char *begin = m_buffer.data() + m_pos;
        const char *end = m_buffer.data() + m_end;
        const char *const p = findLineEnd(begin, end);
        if (keep && m_line.size() < MaxLineBytes) {
            m_line.append(begin, std::min<qsizetype>(p - begin, MaxLineBytes - m_line.size()));
        }
        if (p < end) {
            m_pos = (p - m_buffer.data()) + 1;
            if (*p == '\r') {
                m_swallowLf = true;
            }
            return;
        }
        m_pos = m_end;
        if (!refill()) {
            return; // the file ends inside the line: it is the last line
        }
    }
}

bool LineReader::readLine(QString &line)
{
    if (atEnd()) {
        return false;
    }
    consumeLine(true);
    if (failed()) {
        return false;
    }
    line = decodeLogLine(m_line.constData(), m_line.size());
    return true;
}

qint64 LineReader::skipLines(qint64 count)
{
    qint64 skipped = 0;
    bool insideLine = false; // a skipped buffer ended part-way through a line
    while (skipped < count) {
        if (!ensureData()) {
            if (insideLine && !failed()) {
                ++skipped; // the file ended inside that line, which is its last
            }
            break;
        }
        const char *begin = m_buffer.data() + m_pos;
        const char *end = m_buffer.data() + m_end;
        const qint64 lineEnds = countLineEnds(begin, end);
        if (lineEnds < count - skipped) {
            skipped += lineEnds;
            m_swallowLf = end[-1] == '\r';
            insideLine = end[-1] != '\r' && end[-1] != '\n';
            m_pos = m_end;
            continue;
        }
        // The last line to skip ends inside this buffer.
        for (; skipped < count; ++skipped) {
            consumeLine(false);
        }
    }
    return skipped;
}

} // namespace Veltrane
