// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/index/IndexBlock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace Veltrane {

class LogTimeline;
class RecordIndex;

// Reads a whole log on a thread of its own, through its own descriptor, when it is opened: it
// counts the records, notes where every sixteenth one starts (RecordIndex::RecordsPerEntry) and
// reads each one's logged time. The worker builds blocks alone and hands finished ones over through
// a locked queue, which the GUI thread drains on a timer; only the GUI thread touches the player's
// index and timeline, so no lock guards them. The cancel flag is the only other thing both threads
// touch.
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

private:
    // Tests hold the next worker at its start and release it when they choose.
    friend struct LogPlayerTestAccess;
    void holdNextWorker() { m_holdNextWorker = true; }
    void releaseWorker();

    struct Job;
    static constexpr qint64 TimerBudgetNs = 3000000;

    // Takes in finished blocks until none is left or budgetNs have passed.
    void takeBlocks(qint64 budgetNs);

    RecordIndex &m_index;
    LogTimeline &m_timeline;
    QTimer m_poll;
    QString m_path;
    std::unique_ptr<Job> m_job;
    // Counts the jobs started, so that finish() tells its own job from one started meanwhile.
    quint64 m_generation = 0;
    bool m_holdNextWorker = false;
};

} // namespace Veltrane
