// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/ReadingName.h"

#include "log/file/LogRecord.h"

namespace Veltrane {

// Trims blanks, then compares with each of ReadingNames in channel order, ignoring case, and
// returns the first match's index: " rpm " gives 1.
std::optional<int> readingOfName(QStringView name)
{
    const QStringView trimmed = name.trimmed();
    for (std::size_t i = 0; i < LogRecord::ReadingNames.size(); ++i) {
        if (trimmed.compare(QLatin1StringView(LogRecord::ReadingNames[i]), Qt::CaseInsensitive) ==
            0) {
            return int(i);
        }
    }
    return std::nullopt;
}

QString readingName(int reading)
{
    // Indexes outside 0 to 12 are caught only where asserts are on.
    Q_ASSERT(reading >= 0 && reading < LogRecord::ReadingCount);
    return QLatin1String(LogRecord::ReadingNames[std::size_t(reading)]);
}

} // namespace Veltrane
