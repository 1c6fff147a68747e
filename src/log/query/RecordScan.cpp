// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/RecordScan.h"

#include "log/file/LineReader.h"
#include "log/file/ReadingValue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <limits>

namespace Veltrane {

RecordScan::RecordScan(std::unique_ptr<LineReader> reader, qint64 firstRecord, qint64 endRecord,
                       qint64 fileSize, quint32 wanted)
    : m_reader(std::move(reader)), m_first(firstRecord), m_next(firstRecord), m_end(endRecord),
      m_startOffset(m_reader->offset()), m_fileSize(fileSize), m_wanted(wanted)
{
}

RecordScan::~RecordScan() = default;

Result<std::unique_ptr<RecordScan>> RecordScan::open(const ScanStart &start)
{
    auto opened = LineReader::open(start.path);
    if (!opened) {
        return opened.failure();
    }
    std::unique_ptr<LineReader> reader = std::move(*opened);
    // A scan shows nothing it read: a record it finds is shown through a jump, which reads and
    // checks it as every step does.
    reader->stopHashing();
    const qint64 first = std::clamp<qint64>(
        start.firstRecord, 1, std::numeric_limits<qint64>::max() / LogRecord::LineCount);
    const qint64 line = (first - 1) * LogRecord::LineCount;
    qint64 at = 0;
    if (start.near && start.near->line > 0 && start.near->line <= line) {
        reader->startAt(*start.near);
        at = start.near->line;
    }
    // A read that fails on the way leaves the scan failed, and says so as its reading would.
    reader->skipLines(line - at);
    return std::make_unique<RecordScan>(std::move(reader), first, start.endRecord,
                                        QFileInfo(start.path).size(), start.wanted);
}

qint64 RecordScan::offset() const
{
    return m_reader->offset();
}

Result<> RecordScan::readAll(const ScanStart &start, const Progress &progress, const VisitOf &visit)
{
    Result<std::unique_ptr<RecordScan>> opened = open(start);
    if (!opened) {
        return opened.failure();
    }
    RecordScan &scan = **opened;
    const Visit each = [&](qint64 record, const ReadingValues &readings) {
        return visit(scan, record, readings);
    };
    while (!scan.run(30, each)) {
        if (progress && !progress(scan.percent())) {
            return Failure{QCoreApplication::translate("Veltrane::RecordScan", "Cancelled."),
                           FailureKind::Cancelled};
        }
    }
    if (scan.failed()) {
        return Failure{scan.errorString()};
    }
    return {};
}

bool RecordScan::readRecord(ReadingValues &readings)
{
    // Most records lie whole in what the reader holds: their lines are found 64 bytes at a time.
    std::array<QByteArrayView, LogRecord::LineCount> &lines = m_lines;
    // Only the lines wanted are found whole: the readings asked for, the date/time line where it
    // is.
    const quint32 wantedLines =
        ((m_wanted & EveryReading) << 1) | ((m_wanted & WithDateLine) != 0 ? 1U : 0U);
    if (!m_reader->readLinesInBuffer(lines.data(), qsizetype(lines.size()), wantedLines)) {
        return readRecordLineByLine(readings);
    }
    readReadingLines(lines.data() + 1, m_wanted & EveryReading, readings);
    m_dateLine = lines[0];
    m_readingLines = LogRecord::ReadingCount;
    return true;
}

bool RecordScan::readRecordLineByLine(ReadingValues &readings)
{
    QByteArrayView line;
    if (!m_reader->readLineBytes(line)) {
        return false; // the date/time line, which no reading comes from
    }
    m_dateLineCopy = line.toByteArray();
    m_dateLine = m_dateLineCopy;
    m_readingLines = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        readings[i].reset();
        if (!m_reader->readLineBytes(line)) {
            continue;
        }
        ++m_readingLines;
        if (((m_wanted >> i) & 1u) != 0) {
            readings[i] = readingValue(line);
        }
    }
    return true;
}

bool RecordScan::run(int budgetMs, const Visit &visit)
{
    // Looking at the clock costs more than reading a record, so it is looked at now and then.
    constexpr int RecordsBetweenLooks = 256;
    QElapsedTimer clock;
    clock.start();
    ReadingValues readings;
    while (!m_over) {
        for (int i = 0; i < RecordsBetweenLooks; ++i) {
            if (m_next >= m_end || !readRecord(readings)) {
                m_over = true;
                break;
            }
            const qint64 record = m_next++;
            if (!visit(record, readings)) {
                m_over = true;
                break;
            }
        }
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs) {
            break;
        }
    }
    return m_over;
}

bool RecordScan::failed() const
{
    return m_reader->failed();
}

QString RecordScan::errorString() const
{
    return m_reader->errorString();
}

int RecordScan::percent() const
{
    const qint64 toRead = m_end == std::numeric_limits<qint64>::max()
                              ? m_fileSize - m_startOffset
                              : 0; // counted by records below
    if (toRead > 0) {
        return int(std::clamp<qint64>((m_reader->offset() - m_startOffset) * 100 / toRead, 0, 99));
    }
    const qint64 records = std::max<qint64>(1, m_end - m_first);
    return int(std::clamp<qint64>((m_next - m_first) * 100 / records, 0, 99));
}

} // namespace Veltrane
