// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/LineReader.h"

#include "log/file/LineEnds.h"
#include "log/file/RecordIndex.h"
#include "log/file/TextDecoding.h"

#include <QFileInfo>

#include <bit>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Veltrane {

LineReader::LineReader() = default;

LineReader::~LineReader() = default;

Result<std::unique_ptr<LineReader>> LineReader::open(const QString &path, qsizetype readBytes)
{
    if (path.isEmpty()) {
        return Failure{tr("No file name was given.")};
    }
    if (const FileLook look = lookAtPath(path); !look.found()) {
#ifdef Q_OS_UNIX
        if (look.error != ENOENT) {
            return Failure{
                systemErrorText(look.error)}; // "File name too long", "Permission denied"
        }
#endif
        // A name the system spells in bytes that are not UTF-8 reaches us with replacement marks,
        // and no file has that name.
        if (path.contains(QChar::ReplacementCharacter)) {
            return Failure{tr("Its name is not valid UTF-8, so it cannot be opened by that name. "
                              "Rename the file (in a file manager, or with mv) and open it "
                              "again.")};
        }
        return Failure{tr("The file does not exist."), FailureKind::Missing};
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        return Failure{tr("It is a folder, not a log file.")};
    }
    if (!info.isFile()) {
        return Failure{tr("It is not a regular file.")};
    }
    std::unique_ptr<LineReader> reader(new LineReader);
    reader->m_readBytes = reader->m_nextRead = std::max<qsizetype>(1, readBytes);
    reader->m_path = path;
    reader->m_nativePath = QFile::encodeName(path);
    reader->m_file.setFileName(path);
#ifdef Q_OS_UNIX
    // O_NONBLOCK is ignored by ordinary files and honoured by those, like /proc/kmsg, whose
    // reads would otherwise wait for ever.
    const int descriptor =
        ::open(reader->m_nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return Failure{systemErrorText(errno), FailureKind::Unreadable};
    }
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
    const FileLook opened = lookAtOpenFile(reader->handle(), path);
    if (!opened.found()) {
        return Failure{systemErrorText(opened.error)};
    }
    reader->recordLook(opened.identity);
    return reader;
}

Result<> LineReader::readBytesAt(qint64 offset, qint64 size, QByteArray &into)
{
    into.resize(qsizetype(size));
    qint64 held = 0;
#ifdef Q_OS_UNIX
    while (held < size) {
        const ssize_t got =
            ::pread(handle(), into.data() + held, std::size_t(size - held), off_t(offset + held));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Failure{systemErrorText(errno), FailureKind::Unreadable};
        }
        if (got == 0) {
            break;
        }
        held += got;
    }
#else
    const qint64 was = m_file.pos();
    if (m_file.seek(offset)) {
        held = std::max<qint64>(0, m_file.read(into.data(), size));
    }
    m_file.seek(was);
#endif
    if (held < size) {
        return Failure{tr("The log was cut shorter while it was read."), FailureKind::Unreadable};
    }
    return {};
}

void LineReader::recordLook(const FileIdentity &identity)
{
    m_lastLook = identity;
    m_lastLookRacy = lookIsRacy(identity);
}

void LineReader::attachIndex(RecordIndex &index)
{
    m_index = &index;
    switch (index.match(m_path, m_lastLook)) {
    case RecordIndex::Match::Same:
        return;
    case RecordIndex::Match::SameFile: {
        FileHasher file(m_file);
        index.keepUnchangedEntries(m_lastLook, file);
        if (!file.readerPositionKept()) {
            fail(m_file.errorString());
        }
        return;
    }
    case RecordIndex::Match::Other:
        index.restart(m_path, m_lastLook);
        return;
    }
}

void LineReader::startAt(const RecordIndex::Entry &entry)
{
    if (m_lineNumber == 0 && m_bufferOffset + m_pos == 0) {
        seekTo(entry.line, entry.offset, entry.hashBefore);
    }
}

void LineReader::seekTo(qint64 line, qint64 offset, ContentHash hashBefore)
{
    if (!m_file.seek(offset)) {
        return; // reading on from here is slower but as exact
    }
    m_bufferOffset = offset;
    m_pos = m_end = 0;
    m_nextLf = -1;
    m_swallowLf = false;
    m_lineOpen = false;
    m_lineNumber = line;
    m_hash = hashBefore;
    m_hashedTo = offset;
    m_nextRead = std::min(ReadAfterSeekBytes, m_readBytes);
}

void LineReader::fail(const QString &reason)
{
    m_errorString = reason.isEmpty() ? tr("The file could not be read.") : reason;
}

bool LineReader::failWithChange(LogChange change, const QString &reason)
{
    m_change = change;
    fail(reason);
    return false;
}

void LineReader::feedHashTo(qint64 offset)
{
    if (m_hashing && offset > m_hashedTo) {
        m_hash.feed(m_buffer.get() + (m_hashedTo - m_bufferOffset), offset - m_hashedTo);
        m_hashedTo = offset;
    }
}

bool LineReader::checkFile()
{
    if (failed()) {
        return false;
    }
    const FileLook named = lookAtNativePath(m_nativePath);
    if (!named.found()) {
#ifdef Q_OS_UNIX
        if (named.error == ENOENT) {
            return failWithChange(LogChange::Deleted, tr("It has been deleted."));
        }
#endif
        return failWithChange(LogChange::Unreachable, systemErrorText(named.error));
    }
    const std::optional<FileIdentity> open = lookAtOwnFile();
    if (!open) {
        return false;
    }
    if (!named.identity.isSameFile(*open)) {
        return failWithChange(LogChange::Replaced, tr("It has been replaced by another file."));
    }
    if (*open == m_lastLook && !m_lastLookRacy) {
        return true;
    }
    return checkReadPartUnchanged(*open);
}

std::optional<FileIdentity> LineReader::lookAtOwnFile()
{
    const FileLook open = lookAtOpenFile(handle(), m_path);
    if (!open.found()) {
        fail(systemErrorText(open.error));
        return std::nullopt;
    }
    return open.identity;
}

void LineReader::checkReadPartInBackground(std::function<void()> changeFound)
{
    if (!PrefixCheck::available()) {
        return;
    }
    m_changeFound = std::move(changeFound);
    m_checkInBackground = true;
    m_prefixCheck = std::make_unique<PrefixCheck>();
    QObject::connect(m_prefixCheck.get(), &PrefixCheck::changeFound, m_prefixCheck.get(), [this] {
        if (m_changeFound) {
            m_changeFound();
        }
    });
}

bool LineReader::prefixCheckPending()
{
    return m_prefixCheck && m_prefixCheck->pending();
}

int LineReader::prefixCheckPercent() const
{
    return m_prefixCheck ? m_prefixCheck->percent() : 100;
}

bool LineReader::finishPrefixCheck()
{
    if (m_prefixCheck && !m_prefixCheck->finish()) {
        return checkOpenFile();
    }
    return !failed();
}

std::optional<RecordIndex::Entry> LineReader::here()
{
    if (!m_hashing || m_lineOpen || m_swallowLf || failed()) {
        return std::nullopt;
    }
    const qint64 at = m_bufferOffset + m_pos;
    feedHashTo(at);
    return RecordIndex::Entry{m_lineNumber, at, m_hash};
}

bool LineReader::checkOpenFile()
{
    if (m_prefixCheck && m_prefixCheck->changed()) {
        return failWithChange(LogChange::Rewritten,
                              tr("It has been written over: what was read is no longer there."));
    }
    const std::optional<FileIdentity> open = lookAtOwnFile();
    if (!open) {
        return false;
    }
    // Only a write moves the times; a look too soon after one is left to the next checkFile(),
    // so that a refill does not hash the file again at every read at the end of a growing log.
    return *open == m_lastLook || checkReadPartUnchanged(*open);
}

bool LineReader::checkReadPartUnchanged(const FileIdentity &now)
{
    const qint64 readTo = m_bufferOffset + m_pos;
    if (now.size < readTo) {
        return failWithChange(LogChange::Shortened,
                              tr("It has become shorter than what was read of it."));
    }
    feedHashTo(readTo);
    if (!m_hashing) {
        return dropReadAhead(now);
    }
    // A log that grew, as a logger appends to it: what was read is checked on a worker, and the
    // reader reads on. Only the byte at the boundary is looked at here.
    const bool undecided = m_prefixCheck && m_prefixCheck->takeUndecided();
    if (m_prefixCheck && m_checkInBackground && !undecided && now.isSameFile(m_lastLook) &&
        now.size >= m_lastLook.size && readTo <= m_lastLook.size) {
        FileHasher boundary(m_file);
        const bool crThenLf = !m_swallowLf && readTo > 0 && boundary.byteAt(readTo - 1) == '\r' &&
                              boundary.byteAt(readTo) == '\n';
        if (!boundary.readerPositionKept()) {
            fail(m_file.errorString());
            return false;
        }
        if (crThenLf) {
            return failWithChange(
                LogChange::Rewritten,
                tr("It has been written over: what was read is no longer there."));
        }
        m_prefixCheck->check(handle(), readTo, m_hash);
        return dropReadAhead(now);
    }
    FileHasher file(m_file);
    ContentHash fresh;
    const bool same = file.hash(0, readTo, fresh) == readTo && fresh == m_hash &&
                      // a line that ended at a CR now followed by an LF would end later
                      (m_swallowLf || readTo == 0 || file.byteAt(readTo - 1) != '\r' ||
                       file.byteAt(readTo) != '\n');
    if (!file.readerPositionKept()) {
        fail(m_file.errorString());
        return false;
    }
    if (!same) {
        return failWithChange(LogChange::Rewritten,
                              tr("It has been written over: what was read is no longer there."));
    }
    return dropReadAhead(now);
}

bool LineReader::dropReadAhead(const FileIdentity &now)
{
    const qint64 readTo = m_bufferOffset + m_pos;
    // What was read ahead may have changed: it is read again from the file.
    if (m_end > m_pos) {
        m_end = m_pos;
        m_nextLf = -1;
        if (!m_file.seek(readTo)) {
            fail(m_file.errorString());
            return false;
        }
    }
    recordLook(now);
    return true;
}

bool LineReader::refill()
{
    if (failed()) {
        return false;
    }
    feedHashTo(m_bufferOffset + m_end);
    if (!checkOpenFile()) {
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
    m_bufferOffset += m_end;
    m_pos = 0;
    m_end = static_cast<qsizetype>(count);
    m_nextLf = -1;
    return count > 0;
}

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
            scanRestOfLine(LineBytes::Pass);
            if (m_lineOpen || failed()) {
                return false;
            }
            continue;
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

// The first CR or LF in [begin, end), or end. The position of the next LF is kept for the whole
// buffer, so that a file of lone CRs is not searched for an LF again at every line.
const char *LineReader::findLineEnd(const char *begin, const char *end)
{
    const char *const buffer = m_buffer.get();
    if (m_nextLf < begin - buffer) {
        const void *const lf = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin));
        m_nextLf = (lf != nullptr ? static_cast<const char *>(lf) : end) - buffer;
    }
    const char *const lf = buffer + m_nextLf;
    const void *const cr = std::memchr(begin, '\r', static_cast<std::size_t>(lf - begin));
    return cr != nullptr ? static_cast<const char *>(cr) : lf;
}

void LineReader::noteLineStartIfWanted()
{
    if (m_hashing && m_index != nullptr && m_lineNumber == m_index->nextWantedLine()) {
        feedHashTo(m_bufferOffset + m_pos);
        m_index->noteLineStart(m_lineNumber, m_hashedTo, m_hash);
    }
}

void LineReader::consumeLine(LineBytes bytes)
{
    m_line.resize(0);
    m_lineCut = false;
    m_lineBytes = 0;
    if (!ensureData()) {
        return;
    }
    noteLineStartIfWanted();
    ++m_lineNumber;
    scanRestOfLine(bytes);
}

void LineReader::scanRestOfLine(LineBytes bytes)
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
        if (bytes == LineBytes::Keep) {
            const qsizetype room = MaxLineBytes - m_line.size();
            m_line.append(begin, std::min<qsizetype>(p - begin, room));
            if (!m_lineCut && p - begin > room) {
                m_lineCut = true;
                m_afterCut = QByteArray(begin + room, std::min<qsizetype>(3, p - begin - room));
            }
        }
        if (p < end) {
            m_pos = (p - m_buffer.get()) + 1;
            m_swallowLf = *p == '\r';
            m_lineOpen = false;
            return;
        }
        m_pos = m_end;
        if (!refill()) {
            // The file ends inside the line: it is the last line, unless the file grows.
            m_lineOpen = !failed();
            return;
        }
    }
}

bool LineReader::readLineBytes(QByteArrayView &bytes)
{
    if (atEnd()) {
        return false;
    }
    // A line that ends inside the buffer is handed out where it lies, without a copy.
    const char *const begin = m_buffer.get() + m_pos;
    const char *const end = m_buffer.get() + m_end;
    if (const LineEnds found = findLineEnds(begin, end, 1);
        found.count == 1 && found.after - 1 - begin <= MaxLineBytes) {
        noteLineStartIfWanted();
        ++m_lineNumber;
        m_lineCut = false;
        bytes = QByteArrayView(begin, found.after - 1 - begin);
        m_pos = found.after - m_buffer.get();
        m_swallowLf = found.after[-1] == '\r';
        return true;
    }
    consumeLine(LineBytes::Keep);
    if (failed()) {
        return false;
    }
    bytes = m_line;
    return true;
}

bool LineReader::readLinesInBuffer(QByteArrayView *lines, qsizetype count, quint32 wanted)
{
    Q_ASSERT(count <= 32);
    if (count <= 0 || atEnd()) {
        return false;
    }
    if (m_hashing && m_index != nullptr && m_index->nextWantedLine() >= m_lineNumber &&
        m_index->nextWantedLine() < m_lineNumber + count) {
        return false;
    }
    const char *const buffer = m_buffer.get();
    const char *const end = buffer + m_end;
    const char *lineStart = buffer + m_pos;
    const char *lastEnd = nullptr;
    qsizetype found = 0;
    bool prevIsCr = false;
    for (const char *block = lineStart; found < count; block += LineEndBlockBytes) {
        if (block >= end || block - lineStart > MaxLineBytes) {
            return false;
        }
        quint64 bits = 0;
        if (end - block >= LineEndBlockBytes) {
            bits = lineEndBits(block, prevIsCr);
        } else {
            // The buffer's last bytes, one at a time: no block may be read past its end.
            for (qsizetype i = 0; i < end - block; ++i) {
                const bool afterCr = i == 0 ? prevIsCr : block[i - 1] == '\r';
                bits |= quint64(block[i] == '\r' || (block[i] == '\n' && !afterCr)) << i;
            }
        }
        prevIsCr = end - block >= LineEndBlockBytes && block[LineEndBlockBytes - 1] == '\r';
        // The lines that end in this block and are not wanted are passed by all at once.
        const int inBlock = countBits(bits);
        const quint32 here = inBlock >= 32 ? ~0u : (1u << inBlock) - 1;
        if (bits != 0 && found + inBlock <= count && ((wanted >> found) & here) == 0) {
            found += inBlock;
            lastEnd = block + (63 - std::countl_zero(bits));
            lineStart = lastEnd + 1;
            if (*lastEnd == '\r' && lineStart < end && *lineStart == '\n') {
                ++lineStart; // the LF of a CRLF
            }
            continue;
        }
        for (; bits != 0 && found < count; bits &= bits - 1) {
            const char *const lineEnd = block + std::countr_zero(bits);
            if (((wanted >> found) & 1u) != 0) {
                if (lineEnd - lineStart > MaxLineBytes) {
                    return false;
                }
                lines[found] = QByteArrayView(lineStart, lineEnd - lineStart);
            }
            ++found;
            lastEnd = lineEnd;
            lineStart = lineEnd + 1;
            if (*lineEnd == '\r' && lineStart < end && *lineStart == '\n') {
                ++lineStart; // the LF of a CRLF
            }
        }
    }
    m_lineNumber += count;
    m_pos = lineStart - buffer;
    // A CR on the buffer's last byte: an LF the next read starts with is its own.
    m_swallowLf = *lastEnd == '\r' && lineStart == lastEnd + 1;
    m_lineCut = false;
    return true;
}

qint64 LineReader::readRecordsInBuffer(int linesPerRecord, QByteArrayView *firstLines,
                                       qint64 maxRecords)
{
    if (maxRecords <= 0 || linesPerRecord <= 0 || atEnd()) {
        return 0;
    }
    qint64 records = 0;
    while (records < maxRecords) {
        noteLineStartIfWanted();
        qint64 room = maxRecords - records;
        // An index entry is noted only where a record starts: the records are read up to the
        // next entry, and one that an entry falls inside is left to the line by line reading.
        if (m_hashing && m_index != nullptr && m_index->nextWantedLine() > m_lineNumber) {
            room = std::min(room, (m_index->nextWantedLine() - m_lineNumber) / linesPerRecord);
        }
        const LineEnds found =
            findRecords(m_buffer.get() + m_pos, m_buffer.get() + m_end, linesPerRecord, room,
                        MaxLineBytes, firstLines + records);
        if (found.count == 0) {
            break;
        }
        records += found.count;
        m_lineNumber += found.count * linesPerRecord;
        m_pos = found.after - m_buffer.get();
        // A CR on the buffer's last byte: an LF the next read starts with is its own.
        m_swallowLf = found.after[-1] == '\r';
        m_lineCut = false;
        if (found.count < room) {
            break;
        }
    }
    return records;
}

QString LineReader::decodeLine(QByteArrayView bytes) const
{
    return m_lineCut ? decodeCutLogLine(bytes.data(), bytes.size(), m_afterCut)
                     : decodeLogLine(bytes.data(), bytes.size());
}

bool LineReader::readLine(QString &line)
{
    QByteArrayView bytes;
    if (!readLineBytes(bytes)) {
        return false;
    }
    line = decodeLine(bytes);
    return true;
}

qint64 LineReader::skipLines(qint64 count)
{
    const qint64 first = m_lineNumber;
    const qint64 target = first + std::max<qint64>(count, 0);
    if (m_index != nullptr) {
        // A seek costs a few system calls; a little way ahead, reading on is cheaper.
        constexpr qint64 ReadOnRatherThanSeekBytes = 24 * 1024;
        if (const auto entry = m_index->entryAtOrBefore(target);
            entry && entry->line > first &&
            entry->offset - (m_bufferOffset + m_pos) > ReadOnRatherThanSeekBytes) {
            seekTo(entry->line, entry->offset, entry->hashBefore);
        }
    }
    while (m_lineNumber < target && !atEnd()) {
        noteLineStartIfWanted();
        qint64 batch = target - m_lineNumber;
        if (m_hashing && m_index != nullptr && m_index->nextWantedLine() > m_lineNumber) {
            batch = std::min(batch, m_index->nextWantedLine() - m_lineNumber);
        }
        // The lines that end inside the buffer are passed at once; a line that runs past its
        // end is read on through the next reads.
        const LineEnds found = findLineEnds(m_buffer.get() + m_pos, m_buffer.get() + m_end, batch);
        if (found.count == 0) {
            consumeLine(LineBytes::Pass);
            continue;
        }
        m_lineNumber += found.count;
        m_pos = found.after - m_buffer.get();
        m_swallowLf = found.after[-1] == '\r';
    }
    return m_lineNumber - first;
}

} // namespace Veltrane
