// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>

#include <optional>

namespace Veltrane {

// Lets the user choose a log, starting from shownName. Gives the chosen full path, or nullopt
// when nothing was chosen.
class LogFileChooser {
public:
    virtual ~LogFileChooser() = default;
    virtual std::optional<QString> chooseLogFile(const QString &shownName) = 0;
};

} // namespace Veltrane
