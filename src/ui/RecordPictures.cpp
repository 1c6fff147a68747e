// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/RecordPictures.h"

#include "snapshot/Module3.h"
#include "ui/Form11.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Veltrane {

// For drive.log, record 123 and Png: the complete base name "drive", the record padded with zeros
// to six digits, giving "drive-000123.png"; a record above 999999 keeps all its digits.
QString RecordPictures::fileName(const QString &logPath, qint64 record, Format format)
{
    return QStringLiteral("%1-%2.%3")
        .arg(QFileInfo(logPath).completeBaseName())
        .arg(record, 6, 10, QLatin1Char('0'))
        .arg(format == Format::Png ? QLatin1String("png") : QLatin1String("bmp"));
}

const char *RecordPictures::formatName(Format format)
{
    return format == Format::Png ? "PNG" : "BMP";
}

Result<qint64> RecordPictures::write(Form11 &window, SpanExport::Span span, const QString &folder,
                                     Format format, const Progress &progress)
{
    LogPlayer &player = window.player();
    // The record shown now, shown again at the end; below 1 means no log is shown.
    const qint64 shownBefore = player.shownRecord();
    if (shownBefore < 1) {
        return Failure{tr("No log is open.")};
    }
    QString error;
    const LogTimeline *const timeline = player.shownLog().timeline(&error);
    if (timeline == nullptr) {
        return Failure{error};
    }
    // The span is clipped to the log: 0 to 500 on a 300-record log becomes 1 to 300; a span wholly
    // past the end leaves first above last and fails.
    const qint64 first = std::max<qint64>(span.first, 1);
    const qint64 last = std::min(span.last, timeline->recordCount());
    if (first > last) {
        return Failure{tr("The log has no record %L1.").arg(first)};
    }
    if (!QFileInfo(folder).isDir()) {
        return Failure{tr("There is no folder \"%1\".").arg(folder), FailureKind::NotWritten};
    }
    // Paused, the shown record moves only by the jumps below.
    player.pause();
    const QDir target(folder);
    QStringList created;
    const auto writeAll = [&]() -> Result<qint64> {
        for (qint64 record = first; record <= last; ++record) {
            if (record != player.shownRecord()) {
                player.jumpTo(record);
            }
            // A jump that does not land on record means the record is gone; the whole span fails
            // and is rolled back.
            if (player.shownRecord() != record) {
                return Failure{tr("The log has no record %L1 any more.").arg(record)};
            }
            const QString path = target.filePath(fileName(player.LogPath(), record, format));
            // Each path is checked against the shown log before anything is written to it.
            if (const Result<> allowed = player.shownLog().checkSaveTarget(path); !allowed) {
                return allowed.failure();
            }
            // Only files new to this call are noted, so the rollback removes these pictures and
            // never a file that was there before.
            const bool existed = QFileInfo::exists(path);
            const Result<> saved =
                Module3::SavePicture(Module3::CaptureFormImage(window), path, formatName(format),
                                     TargetNaming::ByProgram);
            if (!saved) {
                return Failure{
                    QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), saved.error())};
            }
            if (!existed) {
                created.append(path);
            }
            // With records 1 to 400, after record 100 this gives 100 * 100 / 400 = 25.
            const auto percent = static_cast<int>((record - first + 1) * 100 / (last - first + 1));
            // An empty progress is never called; one that answers false cancels the rest.
            if (progress && !progress(percent)) {
                return Failure{tr("Cancelled."), FailureKind::Cancelled};
            }
        }
        return last - first + 1;
    };
    const Result<qint64> written = writeAll();
    // On any failure or cancel, the pictures this call created are removed.
    if (!written) {
        for (const QString &path : std::as_const(created)) {
            QFile::remove(path);
        }
    }
    // Even after a failure the record shown before is shown again.
    if (player.shownRecord() != shownBefore) {
        player.jumpTo(shownBefore);
    }
    return written;
}

} // namespace Veltrane
