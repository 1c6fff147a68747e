// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/ContentHash.h"

#include <QString>

#include <memory>

class QFile;

namespace Veltrane {

// What tells one state of a file from another: any write moves the change time, which no user
// can set back, and replacing the file changes its inode.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileIdentity &) const = default;
    bool isSameFile(const FileIdentity &other) const
    {
        return size >= 0 && other.size >= 0 && device == other.device && inode == other.inode;
    }
};

// A look at a file: its identity, or the system's error number when there was none to see.
struct FileLook {
    FileIdentity identity;
    int error = 0;

    bool found() const { return error == 0; }
};

// The file open on descriptor as it is now; on systems without descriptors, the file at path.
FileLook lookAtOpenFile(int descriptor, const QString &path);
// The file that path names now, following symbolic links.
FileLook lookAtPath(const QString &path);
// The same for a path already in the file system's spelling (QFile::encodeName), for a reader
// that looks at the same path before every step.
FileLook lookAtNativePath(const QByteArray &nativePath);
// Whether two paths name one file now: the same path, a hard link or a symbolic link to it.
bool namesSameFile(const QString &a, const QString &b);

// Whether a write could still come without moving the change time: file systems stamp writes
// with a clock that only moves every few milliseconds, so a look taken that soon after the last
// write cannot vouch for the next one.
bool lookIsRacy(const FileIdentity &identity);

// The system's text for an error number, as the user is shown it.
QString systemErrorText(int error);

// Reads the file a reader has open, from where it is asked and then back to where the reader
// was, to check what was read against what the file holds now. It reads through the reader's own
// handle, never the path, so that a file put in the log's place is not taken for the log. Reads
// go through a window of its own, so that a pass from the start to the end reads each byte once,
// in large reads.
class FileHasher final {
public:
    explicit FileHasher(QFile &file);
    ~FileHasher();
    Q_DISABLE_COPY_MOVE(FileHasher)

    // Hashes the bytes [begin, end) on into hash. Returns the offset reached: less than end when
    // the file is shorter or a read failed.
    qint64 hash(qint64 begin, qint64 end, ContentHash &hash);
    // The byte at offset, or -1 when the file has none there.
    int byteAt(qint64 offset);
    // False once the reader's handle could not be put back where it was: what the reader reads
    // next would not be what follows what it read.
    bool readerPositionKept() const { return m_readerPositionKept; }

private:
    static constexpr qint64 WindowBytes = 256 * 1024;

    // Makes the window hold offset; false when the file has no byte there.
    bool fillWindowAt(qint64 offset);
    qint64 read(char *into, qint64 offset, qint64 size);

    QFile &m_file;
    std::unique_ptr<char[]> m_window;
    qint64 m_windowOffset = 0;
    qint64 m_windowSize = 0;
    bool m_readerPositionKept = true;
};

} // namespace Veltrane
