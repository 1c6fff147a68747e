// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/CommandLineSnapshot.h"

#include "app/ProcessSetup.h"
#include "app/StandardErrorMessages.h"
#include "dialogs/FileDialogBackend.h"
#include "log/index/GoToTarget.h"
#include "log/index/LogTimeline.h"
#include "snapshot/Module3.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"
#include "ui/RecordPictures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <future>
#include <limits>

namespace Veltrane {

namespace {

// Nothing on the command line is chosen in a dialog.
class NoFileDialogs final : public FileDialogBackend {
public:
    std::optional<FileDialogAnswer> run(const FileDialogRequest &) override { return {}; }
};

// The record a place names in the log, or why it names none; a place past either end is taken
// as that end, with a note. The log's timeline is read here and let go before any picture is
// taken, so that the two are never held at once.
struct FoundRecord {
    qint64 record = 1;
    QString note;
};

Result<FoundRecord> recordAt(const QString &logPath, const QString &place)
{
    LogTimeline timeline;
    if (const Result<> read = timeline.update(logPath); !read) {
        return read.failure();
    }
    const Result<GoToPlace> found = GoToTarget::find(place, timeline);
    if (!found) {
        return Failure{QStringLiteral("no place \"%1\": %2").arg(place, found.error())};
    }
    return FoundRecord{found->record, found->note};
}

// The records --from and --to (or --snapshot's place) name, read on a thread of their own while
// the window is being made.
struct Places {
    Result<FoundRecord> first = FoundRecord{1, {}};
    Result<FoundRecord> last = FoundRecord{std::numeric_limits<qint64>::max(), {}};
};

Places placesOf(const CommandLineRequest &request)
{
    Places places;
    if (!request.snapshotEach) {
        places.first = recordAt(request.logPath, request.snapshotAt);
        return places;
    }
    if (!request.exportFrom.isEmpty()) {
        places.first = recordAt(request.logPath, request.exportFrom);
    }
    if (!request.exportTo.isEmpty() && places.first) {
        places.last = recordAt(request.logPath, request.exportTo);
    }
    return places;
}

} // namespace

int runCommandLineSnapshot(int &argc, char *argv[], const CommandLineRequest &request)
{
    // The log is read for the places while Qt starts and the window is made; Qt takes the first
    // thread that asks for its thread as the main one, and this is it.
    (void)QThread::currentThread();
    std::future<Places> places = std::async(std::launch::async, placesOf, request);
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
    for (const Result<FoundRecord> *place : {&found.first, &found.last}) {
        if (!*place) {
            return complain(place->error());
        }
        if (!(*place)->note.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", ProgramName, qPrintable((*place)->note));
        }
    }
    if (!request.snapshotEach) {
        if (found.first->record != player.shownRecord()) {
            player.jumpTo(found.first->record);
        }
        if (const Result<> allowed = player.shownLog().checkSaveTarget(request.snapshotTarget);
            !allowed) {
            return complain(allowed.error());
        }
        const Result<const char *> format = Module3::PictureFormatOfName(request.snapshotTarget);
        if (!format) {
            return complain(QStringLiteral("%1: %2").arg(request.snapshotTarget, format.error()));
        }
        const Result<> saved = Module3::SavePicture(Module3::CaptureFormImage(window),
                                                    request.snapshotTarget, *format);
        if (!saved) {
            return complain(QStringLiteral("%1: %2").arg(request.snapshotTarget, saved.error()));
        }
        return messages.told() ? 1 : 0;
    }
    const SpanExport::Span span{found.first->record, found.last->record};
    if (span.last < span.first) {
        return complain(QStringLiteral("--to names record %1, before --from's %2")
                            .arg(span.last)
                            .arg(span.first));
    }
    const Result<qint64> written = [&] {
        const TerminalProgress progress;
        return RecordPictures::write(window, span, request.snapshotTarget,
                                     RecordPictures::Format::Bmp, progress.callback());
    }();
    if (!written) {
        return complain(written.error());
    }
    return messages.told() ? 1 : 0;
}

} // namespace Veltrane
