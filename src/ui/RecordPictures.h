// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/formats/SpanExport.h"

#include <QCoreApplication>
#include <QString>

namespace Veltrane {

class Form11;

// Pictures of a span of records, one file a record, each what Snapshot saves with that record
// shown: "drive-000123.bmp" for record 123 of drive.log.
class RecordPictures final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::RecordPictures)
public:
    enum class Format { Bmp, Png };

    // The name of record's picture of the log at logPath.
    static QString fileName(const QString &logPath, qint64 record, Format format);
    static const char *formatName(Format format);

    // Shows each record of span of the window's log in turn and writes its picture into folder.
    // Playback stops first; afterwards the record shown before is shown again. A failure or a
    // cancel removes the pictures this call created, so nothing of a part-written span stays.
    // Gives the number of pictures written.
    static Result<qint64> write(Form11 &window, SpanExport::Span span, const QString &folder,
                                Format format, const Progress &progress = {});
};

} // namespace Veltrane
