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
qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}
#endif

} // namespace

Failure changedWhileRead()
{
    return Failure{QCoreApplication::translate(
                       "Veltrane::RegularFile",
                       "It changed while it was read (cut, written on or written over); "
                       "nothing was taken from it. Try again once it is no longer written."),
                   FailureKind::Malformed};
}

Result<OpenedFile> openRegularFile(const QString &path)
{
    OpenedFile opened;
    opened.file = std::make_unique<QFile>();
#ifdef Q_OS_UNIX
    // O_NONBLOCK so that opening a FIFO does not wait for a writer; a regular file ignores it.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        return Failure{qt_error_string(error),
                       error == ENOENT ? FailureKind::Missing : FailureKind::Unreadable};
    }
    opened.file->open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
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
    opened.size = node.st_size;
    opened.modifiedNs = nanoseconds(node.st_mtim);
    opened.changedNs = nanoseconds(node.st_ctim);
#else
    opened.file->setFileName(path);
    if (!opened.file->open(QIODevice::ReadOnly)) {
        return Failure{opened.file->errorString(),
                       opened.file->exists() ? FailureKind::Unreadable : FailureKind::Missing};
    }
    opened.size = opened.file->size();
#endif
    return opened;
}

Result<> stillAsOpened(const OpenedFile &opened)
{
#ifdef Q_OS_UNIX
    struct stat node {};
    if (::fstat(opened.file->handle(), &node) != 0) {
        return Failure{qt_error_string(errno), FailureKind::Unreadable};
    }
    if (node.st_size != opened.size || nanoseconds(node.st_mtim) != opened.modifiedNs ||
        nanoseconds(node.st_ctim) != opened.changedNs) {
        return changedWhileRead();
    }
#else
    Q_UNUSED(opened);
#endif
    return {};
}

namespace {

// Reads the whole of path, or with head set its first maxBytes at most (whole then says whether
// that was all of it).
Result<QByteArray> readRegular(const QString &path, qint64 maxBytes, bool head, bool *whole)
{
    Result<OpenedFile> opened = openRegularFile(path);
    if (!opened) {
        return opened.failure();
    }
    QFile &file = *opened->file;
    const qint64 expected = opened->size;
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
    // What was read is one version of the file only if nothing wrote to it meanwhile: a file
    // cut, grown or written over while it was read gives a mix, which is refused.
    if (held != opened->size) {
        return changedWhileRead();
    }
    if (const Result<> same = stillAsOpened(*opened); !same) {
        return same.failure();
    }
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
