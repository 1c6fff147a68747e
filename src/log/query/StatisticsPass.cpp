// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/StatisticsPass.h"

#include "log/query/RecordScan.h"

#include <QElapsedTimer>

#include <algorithm>

namespace Veltrane {

StatisticsPass::StatisticsPass(std::vector<std::unique_ptr<RecordScan>> pieces, bool withWorker)
    : m_pieces(std::move(pieces)), m_sums(m_pieces.size())
{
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
    const RecordScan &scan = *m_pieces[index];
    const bool over = m_pieces[index]->run(
        budgetMs, [&sums, &scan](qint64 record, const ReadingValues &readings) {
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
        if (m_pieces[i]->failed()) {
            m_error = m_pieces[i]->errorString();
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
        return m_pieces.front()->percent();
    }
    return int(std::min<std::size_t>(done * 100 / std::max<std::size_t>(m_pieces.size(), 1), 99));
}

} // namespace Veltrane
