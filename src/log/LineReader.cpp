// SPDX-License-Identifier: MIT
#include "log/LineReader.h"

#include "log/RecordIndex.h"
#include "log/TextDecoding.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Veltrane {

LineReader::LineReader() = default;

LineReader::~LineReader() = default;

// The path is checked in order (empty, missing, folder, not a regular file), each case with its
// own message. readBytes is raised to at least 1.
Result<std::unique_ptr<LineReader>> LineReader::open(const QString &path, qsizetype readBytes)
{
    const QFileInfo info(path);
    if (path.isEmpty()) {
        return Failure{tr("No file name was given.")};
    }
    if (!info.exists()) {
        return Failure{tr("The file does not exist.")};
    }
    if (info.isDir()) {
        return Failure{tr("It is a folder, not a log file.")};
    }
    if (!info.isFile()) {
        return Failure{tr("It is not a regular file.")};
    }
    std::unique_ptr<LineReader> reader(new LineReader);
    reader->m_readBytes = reader->m_nextRead = std::max<qsizetype>(1, readBytes);
    reader->m_path = path;
    reader->m_file.setFileName(path);
#ifdef Q_OS_UNIX
    // O_NONBLOCK is ignored by ordinary files and honoured by those, like /proc/kmsg, whose
    // reads would otherwise wait for ever.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return Failure{qt_error_string(errno)};
    }
    // AutoCloseHandle gives the descriptor to m_file; when the open fails the descriptor is closed
    // here so it does not stay open.
    if (!reader->m_file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                             QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return Failure{reader->m_file.errorString()};
    }
#else
    if (!reader->m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return Failure{reader->m_file.errorString()};
    }
#endif
    return reader;
}

// fstat on the open handle describes the file being read even when the path has been replaced
// since.
FileIdentity LineReader::identity() const
{
    FileIdentity identity;
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::fstat(m_file.handle(), &status) != 0) {
        return identity; // size -1: matches no index
    }
    identity.device = static_cast<quint64>(status.st_dev);
    identity.inode = static_cast<quint64>(status.st_ino);
    identity.size = static_cast<qint64>(status.st_size);
#ifdef Q_OS_LINUX
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
#else
    identity.modifiedNs = qint64(status.st_mtime) * 1000000000;
    identity.changedNs = qint64(status.st_ctime) * 1000000000;
#endif
#else
    const QFileInfo info(m_path);
    identity.size = info.size();
    identity.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    identity.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
#endif
    return identity;
}

// Reads at most RecordIndex::TailBytes bytes ending at end; the start is clamped at 0, so a short
// file gives all its bytes before end.
QByteArray LineReader::bytesBefore(qint64 end)
{
    // Only called before the first read, so the read position goes back to the start.
    const qint64 begin = std::max<qint64>(0, end - RecordIndex::TailBytes);
    QByteArray bytes;
    if (m_file.seek(begin)) {
        bytes = m_file.read(end - begin);
    }
    m_file.seek(0);
    return bytes;
}

// The index is kept when it matches. When the file only grew, it is kept if the bytes before its
// old size still equal its tail, that is when the file was only appended to, and is then extended.
// Anything else restarts it. bytesBefore moves the read position back to 0, so this must come
// before the first read.
void LineReader::attachIndex(RecordIndex &index)
{
    m_index = &index;
    const FileIdentity now = identity();
    switch (index.match(m_path, now)) {
    case RecordIndex::Match::Same:
        return;
    case RecordIndex::Match::Grew:
        if (bytesBefore(index.identity().size) == index.tail()) {
            index.grewTo(now, bytesBefore(now.size));
            return;
        }
        break;
    case RecordIndex::Match::Other:
        break;
    }
    index.restart(m_path, now, bytesBefore(now.size));
}

// On success, the buffer is emptied so the next read starts at offset, counted as line number
// line. When the seek fails, nothing changes and reading goes on line by line from where it was.
void LineReader::seekToLine(qint64 line, qint64 offset)
{
    if (!m_file.seek(offset)) {
        return; // reading on from here is slower but as exact
    }
    m_bufferOffset = offset;
    m_pos = m_end = 0;
    m_nextLf = -1;
    m_swallowLf = false;
    m_lineOpen = false;
    m_bytesBeforeRead.clear();
    m_lineNumber = line;
    // Only the first read after the jump is capped; refill sets m_nextRead back to m_readBytes.
    m_nextRead = std::min(ReadAfterSeekBytes, m_readBytes);
}

// An empty reason is replaced by a general message, so a failure always carries text.
void LineReader::fail(const QString &reason)
{
    m_errorString = reason.isEmpty() ? tr("The file could not be read.") : reason;
}

// Reads again the same number of bytes ending at the next read position and compares them with the
// saved ones; a short read or any difference gives false.
bool LineReader::bytesBeforeReadUnchanged() const
{
#ifdef Q_OS_UNIX
    const qint64 position = m_bufferOffset + m_end;
    QByteArray now(m_bytesBeforeRead.size(), Qt::Uninitialized);
    const ssize_t count = ::pread(m_file.handle(), now.data(), static_cast<std::size_t>(now.size()),
                                  static_cast<off_t>(position - now.size()));
    return count == now.size() && now == m_bytesBeforeRead;
#else
    return true;
#endif
}

// Saves up to ReadGuardBytes from the end of the current buffer before replacing it. When a read
// returns nothing, m_end becomes 0 and the saved bytes stay, so the next refill, after the file
// grows, still checks the bytes before the same position. The buffer only ever grows.
bool LineReader::refill()
{
    if (failed()) {
        return false;
    }
    // A log that was cut and has grown again would otherwise be read on from the middle of a
    // line: the bytes just before the read position must be the ones read there.
    if (m_end > 0) {
        const qsizetype kept = std::min<qsizetype>(ReadGuardBytes, m_end);
        m_bytesBeforeRead = QByteArray(m_buffer.get() + m_end - kept, kept);
    }
    if (!m_bytesBeforeRead.isEmpty() && !bytesBeforeReadUnchanged()) {
        fail(tr("It changed on disk while it was read: what was read is no longer there."));
        return false;
    }
    if (m_capacity < m_nextRead) {
        m_buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(m_nextRead));
        m_capacity = m_nextRead;
    }
    const qint64 count = m_file.read(m_buffer.get(), m_nextRead);
    m_nextRead = m_readBytes;
    if (count < 0) {
        fail(m_file.errorString());
        return false;
    }
    // m_bufferOffset stays the file offset of the buffer's first byte.
    m_bufferOffset += m_end;
    m_pos = 0;
    m_end = static_cast<qsizetype>(count);
    m_nextLf = -1;
    return count > 0;
}

// Loops until m_pos is at the first byte of a new line. The rest of a line left open at the end of
// the file is scanned and thrown away once more bytes arrive, and an LF that follows a CR is
// skipped even when it starts the next buffer.
bool LineReader::ensureData()
{
    if (failed()) {
        return false;
    }
    for (;;) {
        if (m_pos == m_end && !refill()) {
            return false;
        }
        if (m_lineOpen) {
            // The file has grown since it ended inside a line: that line was read already.
            scanRestOfLine(false);
            if (m_lineOpen || failed()) {
                return false;
            }
            continue;
        }
        if (m_swallowLf) {
            m_swallowLf = false;
            // The CR ended the previous buffer, so its LF can be the first byte here.
            if (m_buffer[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        return true;
    }
}

// Can read from the file, so its answer may change once the file grows.
bool LineReader::atEnd()
{
    return !ensureData();
}

// The first CR or LF in [begin, end), or end. The position of the next LF is kept for the whole
// buffer, so that a file of lone CRs is not searched for an LF again at every line.
const char *LineReader::findLineEnd(const char *begin, const char *end)
{
    const char *const buffer = m_buffer.get();
    // m_nextLf is kept as an index into the buffer and searched for again only once begin has
    // passed it; refill sets it to -1 to force a new search. E.g. in "a", CR, "b", CR, "c", LF,
    // the LF at 5 is found once, and later calls only look for a CR before it.
    if (m_nextLf < begin - buffer) {
        const void *const lf = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin));
        m_nextLf = (lf != nullptr ? static_cast<const char *>(lf) : end) - buffer;
    }
    const char *const lf = buffer + m_nextLf;
    const void *const cr = std::memchr(begin, '\r', static_cast<std::size_t>(lf - begin));
    return cr != nullptr ? static_cast<const char *>(cr) : lf;
}

void LineReader::consumeLine(bool keep)
{
    m_line.clear();
    m_lineCut = false;
    m_lineBytes = 0;
    if (!ensureData()) {
        return;
    }
    // The start offset is noted only for the line the index asks for next, before the line number
    // moves on.
    if (m_index != nullptr && m_lineNumber == m_index->nextWantedLine()) {
        m_index->noteLineStart(m_lineNumber, m_bufferOffset + m_pos);
    }
    ++m_lineNumber;
    scanRestOfLine(keep);
}

// A line may span several refills; m_lineBytes counts all its bytes against LongestLineBytes. With
// keep set, at most MaxLineBytes are kept, along with up to 3 bytes after the cut for the decoder.
void LineReader::scanRestOfLine(bool keep)
{
    for (;;) {
        const char *begin = m_buffer.get() + m_pos;
        const char *end = m_buffer.get() + m_end;
        const char *const p = findLineEnd(begin, end);
        m_lineBytes += p - begin;
        if (m_lineBytes > LongestLineBytes) {
            m_lineOpen = false;
            fail(tr("It has a line longer than 16 MiB, so it is not a log file."));
            return;
        }
        if (keep) {
            const qsizetype room = MaxLineBytes - m_line.size();
            m_line.append(begin, std::min<qsizetype>(p - begin, room));
            if (!m_lineCut && p - begin > room) {
                m_lineCut = true;
                m_afterCut = QByteArray(begin + room, std::min<qsizetype>(3, p - begin - room));
            }
        }
        if (p < end) {
            m_pos = (p - m_buffer.get()) + 1;
            // After a CR, an LF that follows is swallowed by ensureData before the next line.
            m_swallowLf = *p == '\r';
            m_lineOpen = false;
            return;
        }
        // m_pos is set to m_end before refill, so refill keeps the guard bytes from the whole
        // buffer.
        m_pos = m_end;
        if (!refill()) {
            // The file ends inside the line: it is the last line, unless the file grows.
            m_lineOpen = !failed();
            return;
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
    // A cut line is decoded with the bytes after the cut.
    line = m_lineCut ? decodeCutLogLine(m_line.constData(), m_line.size(), m_afterCut)
                     : decodeLogLine(m_line.constData(), m_line.size());
    return true;
}

qint64 LineReader::skipLines(qint64 count)
{
    const qint64 first = m_lineNumber;
    const qint64 target = first + std::max<qint64>(count, 0);
    if (m_index != nullptr) {
        if (const auto entry = m_index->entryAtOrBefore(target); entry && entry->line > first) {
            seekToLine(entry->line, entry->offset);
        }
    }
    while (m_lineNumber < target && !atEnd()) {
        consumeLine(false);
    }
    return m_lineNumber - first;
}

} // namespace Veltrane
