// SPDX-License-Identifier: MIT
#include "log/LogTimeline.h"

#include "log/LineReader.h"
#include "log/LogRecord.h"

#include <algorithm>

namespace Veltrane {

// Keeps the loaded table when the same path is found with an unchanged identity and lookIsRacy
// does not flag it; anything else rebuilds from scratch. The table holds one drive time per
// record, found by reading the first line of each record and skipping the rest, so entry i belongs
// to record i + 1. On failure everything is cleared, so a half-read table never stays behind with
// a path that says it is complete.
Result<> LogTimeline::update(const QString &path)
{
    const FileLook now = lookAtPath(path);
    if (now.found() && path == m_path && now.identity == m_identity && !lookIsRacy(now.identity)) {
        return {};
    }
    // Cleared before opening, so a file that cannot be opened leaves no trace of the previous one.
    clear();
    auto opened = LineReader::open(path);
    if (!opened) {
        return Failure{opened.error()};
    }
    LineReader &reader = **opened;
    DriveClock clock;
    QString line;
    while (reader.readLine(line)) {
        m_driveMs.push_back(clock.next(line));
        // Only a record's first line carries its time; the other LineCount - 1 lines are passed
        // over undecoded.
        reader.skipLines(LogRecord::LineCount - 1);
    }
    if (reader.failed()) {
        clear();
        return Failure{reader.errorString()};
    }
    m_form = clock.form();
    m_firstLogged = clock.firstLogged();
    m_path = path;
    m_identity = now.identity;
    return {};
}

void LogTimeline::clear()
{
    m_path.clear();
    m_identity = {};
    std::vector<qint64>().swap(m_driveMs);
    m_form.reset();
    m_firstLogged.reset();
}

// Records count from 1 and out-of-range ones are clamped: with three records, record 0 gives the
// first time and record 7 gives the third.
qint64 LogTimeline::driveMs(qint64 record) const
{
    if (m_driveMs.empty()) {
        return 0;
    }
    const qint64 index = std::clamp<qint64>(record - 1, 0, recordCount() - 1);
    return m_driveMs[std::size_t(index)];
}

// Gives the first record whose drive time is at or after milliseconds. With times {0, 1000, 2000},
// 1500 gives record 3 and 2500 gives the last, record 3; an empty table gives 1.
qint64 LogTimeline::recordAtDriveMs(qint64 milliseconds) const
{
    const auto at = std::lower_bound(m_driveMs.begin(), m_driveMs.end(), milliseconds);
    if (at == m_driveMs.end()) {
        return std::max<qint64>(recordCount(), 1);
    }
    return qint64(at - m_driveMs.begin()) + 1;
}

// Negative input shows as zero and hours are not padded: 3723456 ms is 3723 s, shown as "1:02:03".
QString formatDuration(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace Veltrane
