// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/FileLook.h"
#include "log/LoggedTime.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace Veltrane {

class LogTimeline;
class RecordIndex;

// What the worker found in one stretch of a log, in record order.
struct IndexBlock {
    // The file as the worker's reader last looked at it, for the receiver to check against.
    FileIdentity file;
    // Milliseconds into the drive of each record, from record firstRecord on.
    qint64 firstRecord = 1;
    std::vector<qint64> driveMs;
    // Record index entries, from entry firstEntry on.
    std::size_t firstEntry = 0;
    std::vector<qint64> offsets;
    std::vector<quint64> hashes;
    // The end of the log was reached.
    bool last = false;
    // The form of the times and the first logged time, as far as the worker has read.
    std::optional<TimeForm> form;
    std::optional<qint64> firstLogged;
    // Why the worker stopped early: the log cannot be read as a log.
    QString error;
    // The worker stopped early because the log changed or went away while it read: the player's
    // own reading finds that out and says so.
    bool abandoned = false;
};

// Reads a whole log on a thread of its own, through its own descriptor, when it is opened: it
// counts the records, notes where every fourth one starts and reads each one's logged time.
// The worker builds blocks alone and hands finished ones over through a queue of atomics, which
// the GUI thread drains on a timer; only the GUI thread touches the player's index and timeline,
// so no lock guards them. The cancel flag is the only other thing both threads touch.
class BackgroundIndexer final : public QObject {
    Q_OBJECT
public:
    static constexpr int BlockRecords = 16384;

    BackgroundIndexer(RecordIndex &index, LogTimeline &timeline, QObject *parent = nullptr);
    ~BackgroundIndexer() override;
    Q_DISABLE_COPY_MOVE(BackgroundIndexer)

    // Starts reading path, after stopping whatever was read before.
    void start(const QString &path);
    // Stops the worker and waits for it; what it handed over already is taken in.
    void stop();
    // Waits for the worker to read to the end of the log, and takes in all it found.
    void finish();
    // The worker has not handed over the end of the log, or its failure, yet.
    bool running() const;
    // Takes in every block the worker has finished.
    void drain();

Q_SIGNALS:
    void finished(qint64 records);
    void failed(const QString &path, const QString &reason);

protected:
    bool event(QEvent *event) override;

private:
    struct Job;
    // Posted by the worker when it has pushed its last block.
    static QEvent::Type workerDoneEvent();
    static constexpr qint64 TimerBudgetNs = 3000000;

    // Takes in finished blocks until none is left or budgetNs have passed.
    void takeBlocks(qint64 budgetNs);

    RecordIndex &m_index;
    LogTimeline &m_timeline;
    QTimer m_poll;
    QString m_path;
    std::unique_ptr<Job> m_job;
};

} // namespace Veltrane
