// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BlockWorker.h"
#include "log/query/ReadingStatistics.h"
#include "log/query/RecordScan.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <vector>

namespace Veltrane {

// Sums up the readings of a span of records, given as pieces that follow one another, on workers:
// with two lanes, each takes the next piece nobody has taken and opens its reader itself, so that
// a long log takes half the time on two cores however fast either thread happens to run. Each
// piece is summed apart and the sums are taken in in order, so the result is the same either way.
// The thread that made the pass only takes finished pieces in.
class StatisticsPass final {
public:
    StatisticsPass(std::vector<ScanStart> pieces, bool twoLanes);
    ~StatisticsPass();
    Q_DISABLE_COPY_MOVE(StatisticsPass)

    // Takes in the pieces read so far, for about budgetMs at most; true once the whole span is
    // read (or could not be). It never waits for the workers.
    bool step(int budgetMs);
    bool done() const { return m_done; }
    // How much of the span is read, 0 to 99 while it is read.
    int percent() const;
    // Why the log could not be read, empty when it could.
    const QString &errorString() const { return m_error; }
    // The statistics of the span, once done() and no error.
    const ReadingStatistics &statistics() const { return m_total; }

private:
    // What a lane hands over: a piece read whole, or how far it has read a lone piece.
    struct PieceRead {
        std::size_t piece = 0;
        bool whole = false;
        int percent = 0;
        ReadingStatistics statistics;
        QString error;
    };
    using Worker = BlockWorker<PieceRead>;

    // Reads pieces until none is left, or the pass is dropped.
    void readPieces(Worker::Lane &lane);
    void finish();

    const std::vector<ScanStart> m_starts;
    // The next piece nobody has taken: the lanes' alone.
    std::atomic<std::size_t> m_nextPiece{0};
    std::vector<PieceRead> m_reads;
    std::size_t m_piecesRead = 0;
    int m_lonePercent = 0;
    bool m_done = false;
    ReadingStatistics m_total;
    QString m_error;
    // Last, so that its lanes stop before what they read goes.
    Worker m_worker{[] {}};
};

} // namespace Veltrane
