// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/file/FileLook.h"

#include <QCoreApplication>
#include <QString>

namespace Veltrane {

// Every file the program writes is checked here first, so that no export, picture or import
// ever writes over the log being played.
class SaveTarget final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::SaveTarget)
public:
    // Refuses target when it is the log in use (logPath, open as openLog): by its path, or by
    // another name for the same file (a hard or symbolic link). With no log in use (an empty
    // path) every target passes.
    static Result<> check(const QString &target, const QString &logPath, const FileLook &openLog);
};

} // namespace Veltrane
