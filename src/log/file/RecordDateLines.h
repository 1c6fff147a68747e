// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace Veltrane {

class RecordIndex;

// The date/time lines of records (in ascending order) of the log at path as it is now, through
// index where one is given; none for a record past its end or a log that cannot be read. What
// marks are checked against.
std::vector<std::optional<QString>> recordDateLines(const QString &path,
                                                    const std::vector<qint64> &records,
                                                    RecordIndex *index = nullptr);

} // namespace Veltrane
