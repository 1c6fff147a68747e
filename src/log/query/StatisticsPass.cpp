// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/StatisticsPass.h"

#include "log/query/RecordScan.h"

#include <algorithm>
#include <utility>

namespace Veltrane {

StatisticsPass::StatisticsPass(std::vector<ScanStart> pieces, bool twoLanes)
    : m_starts(std::move(pieces)), m_reads(m_starts.size())
{
    // With no pieces, the pass is done at once: no worker starts, percent() is 100, and the
    // statistics stay empty.
    if (m_starts.empty()) {
        m_done = true;
        return;
    }
    std::vector<Worker::Work> lanes;
    // A lone piece cannot be shared, so the second lane is only started when there is more than
    // one piece.
    const std::size_t count = twoLanes && m_starts.size() > 1 ? 2 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        lanes.push_back([this](Worker::Lane &lane) { readPieces(lane); });
    }
    m_worker.start(std::move(lanes), LaneOrder::AsFinished);
}

StatisticsPass::~StatisticsPass() = default;

void StatisticsPass::readPieces(Worker::Lane &lane)
{
    // In slices, so that a dialog closed meanwhile stops the lane soon.
    constexpr int SliceMs = 20;
    const bool lone = m_starts.size() == 1;
    // Each lane claims the next index from the shared counter, so every index is handed to exactly
    // one lane.
    for (std::size_t index = m_nextPiece.fetch_add(1, std::memory_order_relaxed);
         index < m_starts.size(); index = m_nextPiece.fetch_add(1, std::memory_order_relaxed)) {
        PieceRead read;
        read.piece = index;
        read.whole = true;
        Result<std::unique_ptr<RecordScan>> opened = RecordScan::open(m_starts[index]);
        // A piece that cannot be opened is still handed over, carrying its error, so that step()
        // counts it and the pass can end.
        if (!opened) {
            read.error = opened.error();
            lane.hand(std::move(read));
            continue;
        }
        const RecordScan &scan = **opened;
        ReadingStatistics &sums = read.statistics;
        const RecordScan::Visit visit = [&sums, &scan](qint64 record,
                                                       const ReadingValues &readings) {
            sums.add(record, readings, scan.readingLines());
            return true;
        };
        // run() returns false while records remain. Between slices, the lane checks for
        // cancellation, and with a lone piece it reports how far it has read.
        while (!(*opened)->run(SliceMs, visit)) {
            if (lane.cancelled()) {
                // A cancelled lane returns without handing over the piece it was reading.
                return;
            }
            if (lone) {
                PieceRead progress;
                progress.percent = scan.percent();
                lane.hand(std::move(progress));
            }
        }
        if (scan.failed()) {
            read.error = scan.errorString();
        }
        lane.hand(std::move(read));
    }
}

bool StatisticsPass::step(int budgetMs)
{
    if (m_done) {
        return true;
    }
    m_worker.take(
        [this](std::size_t, PieceRead &read) {
            // Progress reports only update the lone piece's percent and are not counted as pieces.
            if (!read.whole) {
                m_lonePercent = read.percent;
                return true;
            }
            const std::size_t piece = read.piece;
            // Reads are stored by piece index, so the order they arrive in does not change the
            // result.
            m_reads[piece] = std::move(read);
            ++m_piecesRead;
            return true;
        },
        qint64(std::max(budgetMs, 0)) * 1000000);
    if (m_piecesRead == m_starts.size()) {
        finish();
    }
    return m_done;
}

void StatisticsPass::finish()
{
    m_done = true;
    // Every piece is in: the lanes are returning, and are let go without a wait.
    m_worker.cancel();
    // Pieces are taken in in order. The first error ends the totals, and that error becomes the
    // pass's error.
    for (const PieceRead &read : m_reads) {
        if (!read.error.isEmpty()) {
            m_error = read.error;
            return;
        }
        m_total.takeIn(read.statistics);
    }
}

int StatisticsPass::percent() const
{
    if (m_done) {
        return 100;
    }
    if (m_starts.size() == 1) {
        // Capped at 99 until done: three of four pieces read gives 75.
        return std::min(m_lonePercent, 99);
    }
    return int(std::min<std::size_t>(m_piecesRead * 100 / m_starts.size(), 99));
}

} // namespace Veltrane
