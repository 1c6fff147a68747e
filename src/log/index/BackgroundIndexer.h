// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BlockWorker.h"
#include "log/index/IndexBlock.h"

#include <QObject>
#include <QString>

namespace Veltrane {

class LogTimeline;
class RecordIndex;

// Reads a whole log on a thread of its own, through its own descriptor, when it is opened: it
// counts the records, notes where every sixteenth one starts (RecordIndex::RecordsPerEntry) and
// reads each one's logged time. The worker builds blocks alone and hands finished ones to the GUI
// thread through a BlockWorker; only the GUI thread touches the player's index and timeline, so no
// lock guards them.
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

    // A worker reads faster than the GUI thread takes its blocks in; the timer takes in what fits
    // a few milliseconds, so that a 10 ms timer of the window is never held up much.
    static constexpr qint64 TimerBudgetNs = 3000000;

    // Takes in finished blocks until none is left or budgetNs have passed.
    void takeBlocks(qint64 budgetNs);

    RecordIndex &m_index;
    LogTimeline &m_timeline;
    QString m_path;
    bool m_holdNextWorker = false;
    BlockWorker<IndexBlock> m_worker{[this] { takeBlocks(TimerBudgetNs); }};
};

} // namespace Veltrane
