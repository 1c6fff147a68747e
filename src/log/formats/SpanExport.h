// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Progress.h"
#include "base/Result.h"
#include "log/channels/LogChannels.h"
#include "log/file/FileLook.h"

#include <QCoreApplication>
#include <QString>

#include <limits>
#include <optional>

namespace Veltrane {

// Writes a span of a log's records to a file of its own, whole or not at all:
// - as CSV (RFC 4180, UTF-8, CRLF): a header row "Time,Speed,RPM,...,A/F" and a row a record,
//   each field a line as written, quoted where it holds a comma, a quote or a line end, and a
//   text a spreadsheet would run as a formula behind a "'"; then a column for each channel the
//   logger wrote beside the log ("MAP (kpa)"), its values exact, empty where none;
// - as a shortened log: the span's lines byte for byte, with the line ends of the source, which
//   the player opens as it opens any log, and the span's channels beside it.
// The file is written whole or not at all (TargetFile): a failure or a cancel leaves nothing
// behind, and the log itself is never the target.
class SpanExport final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::SpanExport)
public:
    enum class Form { Csv, Log };

    // Records first to last (from 1, both included; last past the end: to the end).
    struct Span {
        qint64 first = 1;
        qint64 last = std::numeric_limits<qint64>::max();
    };

    // Writes span of the log at logPath to target in form; gives the number of records written.
    // A span that holds no record of the log writes nothing and fails, and so does a log that is
    // no longer the file shownLog (when given) was: the records shown are the ones exported.
    // A CSV takes the channels given (the user's own among them), else the log's.
    static Result<qint64> write(const QString &logPath, Span span, Form form, const QString &target,
                                const Progress &progress = {},
                                const std::optional<FileIdentity> &shownLog = std::nullopt,
                                const std::optional<LogChannels> &channels = std::nullopt);

    // The CSV header row, without its line end: the readings, then channels' logger channels.
    static QByteArray csvHeader(const LogChannels &channels = {});
    // One CSV field as RFC 4180 writes it; a text that starts as a formula does ('=', '+', '-',
    // '@', a tab or a carriage return, but not a number such as "-2.5") behind a "'".
    static QByteArray csvField(const QString &text);
};

} // namespace Veltrane
