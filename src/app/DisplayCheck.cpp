// SPDX-License-Identifier: MIT
#include "app/DisplayCheck.h"

#include <QtGlobal>

namespace Veltrane {

Result<> findDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return Failure{
            QStringLiteral("The Veltrane Log Player needs a display to show its window: run it "
                           "on a desktop, or under a virtual one with xvfb-run ./run.")};
    }
#endif
    return {};
}

} // namespace Veltrane
