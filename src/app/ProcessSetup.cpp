// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/ProcessSetup.h"

#include <QSettings>
#include <QTemporaryDir>

#include <csignal>

namespace Veltrane {

void ignoreFileSizeLimitSignal()
{
#ifdef SIGXFSZ
    // The signal is ignored for the whole process, and only where the system defines SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

UserSettingsGuard::UserSettingsGuard()
{
    // The guard does nothing when HOME or XDG_CONFIG_HOME is set.
    if (!qEnvironmentVariableIsEmpty("HOME") || !qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")) {
        return;
    }
    m_folder = std::make_unique<QTemporaryDir>();
    // When the folder cannot be made, Qt's settings paths stay unchanged; a folder that is made
    // lasts as long as the guard.
    if (m_folder->isValid()) {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, m_folder->path());
        }
    }
}

UserSettingsGuard::~UserSettingsGuard() = default;

} // namespace Veltrane
