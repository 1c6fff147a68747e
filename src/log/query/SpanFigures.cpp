// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/SpanFigures.h"

#include "log/index/LogTimeline.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace Veltrane {

namespace {

// Formats a figure in the C locale with up to seven significant digits, so a pasted figure keeps a
// dot as its decimal mark whatever the user's locale. An absent or NaN value becomes "-". With
// signedChange, a positive value gets a leading "+" (2.5 gives "+2.5"), while zero and negative
// values keep their own form.
QString numberText(std::optional<double> value, bool signedChange = false)
{
    if (!value || std::isnan(*value)) {
        return QStringLiteral("-");
    }
    const QString text = QLocale::c().toString(*value, 'g', 7);
    return signedChange && *value > 0 ? u'+' + text : text;
}

QString timeText(std::optional<qint64> ms)
{
    // A time that is not known gives an empty text.
    if (!ms) {
        return QString();
    }
    // Rounds the magnitude to tenths of a second, half up. For example, 12345 ms gives (12345 +
    // 50) / 100 = 123 tenths: 12000 ms of whole seconds go to formatDuration, and 3 follows the
    // dot. The sign is put in front separately, so -12345 ms gives "-" before the same text.
    const qint64 tenths = (std::abs(*ms) + 50) / 100;
    return QStringLiteral("%1%2.%3")
        .arg(*ms < 0 ? QStringLiteral("-") : QString(), formatDuration(tenths / 10 * 1000))
        .arg(tenths % 10);
}

} // namespace

QString SpanFigures::text(const LogChannels &names, const std::function<QString(int)> &unitOf) const
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("Veltrane::SpanFigures", text);
    };
    // The count includes both ends: records 5 to 7 make 3 records.
    QString span =
        tr("From record %L1 to record %L2: %L3 records").arg(first).arg(last).arg(last - first + 1);
    // The duration and the two times are added only when both times are known.
    if (firstMs && lastMs) {
        span += tr(", %1 (%2 to %3)")
                    .arg(timeText(*lastMs - *firstMs), timeText(firstMs), timeText(lastMs));
    }
    QStringList lines{
        span,
        tr("Channel\tUnit\tAt %L1\tAt %L2\tChange\tLowest\tHighest\tMean").arg(first).arg(last)};
    for (const ChannelBetween &channel : channels) {
        // A logger channel's unit comes from the channel names, and a reading's unit comes from
        // unitOf.
        const bool logger = LogChannels::isLogger(channel.id);
        const QString unit = logger ? names.loggerUnit(channel.id) : unitOf(channel.id);
        // Lowest and highest are shown only when the summary took at least one number; otherwise
        // their fields read "-", as does an absent mean.
        const bool any = channel.summary.numbers > 0;
        lines << QStringList{names.name(channel.id),
                             unit,
                             numberText(channel.atFirst),
                             numberText(channel.atLast),
                             numberText(channel.change(), true),
                             numberText(any ? std::optional(channel.summary.minimum)
                                            : std::nullopt),
                             numberText(any ? std::optional(channel.summary.maximum)
                                            : std::nullopt),
                             numberText(channel.summary.mean())}
                     .join(u'\t');
    }
    // Every line, the last one included, ends with a newline.
    return lines.join(u'\n') + u'\n';
}

Result<SpanFigures> figuresBetween(ScanStart start, qint64 last, const LogChannels &channels,
                                   const std::vector<int> &ids, const Progress &progress)
{
    SpanFigures figures;
    // Puts the two ends in order: first is the smaller, raised to at least 1, and last is the
    // larger. For example, start 50 with last 20 gives first 20 and last 50.
    figures.first = std::max<qint64>(1, std::min(start.firstRecord, last));
    figures.last = std::max(start.firstRecord, last);
    start.firstRecord = figures.first;
    // The scan covers only the span, and its end is one past the last record.
    start.endRecord = figures.last + 1;
    // Only readings set bits in wanted; logger channels are not in the text scan and are filled
    // from their columns after it.
    start.wanted = 0;
    for (const int id : ids) {
        ChannelBetween channel;
        channel.id = id;
        figures.channels.push_back(channel);
        if (!LogChannels::isLogger(id)) {
            start.wanted |= 1U << id;
        }
    }
    // Holds the last record the scan visited, so a span asked past the log's end can be cut there.
    qint64 lastRead = 0;
    const Result<> scanned = RecordScan::readAll(
        start, progress, [&](const RecordScan &scan, qint64 record, const ReadingValues &readings) {
            lastRead = record;
            for (ChannelBetween &channel : figures.channels) {
                // Skips logger channels, and any reading beyond the lines the scanned record
                // holds.
                if (LogChannels::isLogger(channel.id) || channel.id >= scan.readingLines()) {
                    continue;
                }
                const std::optional<double> &value = readings[std::size_t(channel.id)];
                channel.summary.add(record, value);
                // The values at the span's two ends are picked up as the scan passes them.
                if (record == figures.first) {
                    channel.atFirst = value;
                }
                if (record == figures.last) {
                    channel.atLast = value;
                }
            }
            return true;
        });
    if (!scanned) {
        return scanned.failure();
    }
    // A span past the log's end ends at its last record.
    figures.last = std::max(figures.first, std::min(figures.last, lastRead));
    for (ChannelBetween &channel : figures.channels) {
        // Without columns, a logger channel keeps empty figures.
        if (!LogChannels::isLogger(channel.id) || !channels.columns()) {
            continue;
        }
        ChannelColumns &columns = *channels.columns();
        // The column index counts from the first logger channel.
        const auto index = std::size_t(channel.id - LogChannels::FirstLoggerChannel);
        Result<ReadingSummary> summary =
            summariseLoggerChannel(columns, index, figures.first, figures.last + 1);
        if (!summary) {
            return summary.failure();
        }
        channel.summary = *summary;
        for (const auto &[record, into] : {std::pair(figures.first, &channel.atFirst),
                                           std::pair(figures.last, &channel.atLast)}) {
            // Columns count records from 0 while records count from 1, hence record - 1.
            Result<std::optional<double>> value = columns.valueAt(index, record - 1);
            if (!value) {
                return value.failure();
            }
            *into = *value;
        }
    }
    return figures;
}

} // namespace Veltrane
