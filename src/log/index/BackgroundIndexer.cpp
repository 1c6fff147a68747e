// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/index/BackgroundIndexer.h"
#include "log/file/Logging.h"

#include "log/file/LineReader.h"
#include "log/file/LogRecord.h"
#include "log/file/RecordIndex.h"
#include "log/index/LogTimeline.h"

#include <QElapsedTimer>

#include <limits>
#include <utility>

namespace Veltrane {
namespace {

// Reads path to its end, or until cancelled, pushing a block for every BlockRecords records and
// a last one.
void readWholeLog(const QString &path, BlockWorker<IndexBlock>::Lane &blocks)
{
    // When the log cannot be opened, the lane gets a single block marked abandoned. takeBlocks
    // treats that the same as a log changed while it was read: the timeline is cleared and no
    // failed signal is emitted.
    auto opened = LineReader::open(path);
    if (!opened) {
        IndexBlock block;
        block.abandoned = true;
        blocks.hand(std::move(block));
        return;
    }
    LineReader &reader = **opened;
    RecordIndex index;
    reader.attachIndex(index);
    DriveClock clock;
    IndexBlock block;
    block.driveMs.reserve(std::size_t(BackgroundIndexer::BlockRecords));
    std::size_t entriesShipped = 0;
    qint64 records = 0;
    // Each block carries the index entries added since the previous block (from entriesShipped up
    // to the current entry count), the clock's form and first logged time as they stand now, and
    // whether it ends the log. std::exchange leaves block empty, so its driveMs is reserved again,
    // and firstRecord becomes the 1-based number of the next record to be taken.
    const auto ship = [&](bool last) {
        block.file = reader.lastLook();
        block.firstEntry = entriesShipped;
        index.copyEntries(entriesShipped, block.offsets, block.hashes);
        entriesShipped = index.entryCount();
        block.last = last;
        block.form = clock.form();
        block.firstLogged = clock.firstLogged();
        blocks.hand(std::exchange(block, IndexBlock{}));
        block.firstRecord = records + 1;
        block.driveMs.reserve(std::size_t(BackgroundIndexer::BlockRecords));
    };
    // The quick reading of a date line on its raw bytes is tried first; only when it declines is
    // the line decoded and read by the full clock. A block is shipped the moment it holds
    // BlockRecords times, so no block ever holds more.
    const auto take = [&](QByteArrayView dateLine) {
        qint64 drive = 0;
        if (!clock.nextIfQuick(dateLine, drive)) {
            drive = clock.next(reader.decodeLine(dateLine));
        }
        block.driveMs.push_back(drive);
        ++records;
        if (block.driveMs.size() == std::size_t(BackgroundIndexer::BlockRecords)) {
            ship(false);
        }
    };
    // The records that lie whole in what was read are taken many at a time, only their
    // date/time lines handed out; one across a read, line by line.
    std::vector<QByteArrayView> dateLines(
        static_cast<std::size_t>(BackgroundIndexer::BlockRecords));
    QByteArrayView line;
    while (!blocks.cancelled()) {
        // room caps a batch from the buffer so that it never overfills the current block: with
        // 16000 times already held, at most 16384 - 16000 = 384 records are taken.
        const qint64 room = BackgroundIndexer::BlockRecords - qint64(block.driveMs.size());
        const qint64 taken =
            reader.readRecordsInBuffer(LogRecord::LineCount, dateLines.data(), room);
        for (qint64 i = 0; i < taken; ++i) {
            take(dateLines[std::size_t(i)]);
        }
        // After any batch the buffer is tried again. Only when it holds no whole record is one
        // record read line by line across the read: its first line is taken as the date line, then
        // the rest of its lines are skipped.
        if (taken > 0) {
            continue;
        }
        // readLineBytes returning false ends the loop both at the end of the log and on a failure;
        // failed() below tells the two apart.
        if (!reader.readLineBytes(line)) {
            break;
        }
        take(line);
        reader.skipLines(LogRecord::LineCount - 1);
    }
    // A failure on an unchanged file is handed over with its reason; a failure because the file
    // changed is only marked abandoned. The partly filled block is not shipped in either case. A
    // cancelled worker that has not failed hands nothing more, not even a last block.
    if (reader.failed()) {
        IndexBlock stopped;
        if (reader.change() == LogChange::None) {
            stopped.error = reader.errorString();
        } else {
            stopped.abandoned = true;
        }
        blocks.hand(std::move(stopped));
    } else if (!blocks.cancelled()) {
        ship(true);
    }
}

} // namespace

BackgroundIndexer::BackgroundIndexer(RecordIndex &index, LogTimeline &timeline, QObject *parent)
    : QObject(parent), m_index(index), m_timeline(timeline)
{
}

BackgroundIndexer::~BackgroundIndexer()
{
    stop();
}

void BackgroundIndexer::start(const QString &path)
{
    // Stopping first takes in whatever the previous worker handed over, and only then is
    // beginBackground called for the new path.
    stop();
    qCDebug(lcWorker) << "indexing" << path;
    m_path = path;
    m_timeline.beginBackground(path);
    // The hold applies to one start only: the flag is cleared as it is read.
    if (std::exchange(m_holdNextWorker, false)) {
        m_worker.holdNextJob();
    }
    // The path is copied before the thread starts; from then on the worker shares nothing but
    // the cancel flag and the queue of blocks.
    m_worker.start([path](BlockWorker<IndexBlock>::Lane &lane) { readWholeLog(path, lane); });
}

void BackgroundIndexer::stop()
{
    // halt is followed by finish, so blocks handed over before the halt are still waited for and
    // taken in; m_worker.stop() is called whether the worker was running or not.
    if (m_worker.running()) {
        qCDebug(lcWorker) << "stopping the worker on" << m_path;
        m_worker.halt();
        finish();
    }
    m_worker.stop();
}

void BackgroundIndexer::finish()
{
    m_worker.waitForLanes();
    drain();
}

void BackgroundIndexer::drain()
{
    takeBlocks(BlockWorker<IndexBlock>::NoBudget);
}

void BackgroundIndexer::takeBlocks(qint64 budgetNs)
{
    enum class Outcome { Reading, Abandoned, Failed, Counted };
    Outcome outcome = Outcome::Reading;
    QString error;
    // Returning false from the callback stops the taking. outcome stays Reading when the budget
    // ran out or no block was left before the log's end. A block marked abandoned or carrying an
    // error is not appended, but blocks taken before it already were.
    m_worker.take(
        [&](std::size_t, IndexBlock &block) {
            if (block.abandoned) {
                outcome = Outcome::Abandoned;
                return false;
            }
            if (!block.error.isEmpty()) {
                outcome = Outcome::Failed;
                error = block.error;
                return false;
            }
            m_index.appendEntries(block.file, block.firstEntry, block.offsets, block.hashes);
            m_timeline.appendBackground(block);
            if (block.last) {
                outcome = Outcome::Counted;
                return false;
            }
            return true;
        },
        budgetNs);
    switch (outcome) {
    case Outcome::Reading:
        return;
    case Outcome::Abandoned:
        qCDebug(lcWorker) << "the worker let" << m_path << "go: it changed while read";
        // Abandoned or failed, the timeline is cleared, so the times from blocks already taken in
        // are dropped as well.
        m_timeline.clear();
        return;
    case Outcome::Failed:
        qCDebug(lcWorker) << "the worker could not read" << m_path << ":" << error;
        m_timeline.clear();
        Q_EMIT failed(m_path, error);
        return;
    case Outcome::Counted:
        qCDebug(lcWorker) << "indexed" << m_path << ":" << m_timeline.recordCount() << "records";
        // Whoever hears it may finish or restart the indexer: nothing of the job is touched after.
        Q_EMIT finished(m_timeline.recordCount());
        return;
    }
}

void BackgroundIndexer::releaseWorker()
{
    m_worker.releaseJob();
}

bool BackgroundIndexer::running() const
{
    return m_worker.running();
}

} // namespace Veltrane
