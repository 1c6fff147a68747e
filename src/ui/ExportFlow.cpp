// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/ExportFlow.h"

#include "dialogs/AskingWindow.h"
#include "dialogs/FileDialogBackend.h"
#include "log/player/LogPlayer.h"
#include "ui/BackgroundProgress.h"
#include "ui/ExportDialog.h"
#include "ui/Form11.h"
#include "ui/SaveAsChooser.h"
#include "ui/drive/OwnChannels.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace Veltrane {

// Drives an export from the window: show checks that a record is shown, runs ExportDialog modally
// and branches on its answer. A record span goes to exportSpan, which asks for a target file
// through m_saveAs and writes it on a background thread through m_progress.run. Pictures go to
// exportPictures, which asks for a folder through m_dialogs and writes on this thread through
// runHere, since each picture is drawn from the window's controls. label and failure give both
// paths their progress label and failure text, and a success is reported through m_said with its
// count.
void ExportFlow::show(std::optional<std::pair<qint64, qint64>> span, bool inChart)
{
    const qint64 shown = m_player.shownRecord();
    // With no record shown, a beep is the only answer and no dialog opens.
    if (shown < 1) {
        QApplication::beep();
        return;
    }
    ExportDialog dialog(shown, span, &m_window, inChart);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Pictures are tested first, since form() answers Log for a picture choice.
    if (const auto pictures = dialog.pictures()) {
        exportPictures(dialog.span(), *pictures);
    } else {
        exportSpan(dialog.span(), dialog.form());
    }
}

void ExportFlow::exportSpan(SpanExport::Span span, SpanExport::Form form)
{
    const QString log = m_player.LogPath();
    // Repeats show's check, so that a call made when no record is shown does nothing.
    if (m_player.shownRecord() < 1) {
        return;
    }
    const bool csv = form == SpanExport::Form::Csv;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("log");
    // The suggested name sits beside the log: logs/run.log gives logs/run-export.csv or
    // logs/run-export.log.
    const std::optional<QString> target =
        m_saveAs.ask(tr("Export"), csv ? tr("CSV files (*.csv)") : tr("Log files (*.log)"),
                     QFileInfo(log).dir().filePath(QFileInfo(log).completeBaseName() +
                                                   QStringLiteral("-export.") + suffix),
                     suffix);
    if (!target) {
        return;
    }
    // The work captures copies of all it needs, so that from its thread it reads nothing of
    // m_player.
    m_progress.run(
        label(), failure(*target),
        // The records exported are those of the file shown, not of one that took its name since.
        // A CSV takes the user's own channels after the log's.
        [log, span, form, target = *target, shown = m_player.shownLog().file(),
         channels = csv ? std::optional(OwnChannels::load().offeredOn(log).channels)
                        : std::nullopt](const Progress &progress) {
            return SpanExport::write(log, span, form, target, progress, shown, channels);
        },
        [said = m_said, target = *target](qint64 records) {
            const QString place = QDir::toNativeSeparators(target);
            const QString size = QLocale().formattedDataSize(QFileInfo(target).size());
            said(records == 1
                     ? tr("Wrote 1 record to \"%1\" (%2).").arg(place, size)
                     : tr("Wrote %L1 records to \"%2\" (%3).").arg(records).arg(place, size));
        });
}

void ExportFlow::exportPictures(SpanExport::Span span, RecordPictures::Format format)
{
    const QString log = m_player.LogPath();
    if (m_player.shownRecord() < 1) {
        return;
    }
    FileDialogRequest request;
    // An open dialog in directory mode, so an existing folder is chosen.
    request.acceptMode = QFileDialog::AcceptOpen;
    request.fileMode = QFileDialog::Directory;
    request.owner = askingWindow(&m_window);
    request.title = tr("Export pictures into");
    request.directory = QFileInfo(log).absolutePath();
    const std::optional<FileDialogAnswer> answer = m_dialogs.run(request);
    // A cancel or an empty choice ends the export silently.
    if (!answer || answer->selectedFiles.isEmpty()) {
        return;
    }
    const QString folder = answer->selectedFiles.constFirst();
    // Each picture is drawn from the window's own controls, which live on this thread only.
    qint64 pictures = 0;
    // runHere returns only after write has ended, so capturing pictures and the locals by
    // reference holds.
    const bool written =
        m_progress.runHere(label(), failure(folder), [&](const Progress &progress) {
            const Result<qint64> made =
                RecordPictures::write(m_window, span, folder, format, progress);
            // A failure leaves the count at 0; only a success is reported below.
            pictures = made ? *made : 0;
            return made;
        });
    if (written) {
        const QString place = QDir::toNativeSeparators(folder);
        m_said(pictures == 1 ? tr("Wrote 1 picture into \"%1\".").arg(place)
                             : tr("Wrote %L1 pictures into \"%2\".").arg(pictures).arg(place));
    }
}

QString ExportFlow::label() const
{
    // The label names only the log's file name, without its folder.
    return tr("Exporting %1").arg(QFileInfo(m_player.LogPath()).fileName());
}

std::function<QString(const QString &)> ExportFlow::failure(const QString &target)
{
    // Puts the target on the first line and the reason on the second.
    return [target](const QString &reason) {
        return tr("The export to \"%1\" could not be written.\n%2").arg(target, reason);
    };
}

} // namespace Veltrane
