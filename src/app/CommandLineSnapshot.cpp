// SPDX-License-Identifier: MIT
#include "app/CommandLineSnapshot.h"

#include "app/ProcessSetup.h"
#include "app/StandardErrorMessages.h"
#include "dialogs/FileDialogBackend.h"
#include "log/GoToTarget.h"
#include "log/LogTimeline.h"
#include "snapshot/Module3.h"
#include "ui/Fonts.h"
#include "ui/Form11.h"
#include "ui/RecordPictures.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace Veltrane {

namespace {

// Nothing on the command line is chosen in a dialog.
class NoFileDialogs final : public FileDialogBackend {
public:
    std::optional<FileDialogAnswer> run(const FileDialogRequest &) override { return {}; }
};

// The record a place names in the player's log, or why it names none; a place past either end is
// taken as that end, and said so.
Result<qint64> recordAt(LogPlayer &player, const QString &place)
{
    QString error;
    const LogTimeline *const timeline = player.timeline(&error);
    if (timeline == nullptr) {
        return Failure{error};
    }
    const Result<GoToTarget> target = GoToTarget::parse(place);
    if (!target) {
        return Failure{target.error()};
    }
    const Result<GoToPlace> found = target->resolve(*timeline);
    if (!found) {
        return Failure{QStringLiteral("no place \"%1\": %2").arg(place, found.error())};
    }
    if (!found->note.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, qPrintable(found->note));
    }
    return found->record;
}

} // namespace

int runCommandLineSnapshot(int &argc, char *argv[], const CommandLineRequest &request)
{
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
    Form11 window(messages, dialogs);
    // Laid out and polished as on a screen, so that the picture is the one Snapshot saves.
    window.show();
    LogPlayer &player = window.player();
    player.openChosenLog(request.logPath);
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
    if (!request.snapshotEach) {
        const Result<qint64> record = recordAt(player, request.snapshotAt);
        if (!record) {
            return complain(record.error());
        }
        if (*record != player.shownRecord()) {
            player.jumpTo(*record);
        }
        if (const Result<> allowed = player.checkSaveTarget(request.snapshotTarget); !allowed) {
            return complain(allowed.error());
        }
        const Result<> saved = Module3::SavePicture(
            Module3::CaptureFormImage(window), request.snapshotTarget,
            RecordPictures::formatName(RecordPictures::formatOfName(request.snapshotTarget)));
        if (!saved) {
            return complain(QStringLiteral("%1: %2").arg(request.snapshotTarget, saved.error()));
        }
        return messages.told() ? 1 : 0;
    }
    SpanExport::Span span;
    for (const auto &[place, record] :
         {std::pair(&request.exportFrom, &span.first), std::pair(&request.exportTo, &span.last)}) {
        if (!place->isEmpty()) {
            const Result<qint64> found = recordAt(player, *place);
            if (!found) {
                return complain(found.error());
            }
            *record = *found;
        }
    }
    if (span.last < span.first) {
        return complain(QStringLiteral("--to names record %1, before --from's %2")
                            .arg(span.last)
                            .arg(span.first));
    }
    const bool showProgress = standardErrorIsTerminal();
    const Result<qint64> written =
        RecordPictures::write(window, span, request.snapshotTarget, RecordPictures::Format::Bmp,
                              [showProgress](int percent) {
                                  if (showProgress) {
                                      std::fprintf(stderr, "\r%s: %d%%", ProgramName, percent);
                                  }
                                  return true;
                              });
    if (showProgress) {
        std::fprintf(stderr, "\r\033[K");
    }
    if (!written) {
        return complain(written.error());
    }
    return messages.told() ? 1 : 0;
}

} // namespace Veltrane
