// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/KeptRecords.h"

#include "log/query/DriveSummary.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace Veltrane {

bool KeptRecordNumbers::add(qint64 record)
{
    if (m_count == 0 && m_dense) {
        m_first = record;
        m_count = 1;
        return true;
    }
    if (m_dense && record == m_first + qint64(m_count)) {
        ++m_count;
        return true;
    }
    const qint64 offset = record - m_first;
    if (offset < 0 || offset > qint64(std::numeric_limits<quint32>::max())) {
        return false;
    }
    if (m_dense) {
        spread();
    }
    m_offsets.push_back(quint32(offset));
    ++m_count;
    return true;
}

void KeptRecordNumbers::spread()
{
    // Room for all the records the read is known to keep at most, so that it is made once.
    m_offsets.reserve(std::max(m_count + 1, std::size_t(m_reserve)));
    for (std::size_t i = 0; i < m_count; ++i) {
        m_offsets.push_back(quint32(i));
    }
    m_dense = false;
}

bool KeptRecordNumbers::append(const KeptRecordNumbers &after)
{
    if (after.m_count == 0) {
        return true;
    }
    if (m_dense && after.m_dense && (m_count == 0 || after.m_first == m_first + qint64(m_count))) {
        if (m_count == 0) {
            m_first = after.m_first;
        }
        m_count += after.m_count;
        return true;
    }
    for (std::size_t i = 0; i < after.m_count; ++i) {
        if (!add(after.at(i))) {
            return false;
        }
    }
    return true;
}

std::optional<std::size_t> KeptRecordNumbers::indexOf(qint64 record) const
{
    if (m_count == 0 || record < m_first) {
        return std::nullopt;
    }
    if (m_dense) {
        return record < m_first + qint64(m_count) ? std::optional(std::size_t(record - m_first))
                                                  : std::nullopt;
    }
    if (record - m_first > qint64(std::numeric_limits<quint32>::max())) {
        return std::nullopt;
    }
    const std::span<const quint32> offsets = m_offsets.values();
    const auto found = std::lower_bound(offsets.begin(), offsets.end(), quint32(record - m_first));
    if (found == offsets.end() || *found != quint32(record - m_first)) {
        return std::nullopt;
    }
    return std::size_t(found - offsets.begin());
}

KeptRecords::KeptRecords(quint32 readings, std::shared_ptr<BlockPool> pool)
    : m_held(readings & EveryReading), m_pool(std::move(pool)),
      m_recordNumbers(std::make_shared<KeptRecordNumbers>(m_pool))
{
    for (int reading = 0; reading < LogRecord::ReadingCount; ++reading) {
        if (holds(reading)) {
            m_columns[std::size_t(reading)] = std::make_shared<Column>(m_pool);
        }
    }
}

KeptRecords::KeptRecords(const KeptRecords &from, quint32 held)
    : m_held(held), m_pool(from.m_pool), m_recordNumbers(from.m_recordNumbers),
      m_columns(from.m_columns), m_read(from.m_read)
{
}

bool KeptRecords::add(qint64 record, const ReadingValues &readings)
{
    // Records shared with others made by withReadings are read only.
    Q_ASSERT(m_recordNumbers.use_count() == 1);
    ++m_read;
    if (!m_recordNumbers->add(record)) {
        return false;
    }
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (m_columns[i]) {
            m_columns[i]->push_back(readings[i] ? ValueRange::narrowed(*readings[i])
                                                : std::numeric_limits<float>::quiet_NaN());
        }
    }
    return true;
}

void KeptRecords::reserve(qint64 records)
{
    const auto room = std::size_t(std::max<qint64>(0, records));
    m_recordNumbers->reserve(records);
    for (const std::shared_ptr<Column> &values : m_columns) {
        if (values) {
            values->reserve(room);
        }
    }
}

std::span<const float> KeptRecords::readings(int reading) const
{
    return holds(reading) ? m_columns[std::size_t(reading)]->values() : std::span<const float>();
}

std::size_t KeptRecords::heapBytes() const
{
    std::size_t bytes = m_recordNumbers->heapBytes();
    for (const std::shared_ptr<Column> &values : m_columns) {
        bytes += values ? values->heapBytes() : 0;
    }
    return bytes;
}

bool KeptRecords::append(KeptRecords &&after)
{
    // Each column of after is let go once taken in, so that the two together never hold much
    // more than one of them.
    Q_ASSERT(after.m_held == m_held);
    m_read += after.m_read;
    after.m_read = 0;
    if (!m_recordNumbers->append(*after.m_recordNumbers)) {
        return false;
    }
    after.m_recordNumbers = std::make_shared<KeptRecordNumbers>();
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i]) {
            m_columns[i]->append(after.m_columns[i]->values());
            after.m_columns[i].reset();
        }
    }
    after.m_held = 0;
    return true;
}

KeptRecords KeptRecords::withReadings(std::vector<std::pair<int, Column>> values) const
{
    KeptRecords more(*this, m_held);
    for (auto &[reading, column] : values) {
        Q_ASSERT(column.size() == size());
        more.m_columns[std::size_t(reading)] = std::make_shared<Column>(std::move(column));
        more.m_held |= 1U << reading;
    }
    return more;
}

namespace {

Failure tooManyKept(qint64 mostKept)
{
    return Failure{QCoreApplication::translate(
                       "Veltrane::ReadingFold",
                       "More than %1 records would be kept, more than memory holds well: take a "
                       "shorter span (Shift+drag in the strips, or --from and --to), or a "
                       "condition that keeps fewer (the Records list, or --where).")
                       .arg(QLocale().toString(mostKept)),
                   FailureKind::Malformed};
}

Failure tooLongKept()
{
    return Failure{QCoreApplication::translate(
                       "Veltrane::ReadingFold",
                       "The span is too long to keep its records apart: take a shorter span "
                       "(Shift+drag in the strips, or --from and --to)."),
                   FailureKind::Malformed};
}

} // namespace

namespace {

// A part read apart from the one before it. Until its transient rule has seen the reading and
// then as many records as it skips, whether a record is kept may depend on the records before
// the part, which its thread has not read: those records are held whole, and decided once the
// part before has been read. From there on the rule stands as one read from the log's start
// would, whatever it began with.
struct KeptPart {
    std::vector<std::pair<qint64, ReadingValues>> undecided;
    KeptRecords kept;
    RecordFilter filter;
    bool settled = false;
    // More undecided records than a part may hold.
    bool overflowed = false;
    // More kept by all the parts together than any read keeps.
    bool tooMany = false;
    // A record too far after the first kept to be told apart.
    bool tooLong = false;
};

// What a part of a read keeps: start's readings, in memory from pool.
KeptPart keptPartOf(const ScanStart &start, const RecordFilter &filter, bool settled,
                    const std::shared_ptr<BlockPool> &pool)
{
    KeptPart part{{}, KeptRecords(start.wanted, pool), filter};
    part.settled = settled;
    return part;
}

// start with the readings filter looks at read as well, which it keeps none of.
ScanStart readingWhatFilterUses(ScanStart start, const RecordFilter &filter)
{
    start.wanted |= filter.readingsUsed();
    return start;
}

// Reads part's records; the first part of a span is settled from its start.
// keptInAll counts the records kept by every part of the span, so that a read of too many stops
// when they together pass the most, not when each has.
Result<> keepPart(const ScanStart &start, KeptPart &part, const Progress &progress,
                  qint64 undecidedAtMost, std::atomic<qint64> &keptInAll, qint64 mostKept)
{
    const std::optional<TransientRule> rule = part.filter.transientRule();
    part.settled = part.settled || !rule.has_value();
    std::optional<qint64> sinceReading;
    const RecordScan::VisitOf visit = [&](const RecordScan &scan, qint64 record,
                                          const ReadingValues &readings) {
        if (scan.readingLines() < LogRecord::ReadingCount) {
            // A record still being written, the last of the log: its last line may be cut
            // inside a number ("10" of "1040.7"), so only whole records are kept.
            return false;
        }
        const bool kept = part.filter.keep(readings, record);
        if (part.settled) {
            if (!kept) {
                part.kept.skip();
                return true;
            }
            if (!part.kept.add(record, readings)) {
                part.tooLong = true;
                return false;
            }
            part.tooMany = keptInAll.fetch_add(1, std::memory_order_relaxed) + 1 > mostKept;
            return !part.tooMany;
        }
        if (qint64(part.undecided.size()) >= undecidedAtMost) {
            part.overflowed = true;
            return false;
        }
        part.undecided.emplace_back(record, readings);
        if (sinceReading) {
            ++*sinceReading;
        } else if (readings[std::size_t(rule->reading)]) {
            sinceReading = 0;
        }
        part.settled = sinceReading && *sinceReading >= rule->skipRecords;
        return true;
    };
    return RecordScan::readAll(readingWhatFilterUses(start, part.filter), progress, visit);
}

} // namespace

bool readsInHalves(qint64 records, unsigned cores)
{
    // Below this the second thread costs more than it saves.
    constexpr qint64 SplitRecords = 100000;
    return records >= SplitRecords && cores >= 4;
}

Result<KeptRecords> keepRecords(const ScanStart &start, RecordFilter filter,
                                const Progress &progress, std::shared_ptr<BlockPool> pool)
{
    // One part, which starts where the span does and so is settled from its first record.
    KeptPart part = keptPartOf(start, filter, true, pool);
    std::atomic<qint64> keptInAll{0};
    if (const Result<> read =
            keepPart(start, part, progress, 0, keptInAll, KeptRecords::MostRecords);
        !read) {
        return read.failure();
    }
    if (part.tooMany) {
        return tooManyKept(KeptRecords::MostRecords);
    }
    if (part.tooLong) {
        return tooLongKept();
    }
    return std::move(part.kept);
}

Result<KeptRecords> keepRecordsInParts(const std::vector<ScanStart> &parts,
                                       const RecordFilter &filter, const Progress &progress,
                                       qint64 expectedRecords, qint64 undecidedAtMost,
                                       qint64 mostKept, std::shared_ptr<BlockPool> pool)
{
    if (parts.empty()) {
        return KeptRecords{};
    }
    std::vector<KeptPart> kept;
    kept.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        kept.push_back(keptPartOf(parts[i], filter, i == 0, pool));
    }
    // The first part makes room for all, so that the others are appended without a copy of it.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const qint64 known =
            std::clamp<qint64>(expectedRecords - parts[i].firstRecord + 1, 0, mostKept + 1);
        kept[i].kept.reserve(i == 0 ? known
                                    : std::min(parts[i].endRecord - parts[i].firstRecord, known));
    }
    std::vector<Result<>> results(parts.size());
    // The other threads stop when the first is cancelled.
    std::atomic<bool> stop{false};
    std::atomic<qint64> keptInAll{0};
    const Progress others = [&stop](int) { return !stop.load(std::memory_order_relaxed); };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        threads.emplace_back([&, i] {
            results[i] = keepPart(parts[i], kept[i], others, undecidedAtMost, keptInAll, mostKept);
        });
    }
    results[0] = keepPart(
        parts[0], kept[0],
        [&](int percent) {
            const bool goOn = !progress || progress(percent);
            if (!goOn) {
                stop.store(true, std::memory_order_relaxed);
            }
            return goOn;
        },
        undecidedAtMost, keptInAll, mostKept);
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (const Result<> &result : results) {
        if (!result) {
            return result.failure();
        }
    }
    if (std::any_of(kept.begin(), kept.end(), [](const KeptPart &part) { return part.tooMany; })) {
        return tooManyKept(mostKept);
    }
    if (std::any_of(kept.begin(), kept.end(), [](const KeptPart &part) { return part.tooLong; })) {
        return tooLongKept();
    }
    // A part whose rule's reading stayed away too long: the span read again in one piece, from
    // its first part's start to its last part's end.
    if (std::any_of(kept.begin(), kept.end(),
                    [](const KeptPart &part) { return part.overflowed; })) {
        ScanStart whole = parts.front();
        whole.endRecord = parts.back().endRecord;
        return keepRecords(whole, filter, progress, pool);
    }
    // Each part's first records are decided by the rule as the part before left it; after them
    // the part's own rule stands as that one would.
    KeptRecords all = std::move(kept.front().kept);
    RecordFilter going = std::move(kept.front().filter);
    for (std::size_t i = 1; i < kept.size(); ++i) {
        for (const auto &[record, readings] : kept[i].undecided) {
            if (!going.keep(readings, record)) {
                all.skip();
            } else if (!all.add(record, readings)) {
                return tooLongKept();
            }
        }
        if (!all.append(std::move(kept[i].kept))) {
            return tooLongKept();
        }
        if (kept[i].settled) {
            going = std::move(kept[i].filter);
        }
    }
    if (qint64(all.size()) > mostKept) {
        return tooManyKept(mostKept);
    }
    return all;
}

Result<KeptRecords> withReadingsRead(const KeptRecords &kept, quint32 readings,
                                     const ScanStart &span, const Progress &progress,
                                     std::shared_ptr<BlockPool> pool)
{
    readings &= EveryReading & ~kept.readingsHeld();
    std::vector<std::pair<int, KeptRecords::Column>> columns;
    for (int reading = 0; reading < LogRecord::ReadingCount; ++reading) {
        if ((readings >> reading) & 1U) {
            columns.emplace_back(reading, KeptRecords::Column(pool));
            columns.back().second.reserve(kept.size());
        }
    }
    if (columns.empty() || kept.size() == 0) {
        return kept.withReadings(std::move(columns));
    }
    ScanStart start = span;
    start.wanted = readings;
    std::size_t next = 0;
    bool lost = false;
    const RecordScan::VisitOf visit = [&](const RecordScan &, qint64 record,
                                          const ReadingValues &values) {
        const qint64 wanted = kept.recordAt(next);
        if (record < wanted) {
            return true;
        }
        if (record > wanted) {
            lost = true;
            return false;
        }
        for (auto &[reading, column] : columns) {
            const std::optional<double> &value = values[std::size_t(reading)];
            column.push_back(value ? ValueRange::narrowed(*value)
                                   : std::numeric_limits<float>::quiet_NaN());
        }
        return ++next < kept.size();
    };
    if (const Result<> read = RecordScan::readAll(start, progress, visit); !read) {
        return read.failure();
    }
    if (lost || next != kept.size()) {
        return Failure{QCoreApplication::translate(
                           "Veltrane::ReadingFold",
                           "The log no longer holds the records kept: read them again (Apply)."),
                       FailureKind::Malformed};
    }
    return kept.withReadings(std::move(columns));
}

} // namespace Veltrane
