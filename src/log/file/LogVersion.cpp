// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/LogVersion.h"

#include <QFileInfo>

#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#endif

namespace Veltrane {

Result<LogVersion> LogVersion::take(const QString &path)
{
    FileLook look = lookAtPath(path);
    // A log written to without pause stays racy; after a few looks it is taken as it is, and a
    // write that follows moves its times past the tick the look saw.
    for (int looks = 0; look.found() && lookIsRacy(look.identity) && looks < 5; ++looks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        look = lookAtPath(path);
    }
    if (!look.found()) {
#ifdef Q_OS_UNIX
        if (look.error != ENOENT) {
            return Failure{systemErrorText(look.error), FailureKind::Unreadable};
        }
#endif
        return Failure{tr("The file does not exist."), FailureKind::Missing};
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        return Failure{tr("It is a folder, not a log file."), FailureKind::Unreadable};
    }
    if (!info.isFile()) {
        return Failure{tr("It is not a regular file but a device, a socket or a pipe, which "
                          "could be read for ever."),
                       FailureKind::Unreadable};
    }
    return LogVersion(path, look.identity);
}

Result<> LogVersion::confirm() const
{
    const FileLook now = lookAtPath(m_path);
    if (now.found() && now.identity == m_identity) {
        return {};
    }
    return Failure{tr("It changed while it was read (written over, replaced or written on), so "
                      "what was read of it may mix two versions; nothing was written. Run it "
                      "again once the log is no longer written."),
                   FailureKind::Malformed};
}

} // namespace Veltrane
