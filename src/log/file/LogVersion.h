// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/file/FileLook.h"

#include <QCoreApplication>
#include <QString>

namespace Veltrane {

// The one version of a log that all the reads of one command take their records from. A command
// that reads a log more than once (the edges of a table, then its cells; the times and the
// summary of a chart, on threads of their own) would otherwise fold or draw a mix of two logs
// when the log is written over or replaced between or during its reads. The log is looked at
// before the first read and again after the last: any write moves its change time and any
// replacement its inode, so the two looks agree only when every read read the same bytes.
class LogVersion final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::LogVersion)
public:
    // Looks at the log at path before it is read. Why not, when it cannot be read as a log: it
    // is missing, a folder, or not a regular file (a pipe would hold up the readers for ever).
    // A log written to a moment ago is looked at again a moment later, since a write that soon
    // may leave its times as they were.
    static Result<LogVersion> take(const QString &path);
    // Why not, when the log at the path is no longer the version taken.
    Result<> confirm() const;
    const FileIdentity &identity() const { return m_identity; }

private:
    LogVersion(QString path, FileIdentity identity) : m_path(std::move(path)), m_identity(identity)
    {
    }

    QString m_path;
    FileIdentity m_identity;
};

} // namespace Veltrane
