// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <memory>

class QTemporaryDir;

namespace Veltrane {

// Under a file-size limit (ulimit -f) the system kills a process whose write goes past it, with
// no message. Ignoring that signal makes the write fail instead, so a snapshot too large for the
// limit is reported like any other failed save.
void ignoreFileSizeLimitSignal();

// Qt's file dialog keeps its state in the user's configuration folder; with no HOME, Qt would
// take the root of the file system for it. Then the state goes to a folder of this run's own,
// which goes with it. Call before QApplication is made.
class UserSettingsGuard final {
public:
    UserSettingsGuard();
    ~UserSettingsGuard();
    UserSettingsGuard(const UserSettingsGuard &) = delete;
    UserSettingsGuard &operator=(const UserSettingsGuard &) = delete;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

} // namespace Veltrane
