// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/DisplayCheck.h"

#include <QtGlobal>

namespace Veltrane {

Result<> findDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A variable set to any non-empty value passes; on Windows, macOS and other systems the check
    // always succeeds.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return Failure{
            QStringLiteral("The Veltrane Log Player needs a display to show its window: start it "
                           "from a desktop session, or under a virtual display with xvfb-run "
                           "veltrane-log-player. --export-csv, --export-log, --snapshot, "
                           "--snapshots and --import need no display.")};
    }
#endif
    return {};
}

} // namespace Veltrane
