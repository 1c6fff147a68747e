// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BackgroundTask.h"
#include "log/file/FileLook.h"
#include "log/query/DriveSummary.h"
#include "log/query/FoundSpans.h"
#include "log/query/SpanReadings.h"
#include "log/query/SummaryBuilder.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace Veltrane {

class LogPlayer;
class LogTimeline;

// What the Drive window draws from, apart from its widgets: the summary of the log the player
// shows, built on a worker and read on as the log grows; the records of a close span, read from
// the log; and the records where the last search's condition holds. It follows the player's log
// and looks at the file now and then; a test drives it without a window.
class DriveData final : public QObject {
    Q_OBJECT
public:
    explicit DriveData(LogPlayer &player, QObject *parent = nullptr);
    ~DriveData() override;
    Q_DISABLE_COPY_MOVE(DriveData)

    const DriveSummary &summary() const { return m_summary; }
    // The records of a close span, once read; none before.
    const SpanReadings *fine() const { return m_hasFine ? &m_fine : nullptr; }
    // The log's times as far as they are known.
    const LogTimeline *timeline() const;
    const RecordSpans &found() const { return m_found; }

    // The player opened path: a log other than the one summed up is summed up from its start,
    // and true is given; the same file, unchanged, keeps what was read of it.
    bool follow(const QString &path);
    // The player shows record: one past the summary has the log read on, unless it was
    // written over.
    void recordShown(qint64 record);
    // Reads the readings wanted (a bit a reading) of first to end, and as far either side.
    void readFiner(qint64 first, qint64 end, quint32 wanted);
    // The condition of the last search: the records where it holds are found.
    void setFindCondition(const QString &condition);
    // The channels of the log followed, which a condition may name; set before follow().
    void setChannels(const LogChannels &channels);
    // The follow timer's tick: what was written to the log since is summed up; a log replaced or
    // cut shorter is said to be so until it is opened again.
    void lookAtTheLog();

    // Waits for the summary, for the tests and the command line.
    void finishSummary() { m_builder.finish(); }
    // Waits for the records of a close span being read.
    void finishFineRead();
    // Waits for the records of the last search.
    void finishFinding();

Q_SIGNALS:
    // The summary holds more runs.
    void summaryGrew();
    // The summary reached the end of the log.
    void summaryFinished();
    // The log could not be read.
    void summaryFailed(const QString &reason);
    // The log was changed or cannot be read any more.
    void logLost();
    // The log was found written over: what is drawn stays the version the player shows, and no
    // record is read from the log, until the player opens it again.
    void writtenOver();
    // The records of a close span arrived.
    void fineReadArrived();
    // The records of the last search changed.
    void foundChanged();

private:
    SummaryBuilder::StartAt startAt() const;
    void findRecords();
    void takeFound();
    void takeFineRead();

    LogPlayer &m_player;
    DriveSummary m_summary;
    SummaryBuilder m_builder{m_summary};
    SpanReadings m_fine;
    bool m_hasFine = false;
    std::unique_ptr<BackgroundTask> m_fineRead;
    std::shared_ptr<SpanReadings> m_fineReadInto;
    std::pair<qint64, qint64> m_fineAsked{0, 0};
    QString m_findCondition;
    LogChannels m_channels;
    std::unique_ptr<BackgroundTask> m_finding;
    std::shared_ptr<RecordSpans> m_foundInto;
    RecordSpans m_found;
    // The file the summary was built from, so that opening it again unchanged keeps it.
    std::optional<FileIdentity> m_summarised;
    QString m_summarisedPath;
    QTimer m_followCheck;
    // The log was written over since the player opened it.
    bool m_writtenOver = false;
};

} // namespace Veltrane
