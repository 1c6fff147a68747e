// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <memory>

namespace Veltrane {

// Who chose a file's name: a name the user typed or picked may be a symbolic link, which is
// written through; a name the program made up ("drive.log.marks") never is, since a link planted
// there would make the program write wherever it points.
enum class TargetNaming { ByUser, ByProgram };

// A file being written, whole or not at all. A regular file (or a new name) is written to a
// temporary file beside it that takes its name only on commit, so a failure or a cancel leaves
// what was there. A FIFO or a terminal the user names is written straight to, as a shell would
// ("--export-csv /dev/stdout | less"). Anything else that is not a regular file (a folder, a
// device, a socket) is refused with its reason, and so is a name that is not valid UTF-8, which
// would otherwise be written under a name with replacement marks.
class TargetFile final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::TargetFile)
public:
    static Result<std::unique_ptr<TargetFile>> open(const QString &path, TargetNaming naming);
    // Removes what was written unless it was committed.
    ~TargetFile();
    Q_DISABLE_COPY_MOVE(TargetFile)

    // Writes all of bytes, or fails with errorString() saying why ("No space left on device").
    bool write(QByteArrayView bytes);
    const QString &errorString() const { return m_errorString; }
    // Makes the written file the target's content.
    Result<> commit();
    // Writes all of bytes and commits them; on a failure, drops what was written and says why.
    Result<> writeWhole(QByteArrayView bytes);
    // Drops what was written; the target stays as it was.
    void cancel();
    // Whether the bytes go straight to the target (a FIFO, a terminal): nothing can be undone.
    bool isStream() const { return m_stream; }

private:
    TargetFile() = default;

    QFile m_file;
    QString m_errorString;
    // The name the temporary file takes on commit, in the system's spelling.
    QByteArray m_finalPath;
    QByteArray m_temporaryPath;
    bool m_stream = false;
    bool m_done = false;
};

} // namespace Veltrane
