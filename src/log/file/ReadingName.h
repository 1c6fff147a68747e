// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Veltrane {

// A reading by the name the window shows it by ("RPM", "A/F"): in any letter case, with blanks
// around it, as a user types it on the command line, a condition or a setting. The one rule for
// every place that takes a reading's name; none for a name of no reading.
std::optional<int> readingOfName(QStringView name);
// The name of reading (0 to 12) as the window shows it.
QString readingName(int reading);

} // namespace Veltrane
