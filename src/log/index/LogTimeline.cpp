// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/index/LogTimeline.h"

#include "log/file/LineReader.h"
#include "log/file/LogRecord.h"
#include "log/index/IndexBlock.h"

#include <algorithm>

namespace Veltrane {

// Keeps the time into the drive of each record of one log, found in one of two ways: update()
// reads the file itself through a LineReader kept open between calls, or a worker hands blocks in
// between beginBackground() and its last block, while complete() is false. update() does nothing
// for an unchanged file, reads on for one that has only grown, and otherwise clears and reads from
// the start. readOn() takes one time per record from its first line and skips the rest. gaps()
// caches its answer and adds only the new steps while a followed log grows.
LogTimeline::LogTimeline() = default;

LogTimeline::~LogTimeline() = default;

Result<> LogTimeline::update(const QString &path)
{
    const FileLook now = lookAtPath(path);
    if (!m_building && now.found() && path == m_path && now.identity == m_identity &&
        !lookIsRacy(now.identity)) {
        return {};
    }
    // checkFile() confirms the lines read so far are still there, so the log has only grown and
    // reading on from where it stopped is enough; a log still being built by the worker is never
    // read on here.
    if (!m_building && m_reader && path == m_path && m_reader->checkFile()) {
        m_identity = now.identity;
        return readOn();
    }
    clear();
    auto opened = LineReader::open(path);
    if (!opened) {
        return opened.failure();
    }
    m_reader = std::move(*opened);
    m_path = path;
    m_identity = now.identity;
    return readOn();
}

Result<> LogTimeline::readOn()
{
    LineReader &reader = *m_reader;
    // Lines of a record cut off at the end are skipped first; while any are still owed, no new
    // record starts, so a record half written is not counted twice.
    m_linesOwed -= reader.skipLines(m_linesOwed);
    QString line;
    while (m_linesOwed == 0 && reader.readLine(line)) {
        m_times.append(m_clock.next(line));
        // Skips the record's other lines; the ones the file does not hold yet stay owed for the
        // next call.
        m_linesOwed = LogRecord::LineCount - 1 - reader.skipLines(LogRecord::LineCount - 1);
    }
    if (reader.failed()) {
        const QString reason = reader.errorString();
        // A failed read leaves nothing behind, so the next update() opens the log afresh.
        clear();
        return Failure{reason};
    }
    m_form = m_clock.form();
    m_firstLogged = m_clock.firstLogged();
    return {};
}

void LogTimeline::beginBackground(const QString &path)
{
    clear();
    m_path = path;
    m_building = true;
}

void LogTimeline::appendBackground(const IndexBlock &block)
{
    // Only a block that carries on the count is taken: with 100 records held, only one starting at
    // record 101.
    if (!m_building || block.firstRecord != recordCount() + 1) {
        return;
    }
    for (const qint64 time : block.driveMs) {
        m_times.append(time);
    }
    m_form = block.form;
    m_firstLogged = block.firstLogged;
    if (block.last) {
        // With the identity of the file the worker read, a later update() that finds the same file
        // returns at once.
        m_identity = block.file;
        m_building = false;
    }
}

void LogTimeline::clear()
{
    m_building = false;
    m_path.clear();
    m_identity = {};
    m_reader.reset();
    m_clock = DriveClock();
    m_linesOwed = 0;
    m_times.clear();
    m_gapsOf = -1;
    m_form.reset();
    m_firstLogged.reset();
}

const std::vector<LoggingGap> &LogTimeline::gaps() const
{
    if (m_gapsOf == recordCount() && m_gapsTo == m_times.last()) {
        return m_gaps;
    }
    // A followed log grows by a record at a time: its new steps are looked at against the
    // median found before, which a few more records do not move; it is found again once the
    // log has grown by a hundredth, or was read again.
    const bool grew = m_gapsOf > 0 && recordCount() > m_gapsOf && m_gapsTo <= m_times.last();
    // Found from scratch unless the log only grew, and again once it grew past a hundredth: gaps
    // found at 10,000 records are kept until 10,101. A median step of 300 ms gives a gap step of
    // 1,500 ms; one of 100 ms gives the floor of 1,000 ms.
    if (!grew || recordCount() > m_gapsOf + m_gapsOf / 100) {
        constexpr qint64 LeastGapMs = 1000;
        constexpr qint64 StepsInAGap = 5;
        m_gapStep = std::max(LeastGapMs, StepsInAGap * m_times.medianStep());
        m_gaps.clear();
        m_gapsOf = 1;
    }
    // The step of index is from record index (from 1) to the next.
    for (const auto &[index, step] : m_times.stepsLongerThan(m_gapStep, m_gapsOf)) {
        m_gaps.push_back({index, step});
    }
    m_gapsOf = recordCount();
    m_gapsTo = m_times.last();
    return m_gaps;
}

qint64 LogTimeline::driveMs(qint64 record) const
{
    if (m_times.empty()) {
        return 0;
    }
    // Record 0 or below gives the first time, one past the end the last.
    return m_times.at(std::clamp<qint64>(record - 1, 0, recordCount() - 1));
}

qint64 LogTimeline::recordAtDriveMs(qint64 milliseconds) const
{
    // firstAtOrAfter counts from 0; the result is clamped to 1..count, and is 1 for an empty
    // timeline.
    return std::clamp<qint64>(m_times.firstAtOrAfter(milliseconds) + 1, 1,
                              std::max<qint64>(recordCount(), 1));
}

QString LogTimeline::recordCountText(qint64 atLeast) const
{
    return complete() ? QStringLiteral("%L1").arg(std::max(recordCount(), atLeast))
                      : tr("counting\u2026");
}

QString LogTimeline::lengthText() const
{
    return complete() ? formatDuration(lengthMs()) : tr("counting\u2026");
}

QString formatDuration(qint64 milliseconds)
{
    // A negative duration shows as 0:00:00, and hours do not wrap: 5,025,000 ms is 1:23:45.
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace Veltrane
