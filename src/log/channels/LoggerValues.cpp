// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/channels/LoggerValues.h"

#include "log/file/LogRecord.h"

#include <algorithm>
#include <limits>

namespace Veltrane {

double LoggerValues::at(int id, qint64 record)
{
    constexpr double None = std::numeric_limits<double>::quiet_NaN();
    const int index = id - LogRecord::ReadingCount;
    // Ids count from the readings, so index 0 is the file's first channel. Records are 1-based, so
    // record 1 is read at 0.
    if (!m_file || index < 0 || std::size_t(index) >= m_file->channels().size() || record < 1) {
        return None;
    }
    // There is one cursor per channel id, created on first use and kept, so later records of that
    // channel reuse it.
    auto cursor = std::find_if(m_cursors.begin(), m_cursors.end(),
                               [id](const auto &held) { return held.first == id; });
    if (cursor == m_cursors.end()) {
        m_cursors.emplace_back(id, ChannelColumns::Cursor(*m_file, std::size_t(index)));
        cursor = std::prev(m_cursors.end());
    }
    const Result<double> value = cursor->second.at(record - 1);
    if (!value) {
        // Only the first failure is kept; later ones still give NaN.
        if (m_error.isEmpty()) {
            m_error = value.error();
        }
        return None;
    }
    return *value;
}

} // namespace Veltrane
