// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/StatisticsPass.h"

#include "log/query/RecordScan.h"

#include <QElapsedTimer>

#include <algorithm>

namespace Veltrane {

StatisticsPass::StatisticsPass(std::vector<ScanStart> pieces, bool withWorker)
    : m_pieces(pieces.size()), m_sums(pieces.size())
{
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        m_pieces[i].start = std::move(pieces[i]);
    }
    if (withWorker && m_pieces.size() > 1) {
        m_workerDone.store(false, std::memory_order_relaxed);
        m_worker = std::thread([this] { work(); });
    }
}

StatisticsPass::~StatisticsPass()
{
    m_stop.store(true, std::memory_order_relaxed);
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

std::size_t StatisticsPass::takePiece()
{
    return m_nextPiece.fetch_add(1, std::memory_order_relaxed);
}

bool StatisticsPass::readPiece(std::size_t index, int budgetMs)
{
    ReadingStatistics &sums = m_sums[index].statistics;
    Piece &piece = m_pieces[index];
    if (!piece.scan) {
        Result<std::unique_ptr<RecordScan>> opened = RecordScan::open(piece.start);
        if (!opened) {
            piece.openError = opened.error();
            m_piecesDone.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        piece.scan = std::move(*opened);
    }
    const RecordScan &scan = *piece.scan;
    const bool over =
        piece.scan->run(budgetMs, [&sums, &scan](qint64 record, const ReadingValues &readings) {
            sums.add(record, readings, scan.readingLines());
            return true;
        });
    if (over) {
        m_piecesDone.fetch_add(1, std::memory_order_relaxed);
    }
    return over;
}

void StatisticsPass::work()
{
    // In slices, so that a dialog closed meanwhile stops the worker soon.
    constexpr int SliceMs = 20;
    for (std::size_t index = takePiece(); index < m_pieces.size(); index = takePiece()) {
        while (!readPiece(index, SliceMs)) {
            if (m_stop.load(std::memory_order_relaxed)) {
                m_workerDone.store(true, std::memory_order_release);
                return;
            }
        }
    }
    m_workerDone.store(true, std::memory_order_release);
}

bool StatisticsPass::step(int budgetMs)
{
    if (m_done) {
        return true;
    }
    if (!m_callerDone) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (m_current == SIZE_MAX) {
                m_current = takePiece();
                if (m_current >= m_pieces.size()) {
                    m_callerDone = true;
                    break;
                }
            }
            const int left = budgetMs - int(clock.elapsed());
            if (left <= 0) {
                break;
            }
            if (readPiece(m_current, left)) {
                m_current = SIZE_MAX;
            }
        }
    }
    if (m_callerDone && m_workerDone.load(std::memory_order_acquire)) {
        finish();
    }
    return m_done;
}

void StatisticsPass::finish()
{
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_done = true;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces[i];
        if (!piece.openError.isEmpty() || piece.scan == nullptr) {
            m_error = piece.openError;
            return;
        }
        if (piece.scan->failed()) {
            m_error = piece.scan->errorString();
            return;
        }
        m_total.takeIn(m_sums[i].statistics);
    }
}

int StatisticsPass::percent() const
{
    if (m_done) {
        return 100;
    }
    const std::size_t done = m_piecesDone.load(std::memory_order_relaxed);
    if (m_pieces.size() == 1) {
        // Read by the calling thread only, as percent() is.
        return m_pieces.front().scan ? m_pieces.front().scan->percent() : 0;
    }
    return int(std::min<std::size_t>(done * 100 / std::max<std::size_t>(m_pieces.size(), 1), 99));
}

} // namespace Veltrane
