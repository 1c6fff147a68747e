// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/query/ReadingStatistics.h"
#include "log/query/RecordScan.h"

#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Veltrane {

// Sums up the readings of a span of records, given as pieces that follow one another. The
// calling thread reads pieces in slices between its events; with a worker, a second thread
// takes pieces too, each thread the next piece nobody has taken and opening its reader itself, so
// that a long log takes half the time on two cores however fast either thread happens to run. Each
// piece is summed apart and the sums are taken in in order, so the result is the same either way.
class StatisticsPass final {
public:
    StatisticsPass(std::vector<ScanStart> pieces, bool withWorker);
    ~StatisticsPass();
    Q_DISABLE_COPY_MOVE(StatisticsPass)

    // Reads pieces for about budgetMs; true once the whole span is read (or could not be).
    bool step(int budgetMs);
    bool done() const { return m_done; }
    // How much of the span is read, 0 to 99 while it is read.
    int percent() const;
    // Why the log could not be read, empty when it could.
    const QString &errorString() const { return m_error; }
    // The statistics of the span, once done() and no error.
    const ReadingStatistics &statistics() const { return m_total; }

private:
    // One piece's sums, on cache lines of their own: two threads writing sums on one line would
    // take it from each other at every record and read at half speed.
    struct alignas(64) PieceSums {
        ReadingStatistics statistics;
    };

    // Reads the piece at index to its end, unless stopped; false when stopped.
    bool readPiece(std::size_t index, int budgetMs);
    std::size_t takePiece();
    void work();
    void finish();

    // Each piece's scan is opened by the thread that takes the piece, and read by it alone until
    // the pass is done.
    struct Piece {
        ScanStart start;
        std::unique_ptr<RecordScan> scan;
        QString openError;
    };
    std::vector<Piece> m_pieces;
    std::vector<PieceSums> m_sums;
    alignas(64) std::atomic<std::size_t> m_nextPiece{0};
    std::atomic<std::size_t> m_piecesDone{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_workerDone{true};
    std::thread m_worker;
    // The piece the calling thread reads across its steps, or none.
    std::size_t m_current = SIZE_MAX;
    bool m_callerDone = false;
    bool m_done = false;
    ReadingStatistics m_total;
    QString m_error;
};

} // namespace Veltrane
