// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/data/DriveData.h"

#include "log/player/LogPlayer.h"
#include "log/player/ShownLog.h"
#include "log/query/FindCondition.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Veltrane {

namespace {

constexpr int FollowCheckMs = 1000;
// A read from the log reaches this far either side of the span shown, so that a small pan or
// zoom needs no new read.
constexpr double FineMargin = 1.0;

} // namespace

DriveData::DriveData(LogPlayer &player, QObject *parent) : QObject(parent), m_player(player)
{
    connect(&m_builder, &SummaryBuilder::grew, this, &DriveData::summaryGrew);
    connect(&m_builder, &SummaryBuilder::finished, this, &DriveData::summaryFinished);
    connect(&m_builder, &SummaryBuilder::failed, this, &DriveData::summaryFailed);
    // The strips show the log the player shows: a new version is drawn once the player reads it.
    m_builder.setRebuildWhenWrittenOver(false);
    connect(&m_builder, &SummaryBuilder::writtenOver, this, [this] {
        m_writtenOver = true;
        // Not the file summed up: opened again, it is summed up anew.
        m_summarised.reset();
        // A read under way may have read the new version.
        m_fineRead.reset();
        m_fineReadInto.reset();
        m_finding.reset();
        m_foundInto.reset();
        Q_EMIT writtenOver();
    });
    m_followCheck.setInterval(FollowCheckMs);
    connect(&m_followCheck, &QTimer::timeout, this, &DriveData::lookAtTheLog);
    m_followCheck.start();
}

DriveData::~DriveData() = default;

const LogTimeline *DriveData::timeline() const
{
    return m_player.shownLog().timelineSoFar();
}

SummaryBuilder::StartAt DriveData::startAt() const
{
    const ShownLog *const log = &m_player.shownLog();
    return
        [log](qint64 first) { return log->scanStart(first, std::numeric_limits<qint64>::max()); };
}

bool DriveData::follow(const QString &path)
{
    const FileLook look = lookAtPath(path);
    const std::optional<FileIdentity> now =
        look.found() ? std::optional(look.identity) : std::nullopt;
    // Opened again as it was (Reload): what was drawn of it stands.
    if (path == m_summarisedPath && now && now == m_summarised && !m_builder.running()) {
        return false;
    }
    m_summarisedPath = path;
    m_summarised = now;
    m_writtenOver = false;
    m_fineRead.reset();
    m_hasFine = false;
    m_fineAsked = {0, 0};
    m_builder.rebuild(startAt());
    findRecords();
    return true;
}

void DriveData::recordShown(qint64 record)
{
    if (record > m_summary.recordCount() && !m_builder.running() && !m_writtenOver) {
        m_builder.readOn(startAt());
    }
}

void DriveData::lookAtTheLog()
{
    if (!m_player.logOpen()) {
        if (m_summary.recordCount() > 0) {
            Q_EMIT logLost();
        }
        return;
    }
    if (m_builder.running() || m_summarisedPath.isEmpty() || m_writtenOver) {
        return;
    }
    const FileLook look = lookAtPath(m_summarisedPath);
    if (look.found() && m_summarised && look.identity == *m_summarised) {
        return;
    }
    // The same file, as long or longer: what was added is read on, after the last run read
    // again to make sure it was only added to. Anything else is not the log that was drawn.
    if (look.found() && m_summarised && look.identity.isSameFile(*m_summarised) &&
        look.identity.size >= m_summarised->size) {
        m_summarised = look.identity;
        m_builder.readOn(startAt());
        return;
    }
    Q_EMIT logLost();
}

void DriveData::readFiner(qint64 first, qint64 end, quint32 wanted)
{
    const qint64 width = end - first;
    const qint64 from = std::max<qint64>(1, first - qint64(double(width) * FineMargin));
    const qint64 to = end + qint64(double(width) * FineMargin);
    if (m_fineAsked.first <= first && m_fineAsked.second >= end) {
        return; // asked already, and the log did not hold more
    }
    if (m_writtenOver) {
        return; // the log holds another version than the one drawn
    }
    std::optional<ScanStart> start = m_player.shownLog().scanStart(from, to, wanted);
    if (!start) {
        return;
    }
    m_fineAsked = {from, to};
    auto read = std::make_shared<SpanReadings>();
    m_fineReadInto = read;
    if (!m_fineRead) {
        m_fineRead = std::make_unique<BackgroundTask>();
        connect(m_fineRead.get(), &BackgroundTask::finished, this, &DriveData::takeFineRead);
    }
    // A read of another span under way is superseded: only the span asked last is read whole.
    m_fineRead->start([start = *start, read](const Progress &progress) -> Result<qint64> {
        Result<SpanReadings> span = readSpan(start, progress);
        if (!span) {
            return span.failure();
        }
        *read = std::move(*span);
        return read->count();
    });
}

void DriveData::takeFineRead()
{
    // Written by the worker before it ended; the task's end orders that before this. Taken
    // once: the task may say it finished after a wait already took it.
    if (m_fineRead && m_fineRead->result() && *m_fineRead->result() && m_fineReadInto) {
        m_fine = std::move(*m_fineReadInto);
        m_fineReadInto.reset();
        m_hasFine = true;
        // Asked of the records the log held then: those it gains later are asked for again.
        m_fineAsked.second = std::min(m_fineAsked.second, m_fine.end);
        Q_EMIT fineReadArrived();
    }
}

void DriveData::finishFineRead()
{
    if (m_fineRead) {
        m_fineRead->waitForResult();
        takeFineRead();
    }
}

void DriveData::setChannels(const LogChannels &channels)
{
    m_channels = channels;
}

void DriveData::setFindCondition(const QString &condition)
{
    if (condition == m_findCondition) {
        return;
    }
    m_findCondition = condition;
    findRecords();
}

void DriveData::findRecords()
{
    m_finding.reset();
    if (!m_found.empty()) {
        m_found.clear();
        Q_EMIT foundChanged();
    }
    const Result<FindCondition> condition = FindCondition::parse(m_findCondition, m_channels);
    if (m_findCondition.isEmpty() || !condition || m_writtenOver) {
        return;
    }
    std::optional<ScanStart> start = m_player.shownLog().scanStart(
        1, std::numeric_limits<qint64>::max(), condition->readingsUsed());
    if (!start) {
        return;
    }
    auto found = std::make_shared<RecordSpans>();
    m_foundInto = found;
    m_finding = std::make_unique<BackgroundTask>();
    connect(m_finding.get(), &BackgroundTask::finished, this, &DriveData::takeFound);
    m_finding->start([start = *start, condition = *condition,
                      found](const Progress &progress) -> Result<qint64> {
        Result<RecordSpans> spans = findSpans(start, condition, progress);
        if (!spans) {
            return spans.failure();
        }
        *found = std::move(*spans);
        return qint64(found->size());
    });
}

void DriveData::takeFound()
{
    // Read by the worker before it ended; the task's end orders that before this. Taken once:
    // the task may say it finished after a wait already took it.
    if (m_finding && m_finding->result() && *m_finding->result() && m_foundInto) {
        m_found = std::move(*m_foundInto);
        m_foundInto.reset();
        Q_EMIT foundChanged();
    }
}

void DriveData::finishFinding()
{
    if (m_finding) {
        m_finding->waitForResult();
        takeFound();
    }
}

} // namespace Veltrane
