// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/file/RecordIndex.h"
#include "log/index/BackgroundIndexer.h"
#include "log/index/LogTimeline.h"

#include <QObject>
#include <QString>

namespace Veltrane {

// What is known of the log in use beyond the record shown: where its records start (the index)
// and when each was logged (the timeline), found by the background indexer, and whether what a
// command needs of them is there yet. Lives on the GUI thread; only the indexer's worker reads
// the log elsewhere, through its own reader.
class LogIndexing final : public QObject {
    Q_OBJECT
public:
    explicit LogIndexing(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(LogIndexing)

    // Without the index a step back reads every line before the record it shows; the result is
    // the same, only slower.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // The index for a reader of the log in use to note record starts in and seek through; none
    // when it is off.
    RecordIndex *index() { return m_enabled ? &m_index : nullptr; }
    const RecordIndex *index() const { return m_enabled ? &m_index : nullptr; }
    const RecordIndex &recordIndex() const { return m_index; }

    // Starts reading path in the background (when the index is on), after stopping what was read.
    void start(const QString &path);
    void stop() { m_indexer.stop(); }
    // Waits for the worker to read to the end of the log, and takes in all it found.
    void finish() { m_indexer.finish(); }
    // Stops the worker and forgets the index.
    void clear();

    // The timeline of path, read to its end: waits for the worker, and reads what it could not.
    const LogTimeline *timeline(const QString &path, QString *error = nullptr);
    // The same without waiting: while the worker reads, its start.
    const LogTimeline *timelineSoFar(const QString &path, QString *error = nullptr);

    // Whether line is near enough to what is indexed that reading on to it is quicker than
    // waiting for the worker (or the worker is through).
    bool lineCovered(qint64 line);
    // Whether waiting for the worker helps a reader of path: not for a log written since the
    // index last matched it, as one a logger is still writing, whose entries are not taken.
    bool workerHelps(const QString &path) const;
    // Whether the worker has counted the whole log; when it has, all it found is taken in.
    bool counted();
    // How much of the file of size bytes is indexed, 0 to 99.
    int percentIndexed(qint64 size) const;

Q_SIGNALS:
    // The worker has read the log to its end.
    void logCounted(qint64 records);
    // The worker found the log cannot be read as a log.
    void failed(const QString &path, const QString &reason);

private:
    // Tests hold the indexer's worker through the player's test access.
    friend struct LogPlayerTestAccess;

    RecordIndex m_index;
    LogTimeline m_timeline;
    BackgroundIndexer m_indexer{m_index, m_timeline};
    bool m_enabled = true;
};

} // namespace Veltrane
