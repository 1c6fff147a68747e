// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace Veltrane {

// Lets the user choose a log. fileName goes in as the name the chooser shows first and comes back
// as the chosen full path, or empty when nothing was chosen. Returns true when a file was chosen.
class LogFileChooser {
public:
    virtual ~LogFileChooser() = default;
    virtual bool chooseLogFile(QString &fileName) = 0;
};

} // namespace Veltrane
