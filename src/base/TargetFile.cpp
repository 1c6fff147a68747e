// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "base/TargetFile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif
#endif

namespace Veltrane {

namespace {

#ifdef Q_OS_UNIX
// Terminals by their device numbers: the virtual consoles and serial lines, /dev/tty and
// /dev/console, and the pseudo-terminals a terminal window gives a shell.
bool isTerminal(const struct stat &node)
{
#ifdef Q_OS_LINUX
    if (!S_ISCHR(node.st_mode)) {
        return false;
    }
    const unsigned int kind = major(node.st_rdev);
    return kind == 4 || kind == 5 || (kind >= 136 && kind <= 143);
#else
    Q_UNUSED(node);
    return false;
#endif
}

// Where a dangling symbolic link leads, link by link, as the name it would create.
QString danglingLinkEnd(const QString &path)
{
    QFileInfo end(path);
    for (int depth = 0; depth < 40 && end.isSymLink(); ++depth) {
        end.setFile(end.symLinkTarget());
    }
    return end.filePath();
}
#endif

} // namespace

Result<std::unique_ptr<TargetFile>> TargetFile::open(const QString &path, TargetNaming naming)
{
    if (path.isEmpty()) {
        return Failure{tr("No file name was given."), FailureKind::NotWritten};
    }
    // A name the system spells in bytes that are not UTF-8 reaches us with replacement marks;
    // writing it would make a file of another name, perhaps one that already exists.
    if (path.contains(QChar::ReplacementCharacter)) {
        return Failure{tr("Its name is not valid UTF-8, so it cannot be written under that "
                          "name; choose another name."),
                       FailureKind::NotWritten};
    }
    std::unique_ptr<TargetFile> target(new TargetFile);
#ifdef Q_OS_UNIX
    const auto refused = [](const QString &why) { return Failure{why, FailureKind::NotWritten}; };
    QByteArray finalPath = QFile::encodeName(path);
    struct stat node {};
    bool exists = ::lstat(finalPath.constData(), &node) == 0;
    if (!exists && errno != ENOENT) {
        return refused(qt_error_string(errno));
    }
    if (exists && S_ISLNK(node.st_mode)) {
        if (naming == TargetNaming::ByProgram) {
            return refused(tr("It is a symbolic link, and this program does not write through a "
                              "link under a name it chose itself. Remove the link, or save "
                              "under a name of your own."));
        }
        exists = ::stat(finalPath.constData(), &node) == 0;
        if (!exists && errno != ENOENT) {
            return refused(qt_error_string(errno));
        }
        if (!exists) {
            finalPath = QFile::encodeName(danglingLinkEnd(path));
        } else if (S_ISREG(node.st_mode)) {
            // The file the link leads to is replaced; the link stays a link.
            finalPath = QFile::encodeName(QFileInfo(path).canonicalFilePath());
        }
    }
    if (exists && S_ISDIR(node.st_mode)) {
        return refused(tr("It is a folder; choose a file name."));
    }
    // A file its owner made read-only is not replaced behind their back, although the folder
    // would let a new file take its name.
    if (exists && S_ISREG(node.st_mode) && ::access(finalPath.constData(), W_OK) != 0 &&
        errno == EACCES) {
        return refused(tr("It is read-only; make it writable, or choose another name."));
    }
    if (exists && !S_ISREG(node.st_mode)) {
        const bool stream = S_ISFIFO(node.st_mode) || isTerminal(node);
        if (!stream || naming == TargetNaming::ByProgram) {
            return refused(tr("It is not a regular file but a device, a socket or a pipe, which "
                              "this program does not write over; choose another name."));
        }
        // Without O_NONBLOCK, a pipe that no program reads would hold the open for ever.
        const int descriptor =
            ::open(finalPath.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0) {
            if (errno == ENXIO && S_ISFIFO(node.st_mode)) {
                return refused(tr("No program reads this pipe, so nothing can be written "
                                  "into it; start the program that reads it first."));
            }
            return refused(qt_error_string(errno));
        }
        // Once open, writes wait for the reader as they would into any pipe.
        if (const int flags = ::fcntl(descriptor, F_GETFL); flags >= 0) {
            (void)::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
        }
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0 ||
            (opened.st_mode & S_IFMT) != (node.st_mode & S_IFMT)) {
            ::close(descriptor);
            return refused(tr("It changed while it was opened."));
        }
        target->m_file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                            QFileDevice::AutoCloseHandle);
        target->m_stream = true;
        return target;
    }
    // A short name of its own: the target's name may already be as long as a name can be.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(finalPath)).path());
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        target->m_temporaryPath =
            folder + "/.veltrane-" +
            QByteArray::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 36) +
            ".part";
        descriptor = ::open(target->m_temporaryPath.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) {
            return refused(qt_error_string(errno));
        }
    }
    if (descriptor < 0) {
        return refused(qt_error_string(EEXIST));
    }
    if (exists) {
        // The file it replaces keeps its permissions.
        (void)::fchmod(descriptor, node.st_mode & 07777);
    }
    target->m_file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                        QFileDevice::AutoCloseHandle);
    target->m_finalPath = finalPath;
    return target;
#else
    Q_UNUSED(naming);
    if (QFileInfo(path).isDir()) {
        return Failure{tr("It is a folder; choose a file name."), FailureKind::NotWritten};
    }
    target->m_temporaryPath = QFile::encodeName(path) + ".veltrane-part";
    target->m_finalPath = QFile::encodeName(path);
    target->m_file.setFileName(QFile::decodeName(target->m_temporaryPath));
    if (!target->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return Failure{target->m_file.errorString(), FailureKind::NotWritten};
    }
    return target;
#endif
}

TargetFile::~TargetFile()
{
    cancel();
}

bool TargetFile::write(QByteArrayView bytes)
{
    if (m_done) {
        m_errorString = tr("It was already closed.");
        return false;
    }
#ifdef Q_OS_UNIX
    // Written here rather than through QFile, which reports a write cut short (a full disk, a
    // file-size limit) as a short count without the system's reason.
    for (qsizetype held = 0; held < bytes.size();) {
        const ssize_t wrote =
            ::write(m_file.handle(), bytes.data() + held, std::size_t(bytes.size() - held));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            m_errorString = qt_error_string(wrote < 0 ? errno : EIO);
            return false;
        }
        held += wrote;
    }
    return true;
#else
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size()) {
        m_errorString = m_file.errorString();
        return false;
    }
    return true;
#endif
}

Result<> TargetFile::writeWhole(QByteArrayView bytes)
{
    if (!write(bytes)) {
        const Failure failed{m_errorString, FailureKind::NotWritten};
        cancel();
        return failed;
    }
    return commit();
}

Result<> TargetFile::commit()
{
    if (m_done) {
        return Failure{tr("It was already closed."), FailureKind::NotWritten};
    }
    bool written =
        m_errorString.isEmpty() && m_file.flush() && m_file.error() == QFileDevice::NoError;
    QString writeError = m_errorString.isEmpty() ? m_file.errorString() : m_errorString;
#ifdef Q_OS_UNIX
    // On disk before it takes the name, so that a crash leaves the old content or the new.
    if (written && !m_stream && ::fsync(m_file.handle()) != 0) {
        writeError = qt_error_string(errno);
        written = false;
    }
#endif
    m_file.close();
    if (!written) {
        cancel();
        return Failure{writeError, FailureKind::NotWritten};
    }
    m_done = true;
    if (m_stream) {
        return {};
    }
#ifdef Q_OS_UNIX
    if (::rename(m_temporaryPath.constData(), m_finalPath.constData()) != 0) {
        const int error = errno;
        ::unlink(m_temporaryPath.constData());
        return Failure{qt_error_string(error), FailureKind::NotWritten};
    }
#else
    QFile::remove(QFile::decodeName(m_finalPath));
    if (!QFile::rename(QFile::decodeName(m_temporaryPath), QFile::decodeName(m_finalPath))) {
        QFile::remove(QFile::decodeName(m_temporaryPath));
        return Failure{tr("It could not take its name."), FailureKind::NotWritten};
    }
#endif
    return {};
}

void TargetFile::cancel()
{
    if (m_done) {
        return;
    }
    m_done = true;
    m_file.close();
    if (!m_stream && !m_temporaryPath.isEmpty()) {
        QFile::remove(QFile::decodeName(m_temporaryPath));
    }
}

} // namespace Veltrane
