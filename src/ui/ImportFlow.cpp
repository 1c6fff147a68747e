// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/ImportFlow.h"

#include "dialogs/AskingWindow.h"
#include "dialogs/FileDialogBackend.h"
#include "log/formats/LogImport.h"
#include "log/player/LogPlayer.h"
#include "log/player/MessageSink.h"
#include "ui/BackgroundProgress.h"
#include "ui/ImportDialog.h"
#include "ui/ImportedMarks.h"
#include "ui/SaveAsChooser.h"

#include <QFileInfo>

#include <memory>
#include <optional>
#include <vector>

namespace Veltrane {

// The dialog opens in the folder of the log being played. It starts on the other loggers' filter,
// which is index 0 of nameFilters. A cancel, or an answer with no file, brings nothing in.
void ImportFlow::choose()
{
    FileDialogRequest request;
    request.acceptMode = QFileDialog::AcceptOpen;
    request.fileMode = QFileDialog::ExistingFile;
    request.owner = askingWindow(&m_owner);
    request.title = tr("Import another logger's log");
    request.nameFilters = {tr("Other loggers' logs (*.csv *.tsv *.txt *.msl *.mlg)"),
                           tr("All files (*)")};
    request.selectedNameFilter = 0;
    request.directory = QFileInfo(m_player.LogPath()).absolutePath();
    const std::optional<FileDialogAnswer> answer = m_dialogs.run(request);
    // Only the first selected file is taken. ExistingFile mode asks for a single file anyway.
    if (answer && !answer->selectedFiles.isEmpty()) {
        importLog(answer->selectedFiles.constFirst());
    }
}

void ImportFlow::importLog(const QString &source, std::function<void()> whenOpened)
{
    // The written log is opened. whenOpened runs only if the player's log path is now the target,
    // so an open that did not take the target never calls it.
    lookAndBringIn(source, [this, whenOpened = std::move(whenOpened)](const QString &target) {
        m_player.openChosenLog(target);
        if (whenOpened && m_player.LogPath() == target) {
            whenOpened();
        }
    });
}

// This is the same look, dialog and write as importLog(). The only difference is that the target
// path goes to whenWritten unopened.
void ImportFlow::importWithout(const QString &source,
                               std::function<void(const QString &)> whenWritten)
{
    lookAndBringIn(source, std::move(whenWritten));
}

void ImportFlow::lookAndBringIn(const QString &source,
                                std::function<void(const QString &)> whenWritten)
{
    // The head of the source is read and recognised on a worker, so that the window answers
    // while a large source is looked at; the dialog opens once it is.
    auto looked = std::make_shared<std::optional<LogImport::Plan>>();
    // The worker's result carries only a number, so the recognised plan goes from the worker to
    // the last step through the shared optional. The worker fills it, and the last step reads it.
    m_progress.look(
        tr("Looking at %1").arg(QFileInfo(source).fileName()),
        [](const QString &reason) { return reason; },
        [source, looked](const Progress &) -> Result<qint64> {
            // Look::Head reads only the start of the source. The dialog is built from that, so a
            // large file is not read in full just to show the mapping.
            Result<LogImport::Plan> plan = LogImport::inspect(source, {}, LogImport::Look::Head);
            if (!plan) {
                return plan.failure();
            }
            *looked = std::move(*plan);
            return 0;
        },
        [this, source, looked, whenWritten = std::move(whenWritten)](qint64) mutable {
            // The plan stays in the shared optional. askAndBringIn takes it by reference, so the
            // dialog edits the map of that plan in place.
            askAndBringIn(source, **looked, std::move(whenWritten));
        });
}

void ImportFlow::askAndBringIn(const QString &source, LogImport::Plan &plan,
                               std::function<void(const QString &)> whenWritten)
{
    // The dialog's "Save as map" asks through the same chooser as the target log, suggesting a
    // .map name.
    ImportDialog dialog(plan, &m_owner, [this](const QString &suggested) {
        return m_saveAs.ask(tr("Save the map"), tr("Map files (*.map)"), suggested,
                            QStringLiteral("map"));
    });
    // If the dialog is cancelled, nothing is written and whenWritten never runs.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The target log's name is suggested from the source by defaultTarget(). A cancel here also
    // ends the import with nothing written.
    const std::optional<QString> target =
        m_saveAs.ask(tr("Import as"), tr("Log files (*.log)"), LogImport::defaultTarget(source),
                     QStringLiteral("log"));
    if (!target) {
        return;
    }
    // The markers the worker found, taken once it has ended.
    auto markers = std::make_shared<std::vector<LogImport::Plan::Marker>>();
    m_progress.run(
        tr("Bringing in %1").arg(QFileInfo(source).fileName()),
        [source, target = *target](const QString &reason) {
            return tr("\"%1\" could not be brought in as \"%2\".\n%3").arg(source, target, reason);
        },
        // The worker opens the source again on its own thread and brings it in with the map
        // the dialog settled.
        [source, map = plan.map, target = *target,
         markers](const Progress &progress) -> Result<qint64> {
            // This inspect has no Look::Head, so the whole source is recognised again. Only the
            // dialog's map is carried over, as a copy captured by value, so the worker never
            // touches the plan the dialog edited.
            Result<LogImport::Plan> own = LogImport::inspect(source);
            if (!own) {
                return own.failure();
            }
            own->map = map;
            Result<qint64> written = LogImport::write(*own, target, progress);
            *markers = std::move(own->markers);
            return written;
        },
        [this, target = *target, markers, whenWritten = std::move(whenWritten)](qint64) {
            // Read once the worker has ended. The log is taken with its markers as marks.
            if (const Result<> kept = keepImportedMarkers(target, *markers); !kept) {
                // A failure to keep the markers is only reported. The log is still handed on to
                // whenWritten.
                m_messages.showMessage(tr("The markers of \"%1\" were not kept as marks.\n%2")
                                           .arg(target, kept.error()));
            }
            // whenWritten receives the target path: importLog() opens it, and importWithout()
            // passes it to its caller.
            whenWritten(target);
        });
}

} // namespace Veltrane
