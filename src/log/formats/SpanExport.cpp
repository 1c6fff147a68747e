// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/SpanExport.h"

#include "base/TargetFile.h"
#include "log/channels/LogChannels.h"
#include "log/file/ContentHash.h"
#include "log/file/FileLook.h"
#include "log/file/LineReader.h"
#include "log/file/LogRecord.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Veltrane {

namespace {

// Whether text is a plain decimal number ("-2.5", "+3", "1e5"), which a spreadsheet reads as
// the number it is.
bool isNumber(QByteArrayView text)
{
    qsizetype at = text.startsWith('-') || text.startsWith('+') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        at += at < text.size() && (text[at] == '-' || text[at] == '+') ? 1 : 0;
        const qsizetype exponent = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        digits = at > exponent;
    }
    return digits && at == text.size();
}

// A spreadsheet runs a cell that starts with one of these as a formula ("=cmd|' /C calc'!A0").
bool startsLikeAFormula(QByteArrayView text)
{
    // A lone "-" is how a log says it has no value, and no spreadsheet runs it.
    if (text.isEmpty() || text == "-") {
        return false;
    }
    const char first = text.front();
    const bool formulaStart = first == '=' || first == '+' || first == '-' || first == '@' ||
                              first == '\t' || first == '\r';
    return formulaStart && !isNumber(text);
}

// A line as a CSV field: its bytes where they are ASCII with nothing to quote or guard, the common
// case; otherwise the text the player shows for it, in UTF-8, guarded and quoted.
void appendCsvField(QByteArray &row, QByteArrayView bytes, const LineReader &reader)
{
    // One look at each byte for what would need care: a byte past ASCII, a comma, a quote. A
    // line of readings holds none, and is copied as it stands.
    bool plain = true;
    bool quoted = false;
    for (const char c : bytes) {
        plain = plain && (static_cast<unsigned char>(c) & 0x80) == 0;
        quoted = quoted || c == ',' || c == '"';
    }
    if (plain && !quoted && !startsLikeAFormula(bytes)) {
        row.append(bytes.data(), bytes.size());
        return;
    }
    row += SpanExport::csvField(plain ? QString::fromLatin1(bytes) : reader.decodeLine(bytes));
}

// A logger channel's value as the shortest text that reads back as the value the channels file
// holds: exact.
void appendValue(QByteArray &row, const LoggerChannel &channel, double value)
{
    if (!std::isnan(value)) {
        row += channel.shortestText(value);
    }
}

// Writes the channels of records first to first + count - 1 of the log beside a shortened log of
// logBytes hashing to logHash, at channelsPath; why not. The values are kept as the doubles they
// read as, so that none changes.
Result<> writeSpanChannels(const LogChannels &channels, qint64 first, qint64 count,
                           const QString &channelsPath, quint64 logBytes, quint64 logHash,
                           std::unique_ptr<TargetFile> &opened)
{
    auto file = TargetFile::open(channelsPath, TargetNaming::ByProgram);
    if (!file) {
        return file.failure();
    }
    opened = std::move(*file);
    std::vector<LoggerChannel> described = channels.file()->channels();
    for (LoggerChannel &channel : described) {
        channel.type = ChannelsFormat::ValueType::F64;
        channel.scale = 1;
        channel.offset = 0;
        channel.values = 0;
    }
    ChannelsWriter writer(std::move(described), channels.file()->readingUnits(),
                          [&opened](QByteArrayView bytes) { return opened->write(bytes); });
    std::vector<double> values;
    constexpr qint64 Block = qint64(ChannelsFormat::BlockRecords);
    for (qint64 at = 0; at < count; at += Block) {
        const qint64 n = std::min(Block, count - at);
        std::vector<std::vector<double>> columns(writer.channels().size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (const Result<> read = channels.file()->read(c, first - 1 + at, n, columns[c]);
                !read) {
                return read.failure();
            }
        }
        for (qint64 k = 0; k < n; ++k) {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (const double value = columns[c][std::size_t(k)]; !std::isnan(value)) {
                    writer.setDouble(c, value);
                }
            }
            if (!writer.endRecord()) {
                return Failure{opened->errorString(), FailureKind::NotWritten};
            }
        }
    }
    if (!writer.finish(logBytes, logHash)) {
        return Failure{opened->errorString(), FailureKind::NotWritten};
    }
    return {};
}

} // namespace

QByteArray SpanExport::csvHeader(const LogChannels &channels)
{
    QByteArray header = "Time";
    for (const char *name : LogRecord::ReadingNames) {
        header += ',';
        header += name;
    }
    for (int id = LogChannels::FirstLoggerChannel; id < channels.count(); ++id) {
        const QString unit = channels.loggerUnit(id);
        header += ',';
        header += csvField(unit.isEmpty() ? channels.name(id)
                                          : QStringLiteral("%1 (%2)").arg(channels.name(id), unit));
    }
    return header;
}

QByteArray SpanExport::csvField(const QString &text)
{
    // A text that a spreadsheet would run as a formula is written as text, behind a quote mark.
    QByteArray bytes = text.toUtf8();
    if (startsLikeAFormula(bytes)) {
        bytes.prepend('\'');
    }
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r')) {
        return bytes;
    }
    QByteArray quoted = bytes;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

Result<qint64> SpanExport::write(const QString &logPath, Span span, Form form,
                                 const QString &target, const Progress &progress,
                                 const std::optional<FileIdentity> &shownLog,
                                 const std::optional<LogChannels> &given)
{
    if (target.isEmpty() || namesSameFile(target, logPath) ||
        QFileInfo(target).absoluteFilePath() == QFileInfo(logPath).absoluteFilePath()) {
        return Failure{tr("\"%1\" is the log itself; choose another name.").arg(target),
                       FailureKind::NotWritten};
    }
    auto opened = LineReader::open(logPath);
    if (!opened) {
        return opened.failure();
    }
    LineReader &reader = **opened;
    if (shownLog && !shownLog->isSameFile(reader.lastLook())) {
        return Failure{tr("The file named \"%1\" is no longer the log shown: it was replaced "
                          "since it was opened. Reload it and export again.")
                           .arg(logPath),
                       FailureKind::NotWritten};
    }
    const qint64 first = std::clamp<qint64>(
        span.first, 1, std::numeric_limits<qint64>::max() / LogRecord::LineCount);
    const qint64 before = (first - 1) * LogRecord::LineCount;
    if (reader.skipLines(before) != before || reader.atEnd()) {
        if (reader.failed()) {
            return Failure{reader.errorString()};
        }
        return Failure{tr("The log has no record %L1.").arg(first)};
    }
    const qint64 startOffset = reader.offset();
    // The channels the logger wrote beside the log go with its records: as columns of the CSV
    // after the readings, beside a shortened log as a file of its own.
    const LogChannels channels = given ? *given : LogChannels::of(logPath);
    std::vector<ChannelColumns::Cursor> cursors;
    for (int c = 0; c < channels.loggerCount(); ++c) {
        cursors.emplace_back(*channels.columns(), std::size_t(c));
    }

    auto targetFile = TargetFile::open(target, TargetNaming::ByUser);
    if (!targetFile) {
        return targetFile.failure();
    }
    TargetFile &file = **targetFile;
    const auto fail = [&file](const QString &reason,
                              FailureKind kind = FailureKind::NotWritten) -> Result<qint64> {
        file.cancel();
        return Failure{reason, kind};
    };
    if (form == Form::Csv && !file.write(csvHeader(channels) + "\r\n")) {
        return fail(file.errorString());
    }
    const qint64 size = std::max<qint64>(1, QFileInfo(logPath).size() - startOffset);
    qint64 written = 0;
    // Rows are gathered and written a megabyte at a time.
    constexpr qsizetype WriteBytes = 1 << 20;
    QByteArray row;
    row.reserve(WriteBytes + 4096);
    // For a CSV, each line read and written as a field; for a log, the records passed by, and
    // their bytes copied from the file once their end is known.
    for (qint64 record = first; record <= span.last && !reader.atEnd(); ++record) {
        if (form == Form::Log) {
            reader.skipLines(LogRecord::LineCount);
        } else {
            int fields = 0;
            QByteArrayView bytes;
            for (; fields < LogRecord::LineCount && reader.readLineBytes(bytes); ++fields) {
                if (fields > 0) {
                    row += ',';
                }
                appendCsvField(row, bytes, reader);
            }
            // A short final record's missing lines are empty fields.
            row.append(LogRecord::LineCount - fields, ',');
            for (std::size_t c = 0; c < cursors.size(); ++c) {
                const Result<double> value = cursors[c].at(record - 1);
                if (!value) {
                    return fail(value.error(), FailureKind::Unreadable);
                }
                row += ',';
                appendValue(row, channels.columns()->channels()[c], *value);
            }
            row += "\r\n";
            if (row.size() >= WriteBytes) {
                if (!file.write(row)) {
                    return fail(file.errorString());
                }
                row.resize(0); // keeps its capacity, unlike clear()
            }
        }
        if (reader.failed()) {
            return fail(reader.errorString(), FailureKind::Unreadable);
        }
        ++written;
        if (progress && written % 4096 == 0 &&
            !progress(int(std::min<qint64>((reader.offset() - startOffset) * 100 / size, 99)))) {
            return fail(tr("The export was cancelled."), FailureKind::Cancelled);
        }
    }
    if (!row.isEmpty() && !file.write(row)) {
        return fail(file.errorString());
    }
    if (form == Form::Log) {
        // The span's bytes as the file holds them, its last line's end included.
        reader.atEnd();
        const qint64 endOffset = reader.offset();
        // Copied through the reader's own handle: the file that now has the log's name may be
        // another one (a rotated log), whose bytes at these offsets are not these records.
        QByteArray chunk;
        ContentHash hash;
        constexpr qint64 ChunkBytes = 1 << 20;
        for (qint64 at = startOffset; at < endOffset;) {
            const Result<> read =
                reader.readBytesAt(at, std::min(ChunkBytes, endOffset - at), chunk);
            if (!read) {
                return fail(read.error(), FailureKind::Unreadable);
            }
            if (!file.write(chunk)) {
                return fail(file.errorString());
            }
            hash.feed(chunk.constData(), chunk.size());
            at += chunk.size();
        }
        if (channels.writtenCount() > 0) {
            // Only the logger's channels go beside a log: the user's own are computed again
            // from it. The channels take their name first, the log second: channels without their
            // log are not taken, and a log never names channels of another.
            const QString channelsPath = ChannelsFile::pathBeside(target);
            std::unique_ptr<TargetFile> channelsFile;
            const Result<> kept =
                writeSpanChannels(channels, first, written, channelsPath,
                                  quint64(endOffset - startOffset), hash.value(), channelsFile);
            if (!kept) {
                if (channelsFile) {
                    channelsFile->cancel();
                }
                return fail(kept.error(), kept.failure().kind);
            }
            if (const Result<> committed = channelsFile->commit(); !committed) {
                return fail(committed.error());
            }
            if (const Result<> committed = file.commit(); !committed) {
                QFile::remove(channelsPath);
                return committed.failure();
            }
            return written;
        }
    }
    if (const Result<> committed = file.commit(); !committed) {
        return committed.failure();
    }
    return written;
}

} // namespace Veltrane
