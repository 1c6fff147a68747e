// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineSnapshot.h"

#include "app/CommandLineSpan.h"
#include "app/ProcessSetup.h"
#include "app/StandardErrorMessages.h"
#include "dialogs/FileDialogBackend.h"
#include "log/index/LogTimeline.h"
#include "snapshot/Module3.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"
#include "ui/RecordPictures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <future>
#include <limits>

namespace Veltrane {

namespace {

// Nothing on the command line is chosen in a dialog.
class NoFileDialogs final : public FileDialogBackend {
public:
    std::optional<FileDialogAnswer> run(const FileDialogRequest &) override { return {}; }
};

// The records --from and --to (or --snapshot's place) name, with the notes of places taken at
// either end, read on a thread of their own while the window is being made. The log's timeline
// is read here and let go before any picture is taken, so that the two are never held at once.
struct Places {
    Result<RecordSpan> span = RecordSpan{};
    QStringList notes;
};

Places placesOf(const SnapshotRequest &request)
{
    Places places;
    const SpanPlaces named = request.each ? request.span : SpanPlaces{request.at, {}};
    if (!named.given()) {
        return places;
    }
    LogTimeline timeline;
    if (const Result<> read = timeline.update(request.logPath); !read) {
        places.span = read.failure();
        return places;
    }
    places.span = recordSpanOf(named, timeline, std::numeric_limits<qint64>::max(),
                               [&places](const QString &note) { places.notes << note; });
    return places;
}

} // namespace

int runCommandLineSnapshot(int &argc, char *argv[], const SnapshotRequest &request)
{
    // The log is read for the places while Qt starts and the window is made; Qt takes the first
    // thread that asks for its thread as the main one, and this is it.
    (void)QThread::currentThread();
    std::future<Places> places = std::async(std::launch::async, placesOf, std::cref(request));
    // Unless the user named a platform with -platform, which Qt prefers to this.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Over ssh or from cron there may be no runtime folder; Qt would warn on standard error.
    QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    }
    ignoreFileSizeLimitSignal();
    QApplication application(argc, argv);
    QApplication::setApplicationName(Form11::caption());
    installFontSubstitutions();

    StandardErrorMessages messages(request.logPath);
    NoFileDialogs dialogs;
    // Not shown: the picture is rendered from the widgets, as Snapshot renders it, and a window
    // on the offscreen screen would only add a backing store of its own.
    Form11 window(messages, dialogs);
    LogPlayer &player = window.player();
    // One picture, or pictures in order, need no index of the whole log behind them.
    player.setRecordIndexEnabled(false);
    player.openChosenLog(request.logPath);
    const Places found = places.get();
    if (messages.told() || player.shownRecord() < 1) {
        if (!messages.told()) {
            messages.showMessage(QStringLiteral("it holds no record"));
        }
        return 1;
    }
    const auto complain = [&messages](const QString &what) {
        messages.showMessage(what);
        return 1;
    };
    for (const QString &note : found.notes) {
        sayNote(note);
    }
    if (!found.span) {
        return complain(found.span.error());
    }
    if (!request.each) {
        if (found.span->first != player.shownRecord()) {
            player.jumpTo(found.span->first);
        }
        if (const Result<> allowed = player.shownLog().checkSaveTarget(request.target); !allowed) {
            return complain(allowed.error());
        }
        const Result<const char *> format = Module3::PictureFormatOfName(request.target);
        if (!format) {
            return complain(QStringLiteral("%1: %2").arg(request.target, format.error()));
        }
        const Result<> saved =
            Module3::SavePicture(Module3::CaptureFormImage(window), request.target, *format);
        if (!saved) {
            return complain(QStringLiteral("%1: %2").arg(request.target, saved.error()));
        }
        return messages.told() ? 1 : 0;
    }
    const SpanExport::Span span{found.span->first, found.span->last};
    const Result<qint64> written = [&] {
        const TerminalProgress progress;
        return RecordPictures::write(window, span, request.target, RecordPictures::Format::Bmp,
                                     progress.callback());
    }();
    if (!written) {
        return complain(written.error());
    }
    return messages.told() ? 1 : 0;
}

} // namespace Veltrane
