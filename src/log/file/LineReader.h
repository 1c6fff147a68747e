// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/file/ContentHash.h"
#include "log/file/FileLook.h"
#include "log/file/PrefixCheck.h"
#include "log/file/RecordIndex.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Veltrane {

// What happened to a log underneath its reader, when reading it on would show what is no longer
// in it.
enum class LogChange {
    None,
    Shortened,   // cut below what was read
    Replaced,    // its path names another file now
    Deleted,     // its path names no file now
    Rewritten,   // what was read is no longer there, though the file is as long
    Unreachable, // its path can no longer be looked at (a folder on the way lost its access)
};

// Reads one log file forward, a line at a time. A line ends at LF, CRLF or a lone CR; a final line
// without a terminator is still a line. Lines longer than MaxLineBytes are cut there and the rest
// of the line is skipped, so a binary or newline-free file costs bounded memory; a line longer
// than LongestLineBytes means the file is not a log, and reading fails, so no step reads without
// bound. A log may still be growing: when the file ended inside a line, the rest of that line is
// skipped once it arrives, and reading goes on with the line after it.
//
// What it reads is always the file as it is now: every byte it passed is in its hash, and
// whenever the file has been written since the reader last looked, the file's bytes up to the
// read position are hashed again and must agree before anything is read on; what was read ahead
// into the buffer is read again from the file.
class LineReader final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::LineReader)
public:
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    static constexpr qsizetype BufferBytes = 256 * 1024;
    // After a seek only a record or two is wanted, so the first read is small.
    static constexpr qsizetype ReadAfterSeekBytes = 4 * 1024;
    static constexpr qint64 LongestLineBytes = 16 * 1024 * 1024;

    // Refuses anything but a regular file before opening it: a FIFO would block the open and a
    // device such as /dev/zero would never end. The file is opened non-blocking, so that a file
    // that looks regular but whose reads would wait fails at once instead.
    // readBytes is how much one read asks for: BufferBytes, or less to try other buffer edges.
    static Result<std::unique_ptr<LineReader>> open(const QString &path,
                                                    qsizetype readBytes = BufferBytes);

    ~LineReader();
    Q_DISABLE_COPY_MOVE(LineReader)

    // Lets the reader note record starts in index while it reads, and seek through it when it
    // skips. An index made from another file is started again; one made from this file before
    // it was written keeps only the entries whose bytes before them are unchanged.
    void attachIndex(RecordIndex &index);

    // A reader that passes once over a log to sum it up (a search, the statistics) may leave
    // off hashing what it reads, which costs as much as reading it: a write noticed meanwhile
    // then fails the read only when the file became shorter than what was read, and no record
    // start is noted in the index.
    void stopHashing() { m_hashing = false; }
    // Lets go of the index, so that the reader may move to a thread of its own.
    void detachIndex() { m_index = nullptr; }
    // Moves a reader that has read nothing yet to an entry another reader's index noted for this
    // file as it is now, so that a reader on another thread skips there as one attached to the
    // index would.
    void startAt(const RecordIndex::Entry &entry);

    // For a reader that follows a log a logger appends to: when the file has grown, what was read
    // of it is confirmed on a thread of its own (PrefixCheck) instead of hashed again here before
    // the next read, which for a long log holds up the thread that shows the records; meanwhile
    // the reader reads on, on trust. A change found fails the reader's next check, and
    // changeFound is called at once so that its owner can look.
    void checkReadPartInBackground(std::function<void()> changeFound);
    // Checks from now on here again (off) or on a worker (on, after checkReadPartInBackground);
    // checks already on a worker go on.
    void setCheckingInBackground(bool on) { m_checkInBackground = on; }
    // Whether such a check runs or waits, and how far the running one is (0 to 100).
    bool prefixCheckPending();
    int prefixCheckPercent() const;
    // Waits for such checks to end; false, with the reader failed, when one found a change.
    bool finishPrefixCheck();
    // Where the reader stands, as an index entry another reader of this file may start at;
    // none inside a line, or where the reader stopped hashing.
    std::optional<RecordIndex::Entry> here();

    // Looks at the file as it is now, by its path and by the open descriptor: a few microseconds
    // when nothing was written since the last look. When what was read is no longer the log at
    // the path, the reader fails with the change (see change()) and reads nothing more.
    bool checkFile();

    // True when no further line can be read, a failed read included (see failed()).
    bool atEnd();
    // Reads the next line into line; returns false when there was none or the read failed.
    bool readLine(QString &line);
    // Reads the next line as the file holds it, up to MaxLineBytes, without decoding it; bytes
    // stay valid until the next read. decodeLine(bytes) is then the text readLine() gives.
    bool readLineBytes(QByteArrayView &bytes);
    QString decodeLine(QByteArrayView bytes) const;
    // Reads the next count (at most 32) lines at once when they all end inside what was read
    // from the file, none is longer than MaxLineBytes and no record start is to be noted in the
    // index among them; the bytes stay valid until the next read. Only the lines whose bits are
    // set in wanted are given in lines, the others passed by many at a time. Otherwise reads
    // nothing and returns false, and the lines are to be read one by one.
    bool readLinesInBuffer(QByteArrayView *lines, qsizetype count, quint32 wanted = ~0u);
    // Reads on, from the first line of a record of linesPerRecord lines, as many whole records
    // (at most maxRecords) as lie in what was read from the file, noting record starts in the
    // index as it passes them, and gives each record's first line in firstLines; the bytes stay
    // valid until the next read. It stops before a record that runs past what was read or whose
    // first line is longer than MaxLineBytes, and returns how many it read: 0 when the next
    // record is to be read line by line.
    qint64 readRecordsInBuffer(int linesPerRecord, QByteArrayView *firstLines, qint64 maxRecords);
    // Skips up to count lines without decoding them; returns how many were skipped.
    qint64 skipLines(qint64 count);

    // Reads size bytes of the file from offset into into, through the reader's own handle and
    // without moving where the reader reads next; fails when the file holds fewer.
    Result<> readBytesAt(qint64 offset, qint64 size, QByteArray &into);

    const QString &fileName() const { return m_path; }
    // The file offset of the next byte to read.
    qint64 offset() const { return m_bufferOffset + m_pos; }
    int handle() const { return m_file.handle(); }
    bool failed() const { return !m_errorString.isEmpty(); }
    const QString &errorString() const { return m_errorString; }
    // The file as the reader last looked at it.
    const FileIdentity &lastLook() const { return m_lastLook; }
    // Why reading failed, when it failed because the file changed underneath.
    LogChange change() const { return m_change; }
    // The file ended inside the last line read: no line end follows it yet.
    bool endedInsideLine() const { return m_lineOpen; }

private:
    LineReader();

    void seekTo(qint64 line, qint64 offset, ContentHash hashBefore);
    bool refill();
    void recordLook(const FileIdentity &identity);
    // The open file as it is now; nothing, with the reader failed, when it cannot be looked at.
    std::optional<FileIdentity> lookAtOwnFile();
    bool checkOpenFile();
    bool checkReadPartUnchanged(const FileIdentity &now);
    bool dropReadAhead(const FileIdentity &now);
    void feedHashTo(qint64 offset);
    bool failWithChange(LogChange change, const QString &reason);
    bool ensureData();
    const char *findLineEnd(const char *begin, const char *end);
    void noteLineStartIfWanted();
    // Whether a line's bytes are kept for the caller or only passed over.
    enum class LineBytes { Keep, Pass };
    void consumeLine(LineBytes bytes);
    void scanRestOfLine(LineBytes bytes);
    void fail(const QString &reason);

    // The path it was opened by; a file opened from a descriptor does not keep it.
    QString m_path;
    QByteArray m_nativePath;
    QFile m_file;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_readBytes = BufferBytes;
    qsizetype m_nextRead = BufferBytes;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    // Where in the buffer the next LF is (m_end when there is none); -1 when not looked for yet.
    qsizetype m_nextLf = -1;
    // The file offset of the buffer's first byte.
    qint64 m_bufferOffset = 0;
    // The number of lines read or skipped since the start of the file.
    qint64 m_lineNumber = 0;
    // A line ended at CR on the last byte of a buffer; an LF that follows belongs to it.
    bool m_swallowLf = false;
    // The file ended inside the last line read; its rest is skipped if the file grows.
    bool m_lineOpen = false;
    // The last line read was longer than MaxLineBytes and was cut.
    bool m_lineCut = false;
    // The first bytes the cut dropped, which tell whether it divided a character.
    QByteArray m_afterCut;
    // The hash of the file's bytes before m_hashedTo, which lies in the buffer's consumed part.
    ContentHash m_hash;
    qint64 m_hashedTo = 0;
    // The file as it was at the last look, and whether that look was too soon after a write to
    // vouch for the next one.
    FileIdentity m_lastLook;
    bool m_lastLookRacy = false;
    LogChange m_change = LogChange::None;
    qint64 m_lineBytes = 0;
    QByteArray m_line;
    QString m_errorString;
    RecordIndex *m_index = nullptr;
    bool m_hashing = true;
    std::unique_ptr<PrefixCheck> m_prefixCheck;
    std::function<void()> m_changeFound;
    bool m_checkInBackground = false;
};

} // namespace Veltrane
