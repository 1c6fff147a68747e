// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "base/RegularFile.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <new>

namespace Veltrane {

namespace {

#ifdef Q_OS_UNIX
// Whether a write moved the file's size or times between two looks at it.
bool changedBetween(const struct stat &before, const struct stat &after)
{
    const auto nanoseconds = [](const struct timespec &time) {
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    return before.st_size != after.st_size ||
           nanoseconds(before.st_mtim) != nanoseconds(after.st_mtim) ||
           nanoseconds(before.st_ctim) != nanoseconds(after.st_ctim);
}
#endif

} // namespace

namespace {

// Reads the whole of path, or with head set its first maxBytes at most (whole then says whether
// that was all of it).
Result<QByteArray> readRegular(const QString &path, qint64 maxBytes, bool head, bool *whole)
{
#ifdef Q_OS_UNIX
    const QByteArray nativePath = QFile::encodeName(path);
    // O_NONBLOCK so that opening a FIFO does not wait for a writer; a regular file ignores it.
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        return Failure{qt_error_string(error),
                       error == ENOENT ? FailureKind::Missing : FailureKind::Unreadable};
    }
    QFile file;
    file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
              QFileDevice::AutoCloseHandle);
    struct stat node {};
    if (::fstat(descriptor, &node) != 0) {
        return Failure{qt_error_string(errno), FailureKind::Unreadable};
    }
    if (S_ISDIR(node.st_mode)) {
        return Failure{QCoreApplication::translate("Veltrane::RegularFile", "It is a folder."),
                       FailureKind::Unreadable};
    }
    if (!S_ISREG(node.st_mode)) {
        return Failure{QCoreApplication::translate(
                           "Veltrane::RegularFile",
                           "It is not a regular file but a device, a socket or a pipe, "
                           "which could be read for ever."),
                       FailureKind::Unreadable};
    }
    const qint64 expected = node.st_size;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{file.errorString(),
                       file.exists() ? FailureKind::Unreadable : FailureKind::Missing};
    }
    const qint64 expected = file.size();
#endif
    const auto tooLarge = [maxBytes] {
        return Failure{
            QCoreApplication::translate("Veltrane::RegularFile",
                                        "It is larger than %L1 bytes, more than this program reads "
                                        "of such a file.")
                .arg(maxBytes),
            FailureKind::Malformed};
    };
    if (head) {
        *whole = expected <= maxBytes;
    } else if (expected > maxBytes) {
        return tooLarge();
    }
    QByteArray bytes;
    try {
        bytes.resize(qsizetype(std::min(expected, maxBytes)));
    } catch (const std::bad_alloc &) {
        return Failure{QCoreApplication::translate("Veltrane::RegularFile",
                                                   "It is too large to be read into memory."),
                       FailureKind::Unreadable};
    }
    qint64 held = 0;
    while (true) {
        if (held == bytes.size()) {
            if (head && held >= maxBytes) {
                // As much as was asked for; more may follow.
                *whole = false;
                bytes.resize(qsizetype(held));
                return bytes;
            }
            // It may have grown since it was looked at: read on, in steps, up to the cap.
            if (held > maxBytes) {
                return tooLarge();
            }
            bytes.resize(held + std::min<qint64>(std::max<qint64>(held, 4096), 64 << 20));
            if (head) {
                bytes.resize(qsizetype(std::min<qint64>(bytes.size(), maxBytes)));
            }
        }
        const qint64 got = file.read(bytes.data() + held, bytes.size() - held);
        if (got < 0) {
            return Failure{file.errorString(), FailureKind::Unreadable};
        }
        if (got == 0) {
            break;
        }
        held += got;
    }
    if (head) {
        // The end came before maxBytes: that was all. A look at the head takes what is there,
        // a log still written included.
        *whole = true;
        bytes.resize(qsizetype(held));
        return bytes;
    }
    if (held > maxBytes) {
        return tooLarge();
    }
#ifdef Q_OS_UNIX
    // What was read is one version of the file only if nothing wrote to it meanwhile: a file
    // cut, grown or written over while it was read gives a mix, which is refused.
    struct stat after {};
    if (::fstat(descriptor, &after) != 0) {
        return Failure{qt_error_string(errno), FailureKind::Unreadable};
    }
    if (changedBetween(node, after) || held != after.st_size) {
        return Failure{QCoreApplication::translate(
                           "Veltrane::RegularFile",
                           "It changed while it was read (cut, written on or written over); "
                           "nothing was taken from it. Try again once it is no longer written."),
                       FailureKind::Malformed};
    }
#endif
    bytes.resize(qsizetype(held));
    bytes.squeeze();
    return bytes;
}

} // namespace

Result<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
    return readRegular(path, maxBytes, false, nullptr);
}

Result<FileHead> readRegularFileHead(const QString &path, qint64 headBytes)
{
    FileHead head;
    Result<QByteArray> bytes = readRegular(path, headBytes, true, &head.whole);
    if (!bytes) {
        return bytes.failure();
    }
    head.bytes = std::move(*bytes);
    return head;
}

} // namespace Veltrane
