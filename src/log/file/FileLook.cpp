// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/FileLook.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <time.h>
#endif

namespace Veltrane {
namespace {

// Longer than the tick of any clock a file system stamps changes with (1 to 10 ms).
constexpr qint64 RacyWindowNs = 20'000'000;

#ifdef Q_OS_UNIX
// Turns a stat result into an identity; on Linux the two times keep their nanoseconds, for example
// 2 s and 5 ns become 2000000005.
FileIdentity identityOf(const struct stat &status)
{
    FileIdentity identity;
    identity.device = static_cast<quint64>(status.st_dev);
    identity.inode = static_cast<quint64>(status.st_ino);
    identity.size = static_cast<qint64>(status.st_size);
#ifdef Q_OS_LINUX
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
#else
    // Other Unix systems give whole seconds here, so both times are multiples of 10^9 ns and two
    // writes within one second can leave them equal.
    identity.modifiedNs = qint64(status.st_mtime) * 1000000000;
    identity.changedNs = qint64(status.st_ctime) * 1000000000;
#endif
    return identity;
}
#else
// Has no device or inode to give, so both stay 0; a path that does not exist gives error number 2
// and a default identity, whose size is -1.
FileLook lookWithQt(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return {{}, 2};
    }
    FileIdentity identity;
    identity.size = info.size();
    // Qt gives milliseconds, scaled to nanoseconds: 1500 ms becomes 1500000000 ns.
    identity.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    identity.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return {identity, 0};
}
#endif

} // namespace

FileLook lookAtOpenFile(int descriptor, const QString &path)
{
#ifdef Q_OS_UNIX
    Q_UNUSED(path);
    struct stat status {};
    // On failure the identity stays default, size -1, so isSameFile is false for it.
    if (::fstat(descriptor, &status) != 0) {
        return {{}, errno};
    }
    return {identityOf(status), 0};
#else
    Q_UNUSED(descriptor);
    return lookWithQt(path);
#endif
}

bool namesSameFile(const QString &a, const QString &b)
{
    const FileLook first = lookAtPath(a);
    const FileLook second = lookAtPath(b);
    // A path that cannot be looked at names no file, not even when it is the same path as the
    // other.
    return first.found() && second.found() && first.identity.isSameFile(second.identity);
}

FileLook lookAtPath(const QString &path)
{
    return lookAtNativePath(QFile::encodeName(path));
}

FileLook lookAtNativePath(const QByteArray &nativePath)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(nativePath.constData(), &status) != 0) {
        return {{}, errno};
    }
    return {identityOf(status), 0};
#else
    return lookWithQt(QFile::decodeName(nativePath));
#endif
}

bool lookIsRacy(const FileIdentity &identity)
{
#ifdef Q_OS_UNIX
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
#else
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
#endif
    // A change 5 ms ago gives 5000000 < 20000000, so racy; a change time ahead of this clock gives
    // a negative difference and is racy too.
    return nowNs - identity.changedNs < RacyWindowNs;
}

QString systemErrorText(int error)
{
    return qt_error_string(error);
}

FileHasher::FileHasher(QFile &file) : m_file(file) {}

FileHasher::~FileHasher() = default;

qint64 FileHasher::read(char *into, qint64 offset, qint64 size)
{
    // A seek, a read and a seek back serve every platform; they cost two calls more than a
    // positioned read, once a window, and only when the file has changed.
    const qint64 readerAt = m_file.pos();
    const qint64 count = m_file.seek(offset) ? m_file.read(into, size) : -1;
    // Failing to seek back gives -1 even when the read itself succeeded, since the reader's
    // position is then lost.
    if (!m_file.seek(readerAt)) {
        m_readerPositionKept = false;
        return -1;
    }
    return count;
}

// Keeps the window while it holds offset; otherwise it reads up to 256 KiB starting at offset,
// allocating the buffer on first use.
bool FileHasher::fillWindowAt(qint64 offset)
{
    if (offset >= m_windowOffset && offset < m_windowOffset + m_windowSize) {
        return true;
    }
    if (!m_window) {
        m_window = std::make_unique_for_overwrite<char[]>(WindowBytes);
    }
    const qint64 count = read(m_window.get(), offset, WindowBytes);
    m_windowOffset = offset;
    // A failed read leaves an empty window that holds no offset, so the next call reads again.
    m_windowSize = std::max<qint64>(count, 0);
    return m_windowSize > 0;
}

qint64 FileHasher::hash(qint64 begin, qint64 end, ContentHash &hash)
{
    qint64 at = begin;
    while (at < end && fillWindowAt(at)) {
        // For begin 0 and end 300000, the first window feeds 262144 bytes and the next one, read
        // at 262144, feeds the remaining 37856.
        const qint64 count = std::min(end, m_windowOffset + m_windowSize) - at;
        hash.feed(m_window.get() + (at - m_windowOffset), count);
        at += count;
    }
    return at;
}

int FileHasher::byteAt(qint64 offset)
{
    if (!fillWindowAt(offset)) {
        return -1;
    }
    return static_cast<unsigned char>(m_window[offset - m_windowOffset]);
}

} // namespace Veltrane
