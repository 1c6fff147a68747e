// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/SaveTarget.h"

#include <QDir>
#include <QFileInfo>

namespace Veltrane {

Result<> SaveTarget::check(const QString &target, const QString &logPath, const FileLook &openLog)
{
    // With no log in use or no target named, there is nothing to compare, so the check passes.
    if (logPath.isEmpty() || target.isEmpty()) {
        return {};
    }
    // cleanPath on the absolute path makes "./a.log" and "dir/../a.log" equal as text before any
    // file is looked at.
    const auto absolute = [](const QString &path) {
        return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    };
    bool isLog = absolute(target) == absolute(logPath);
    // Only an existing target can be another name for the log, so identities are compared only
    // then, against both the file now at logPath and the open one.
    if (const FileLook written = lookAtPath(target); !isLog && written.found()) {
        const FileLook named = lookAtPath(logPath);
        isLog = (named.found() && named.identity.isSameFile(written.identity)) ||
                (openLog.found() && openLog.identity.isSameFile(written.identity));
    }
    if (isLog) {
        return Failure{tr("\"%1\" is the log being played; choose another name.").arg(target),
                       FailureKind::NotWritten};
    }
    return {};
}

} // namespace Veltrane
