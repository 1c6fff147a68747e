// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/formats/SpanExport.h"
#include "ui/RecordPictures.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace Veltrane {

class BackgroundProgress;
class FileDialogBackend;
class Form11;
class LogPlayer;
class SaveAsChooser;

// Export, from the window's Ctrl+E: the Export dialog, the file or folder to write, and the work
// behind the window's progress, said where the window says what it wrote.
class ExportFlow final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::ExportFlow)
public:
    // Where the window says what was written.
    using Said = std::function<void(const QString &text)>;

    ExportFlow(Form11 &window, LogPlayer &player, FileDialogBackend &dialogs,
               const SaveAsChooser &saveAs, BackgroundProgress &progress, Said said)
        : m_window(window), m_player(player), m_dialogs(dialogs), m_saveAs(saveAs),
          m_progress(progress), m_said(std::move(said))
    {
    }
    Q_DISABLE_COPY_MOVE(ExportFlow)

    // The Export dialog for the record shown, or span when one is chosen (in the Drive window
    // when inChart), then the export it settles.
    void show(std::optional<std::pair<qint64, qint64>> span, bool inChart);
    // The span written as a CSV or a log, on a worker.
    void exportSpan(SpanExport::Span span, SpanExport::Form form);
    // A picture of the window for each record of the span, into a folder, here.
    void exportPictures(SpanExport::Span span, RecordPictures::Format format);

private:
    QString label() const;
    static std::function<QString(const QString &)> failure(const QString &target);

    Form11 &m_window;
    LogPlayer &m_player;
    FileDialogBackend &m_dialogs;
    const SaveAsChooser &m_saveAs;
    BackgroundProgress &m_progress;
    Said m_said;
};

} // namespace Veltrane
