// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/data/ReferenceDrive.h"

#include "log/file/LogRecord.h"
#include "log/file/RecordDateLines.h"
#include "log/query/MarkBook.h"
#include "log/query/RecordScan.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <utility>

namespace Veltrane {

namespace {

constexpr int CheckMs = 1000;
// Every this many records, where the record starts in the file is noted: a close read starts
// there, not at the file's start.
constexpr qint64 PlaceStep = 1024;
// A close read reaches this far either side of the span asked, so that playing on needs no new
// read for a while.
constexpr qint64 FineMarginRecords = 2048;

} // namespace

ReferenceDrive::ReferenceDrive(QObject *parent) : QObject(parent)
{
    connect(&m_builder, &SummaryBuilder::grew, this, [this] {
        // The builder found the log written over where it read on: it is read from its start.
        if (m_builder.rebuilding() && !m_saidRebuilding) {
            m_saidRebuilding = true;
            Q_EMIT changed(tr("The reference %1 was written over: it is read again.")
                               .arg(QFileInfo(m_path).fileName()));
        }
        Q_EMIT grew();
    });
    connect(&m_builder, &SummaryBuilder::finished, this, &ReferenceDrive::grew);
    connect(&m_builder, &SummaryBuilder::failed, this, &ReferenceDrive::failed);
    connect(&m_timesTask, &BackgroundTask::finished, this, &ReferenceDrive::takeTimes);
    connect(&m_fineTask, &BackgroundTask::finished, this, &ReferenceDrive::takeFine);
    m_check.setInterval(CheckMs);
    connect(&m_check, &QTimer::timeout, this, &ReferenceDrive::lookAtTheFile);
}

ReferenceDrive::~ReferenceDrive() = default;

Result<> ReferenceDrive::open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return Failure{tr("it does not exist")};
    }
    // A FIFO or a device would be read without end, or wait for a writer.
    if (!info.isFile()) {
        return Failure{info.isDir() ? tr("it is a folder") : tr("it is not a regular file")};
    }
    if (!info.isReadable()) {
        return Failure{tr("it cannot be read")};
    }
    close();
    m_path = info.absoluteFilePath();
    const FileLook look = lookAtPath(m_path);
    m_read = look.found() ? std::optional(look.identity) : std::nullopt;
    m_channels = LogChannels::of(m_path);
    m_logger.setChannels(m_channels);
    readMarks();
    const QString reading = m_path;
    m_builder.rebuild([reading](qint64 first) {
        return std::optional<ScanStart>(ScanStart{
            reading, first, std::numeric_limits<qint64>::max(), std::nullopt, EveryReading});
    });
    readTimes();
    m_check.start();
    return {};
}

void ReferenceDrive::close()
{
    m_check.stop();
    m_builder.stop();
    m_timesTask.cancel();
    m_timesInto.reset();
    m_fineTask.cancel();
    m_fineInto.reset();
    m_hasFine = false;
    m_fineAsked = {0, 0};
    m_places.clear();
    m_summary.clear();
    m_timeline.reset();
    m_channels = LogChannels();
    m_logger.setChannels(m_channels);
    m_marks.clear();
    m_path.clear();
    m_read.reset();
}

const LogTimeline *ReferenceDrive::timeline() const
{
    return m_timeline && m_timeline->form() ? m_timeline.get() : nullptr;
}

void ReferenceDrive::setAlignment(DriveAlignment alignment)
{
    if (alignment == m_alignment) {
        return;
    }
    m_alignment = alignment;
    Q_EMIT alignmentChanged();
}

void ReferenceDrive::readTimes()
{
    // Read into a timeline of its own on the worker: the one drawn from stays whole until the
    // new one is handed over.
    auto into = std::make_shared<Times>();
    m_timesInto = into;
    m_timesTask.start([into, path = m_path](const Progress &progress) -> Result<qint64> {
        if (const Result<> read = into->timeline.update(path); !read) {
            return read.failure();
        }
        into->places.push_back(0);
        const Result<> placed = RecordScan::readAll(
            ScanStart{path, 1, std::numeric_limits<qint64>::max(), std::nullopt, 0}, progress,
            [&into](const RecordScan &scan, qint64 record, const ReadingValues &) {
                if (record % PlaceStep == 0) {
                    into->places.push_back(scan.offset());
                }
                return true;
            });
        if (!placed) {
            return placed.failure();
        }
        return into->timeline.recordCount();
    });
}

void ReferenceDrive::takeTimes()
{
    const std::shared_ptr<Times> read = std::exchange(m_timesInto, nullptr);
    const std::optional<Result<qint64>> &result = m_timesTask.result();
    if (!read || !result) {
        return;
    }
    if (!*result) {
        Q_EMIT failed(result->error());
        return;
    }
    // The worker is done with them: they are this thread's now, whole.
    m_timeline = std::shared_ptr<LogTimeline>(read, &read->timeline);
    m_places = std::move(read->places);
    Q_EMIT grew();
}

ScanStart ReferenceDrive::scanStart(qint64 first, qint64 end, quint32 wanted) const
{
    ScanStart start{m_path, first, end, std::nullopt, wanted};
    const auto place = std::size_t(std::max<qint64>(0, first - 1) / PlaceStep);
    if (place > 0 && place < m_places.size()) {
        const auto record = qint64(place) * PlaceStep;
        start.near = RecordIndex::Entry{record * LogRecord::LineCount, m_places[place], {}};
    }
    return start;
}

void ReferenceDrive::readFiner(qint64 first, qint64 end, quint32 wanted)
{
    if (m_path.isEmpty() || wanted == 0) {
        return;
    }
    // Past the records summed up there is nothing to read yet.
    end = std::min(end, m_summary.recordCount() + 1);
    if (first >= end || (m_hasFine && m_fine.holds(first, end, wanted))) {
        return;
    }
    if (m_fineInto && m_fineAsked.first <= first && m_fineAsked.second >= end) {
        return; // under way
    }
    const qint64 from = std::max<qint64>(1, first - FineMarginRecords);
    const qint64 to = end + FineMarginRecords;
    m_fineAsked = {from, to};
    auto into = std::make_shared<SpanReadings>();
    m_fineInto = into;
    m_fineTask.start(
        [start = scanStart(from, to, wanted), into](const Progress &progress) -> Result<qint64> {
            Result<SpanReadings> span = readSpan(start, progress);
            if (!span) {
                return span.failure();
            }
            *into = std::move(*span);
            return into->count();
        });
}

void ReferenceDrive::takeFine()
{
    const std::shared_ptr<SpanReadings> read = std::exchange(m_fineInto, nullptr);
    const std::optional<Result<qint64>> &result = m_fineTask.result();
    if (!read || !result || !*result) {
        return;
    }
    m_fine = std::move(*read);
    m_hasFine = true;
    Q_EMIT grew();
}

void ReferenceDrive::finishFineRead()
{
    if (m_fineInto) {
        m_fineTask.waitForResult();
        takeFine();
    }
}

void ReferenceDrive::readMarks()
{
    MarkBook book;
    const QString path = m_path;
    book.load(path, [path](const std::vector<qint64> &records) {
        return recordDateLines(path, records);
    });
    m_marks.clear();
    for (const Mark &mark : book.marks()) {
        m_marks.push_back(mark.record);
    }
}

void ReferenceDrive::lookAtTheFile()
{
    if (m_path.isEmpty() || m_builder.running() || m_timesInto) {
        return;
    }
    const FileLook look = lookAtPath(m_path);
    if (look.found() && m_read && look.identity == *m_read) {
        return;
    }
    if (!look.found()) {
        // Said once; found again, it is read anew as a replaced file is.
        if (m_read) {
            Q_EMIT failed(tr("the reference %1 cannot be read any more: %2")
                              .arg(QFileInfo(m_path).fileName(), systemErrorText(look.error)));
            m_read.reset();
        }
        return;
    }
    const bool grown =
        m_read && look.identity.isSameFile(*m_read) && look.identity.size >= m_read->size;
    m_read = look.identity;
    const QString reading = m_path;
    const SummaryBuilder::StartAt startAt = [reading](qint64 first) {
        return std::optional<ScanStart>(ScanStart{
            reading, first, std::numeric_limits<qint64>::max(), std::nullopt, EveryReading});
    };
    m_saidRebuilding = false;
    if (grown) {
        // Read on; the summary's builder reads its last run again and starts afresh where the
        // log was written over after all.
        m_builder.readOn(startAt);
    } else {
        Q_EMIT changed(tr("The reference %1 was replaced: it is read again.")
                           .arg(QFileInfo(m_path).fileName()));
        m_channels = LogChannels::of(m_path);
        m_logger.setChannels(m_channels);
        readMarks();
        m_builder.rebuild(startAt);
        m_hasFine = false;
        m_fineAsked = {0, 0};
    }
    readTimes();
}

void ReferenceDrive::finish()
{
    m_builder.finish();
    if (m_timesInto) {
        m_timesTask.waitForResult();
        takeTimes();
    }
}

} // namespace Veltrane
