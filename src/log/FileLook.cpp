// SPDX-License-Identifier: MIT
#include "log/FileLook.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace Veltrane {
namespace {

// Longer than the tick of any clock a file system stamps changes with (1 to 10 ms).
constexpr qint64 RacyWindowNs = 20'000'000;

#ifdef Q_OS_UNIX
// Device and inode tell two files apart even when they share a path. Times become nanoseconds
// since the epoch, with the nanosecond part on Linux and whole seconds elsewhere; e.g. an st_mtime
// of 100 gives 100000000000.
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
    identity.modifiedNs = qint64(status.st_mtime) * 1000000000;
    identity.changedNs = qint64(status.st_ctime) * 1000000000;
#endif
    return identity;
}
#else
// Device and inode stay at their defaults. A missing file gives error 2 with an empty identity.
// Times keep only milliseconds: 1500 ms gives 1500000000 ns.
FileLook lookWithQt(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return {{}, 2};
    }
    FileIdentity identity;
    identity.size = info.size();
    identity.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    identity.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return {identity, 0};
}
#endif

} // namespace

// fstat describes the file behind the open descriptor, even when path now names another file; path
// is used only where Unix calls are not available.
FileLook lookAtOpenFile(int descriptor, const QString &path)
{
#ifdef Q_OS_UNIX
    Q_UNUSED(path);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        // errno is returned with an empty identity, for systemErrorText to describe.
        return {{}, errno};
    }
    return {identityOf(status), 0};
#else
    Q_UNUSED(descriptor);
    return lookWithQt(path);
#endif
}

FileLook lookAtPath(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    // stat follows symbolic links; the path is passed in the local file-name encoding.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return {{}, errno};
    }
    return {identityOf(status), 0};
#else
    return lookWithQt(path);
#endif
}

// True when the status-change time is less than RacyWindowNs before the current wall-clock time,
// e.g. 5 ms ago. A later write within the same timestamp tick could leave the times equal, so such
// a look cannot show the file unchanged.
bool lookIsRacy(const FileIdentity &identity)
{
#ifdef Q_OS_UNIX
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
#else
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
#endif
    return nowNs - identity.changedNs < RacyWindowNs;
}

QString systemErrorText(int error)
{
    return qt_error_string(error);
}

FileHasher::FileHasher(int descriptor, const QString &path) : m_descriptor(descriptor), m_path(path)
{
}

FileHasher::~FileHasher() = default;

// pread reads at an absolute offset without moving the descriptor's position, and is retried when
// a signal interrupts it. The result is the byte count, 0 at the end of the file, or -1. The
// fallback opens its own QFile on first use.
qint64 FileHasher::read(char *into, qint64 offset, qint64 size)
{
#ifdef Q_OS_UNIX
    for (;;) {
        const ssize_t count =
            ::pread(m_descriptor, into, static_cast<std::size_t>(size), static_cast<off_t>(offset));
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
#else
    if (!m_fallback) {
        m_fallback = std::make_unique<QFile>(m_path);
        m_fallback->open(QIODevice::ReadOnly);
    }
    if (!m_fallback->seek(offset)) {
        return -1;
    }
    return m_fallback->read(into, size);
#endif
}

// Feeds [begin, end) in 256 KiB chunks and stops early at the end of the file or on an error. It
// returns the offset reached, so the caller learns whether all was read by comparing it with end;
// e.g. hash(0, 300) on a 100-byte file returns 100.
qint64 FileHasher::hash(qint64 begin, qint64 end, ContentHash &hash)
{
    constexpr qint64 ChunkBytes = 256 * 1024;
    const auto chunk = std::make_unique_for_overwrite<char[]>(ChunkBytes);
    qint64 at = begin;
    while (at < end) {
        const qint64 count = read(chunk.get(), at, std::min(ChunkBytes, end - at));
        if (count <= 0) {
            break;
        }
        hash.feed(chunk.get(), count);
        at += count;
    }
    return at;
}

// Gives 0 to 255 for a byte that was read, or -1 past the end or on an error.
int FileHasher::byteAt(qint64 offset)
{
    char byte = 0;
    return read(&byte, offset, 1) == 1 ? static_cast<unsigned char>(byte) : -1;
}

} // namespace Veltrane
