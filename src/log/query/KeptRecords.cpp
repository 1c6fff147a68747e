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

void KeptRecords::add(qint64 record, const ReadingValues &readings)
{
    ++m_read;
    m_records.push_back(record);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        m_readings[i].push_back(readings[i] ? ValueRange::narrowed(*readings[i])
                                            : std::numeric_limits<float>::quiet_NaN());
    }
}

void KeptRecords::reserve(qint64 records)
{
    const auto room = std::size_t(std::max<qint64>(0, records));
    m_records.reserve(room);
    for (std::vector<float> &values : m_readings) {
        values.reserve(room);
    }
}

std::optional<std::size_t> KeptRecords::indexOf(qint64 record) const
{
    const auto found = std::lower_bound(m_records.begin(), m_records.end(), record);
    if (found == m_records.end() || *found != record) {
        return std::nullopt;
    }
    return std::size_t(found - m_records.begin());
}

std::size_t KeptRecords::heapBytes() const
{
    std::size_t bytes = m_records.capacity() * sizeof(qint64);
    for (const std::vector<float> &values : m_readings) {
        bytes += values.capacity() * sizeof(float);
    }
    return bytes;
}

void KeptRecords::append(KeptRecords &&after)
{
    // Each column of after is let go once copied, so that the two together never hold much
    // more than one of them.
    m_read += after.m_read;
    m_records.insert(m_records.end(), after.m_records.begin(), after.m_records.end());
    std::vector<qint64>().swap(after.m_records);
    for (std::size_t i = 0; i < m_readings.size(); ++i) {
        m_readings[i].insert(m_readings[i].end(), after.m_readings[i].begin(),
                             after.m_readings[i].end());
        std::vector<float>().swap(after.m_readings[i]);
    }
    after.m_read = 0;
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
};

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
            part.kept.add(record, readings);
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
    return RecordScan::readAll(start, progress, visit);
}

} // namespace

Result<KeptRecords> keepRecords(const ScanStart &start, RecordFilter filter,
                                const Progress &progress)
{
    // One part, which starts where the span does and so is settled from its first record.
    KeptPart part{{}, {}, std::move(filter), true, false, false};
    std::atomic<qint64> keptInAll{0};
    if (const Result<> read =
            keepPart(start, part, progress, 0, keptInAll, KeptRecords::MostRecords);
        !read) {
        return read.failure();
    }
    if (part.tooMany) {
        return tooManyKept(KeptRecords::MostRecords);
    }
    return std::move(part.kept);
}

Result<KeptRecords> keepRecordsInParts(const std::vector<ScanStart> &parts,
                                       const RecordFilter &filter, const Progress &progress,
                                       qint64 expectedRecords, qint64 undecidedAtMost,
                                       qint64 mostKept)
{
    std::vector<KeptPart> kept(parts.size(), KeptPart{{}, {}, filter, false, false, false});
    if (kept.empty()) {
        return KeptRecords{};
    }
    // The first part makes room for all, so that the others are appended without a copy of it.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const qint64 known =
            std::clamp<qint64>(expectedRecords - parts[i].firstRecord + 1, 0, mostKept + 1);
        kept[i].kept.reserve(i == 0 ? known
                                    : std::min(parts[i].endRecord - parts[i].firstRecord, known));
    }
    kept.front().settled = true;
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
    // A part whose rule's reading stayed away too long: the span read again in one piece, from
    // its first part's start to its last part's end.
    if (std::any_of(kept.begin(), kept.end(),
                    [](const KeptPart &part) { return part.overflowed; })) {
        ScanStart whole = parts.front();
        whole.endRecord = parts.back().endRecord;
        return keepRecords(whole, filter, progress);
    }
    // Each part's first records are decided by the rule as the part before left it; after them
    // the part's own rule stands as that one would.
    KeptRecords all = std::move(kept.front().kept);
    RecordFilter going = std::move(kept.front().filter);
    for (std::size_t i = 1; i < kept.size(); ++i) {
        for (const auto &[record, readings] : kept[i].undecided) {
            if (going.keep(readings, record)) {
                all.add(record, readings);
            } else {
                all.skip();
            }
        }
        all.append(std::move(kept[i].kept));
        if (kept[i].settled) {
            going = std::move(kept[i].filter);
        }
    }
    if (qint64(all.size()) > mostKept) {
        return tooManyKept(mostKept);
    }
    return all;
}

} // namespace Veltrane
