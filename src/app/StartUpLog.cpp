// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/StartUpLog.h"

#include "log/formats/LogImport.h"
#include "log/query/FindCondition.h"
#include "ui/Form11.h"
#include "ui/drive/OwnChannels.h"

#include <QPointer>

#include <cstdio>

namespace Veltrane {

namespace {

// --goto, --find and --play, on the log open now.
void goWhereAsked(Form11 &window, const RunRequest &request)
{
    if (!request.goTo.isEmpty()) {
        window.player().goTo(request.goTo);
    }
    if (!request.find.isEmpty()) {
        // Parsed again here: an imported log's channels are known only now.
        const auto condition = FindCondition::parse(
            request.find, OwnChannels::load().offeredOn(window.player().LogPath()).channels);
        if (!condition) {
            std::fprintf(stderr, "%s: --find: %s\n", ProgramName, qPrintable(condition.error()));
            return;
        }
        // F3 goes on with the command line's search.
        window.rememberFind(request.find);
        const SearchResult found = window.finder().findFirstRecord(*condition);
        if (found.end == SearchResult::End::Found) {
            window.player().jumpTo(found.record);
        } else if (found.end == SearchResult::End::NoneHolds && window.player().shownRecord() > 0) {
            std::fprintf(stderr, "%s: no record of %s holds for \"%s\"; the first is shown\n",
                         ProgramName, qPrintable(window.player().LogPath()),
                         qPrintable(request.find));
        }
    }
    if (request.play) {
        window.player().play();
    }
}

} // namespace

void openStartUpLog(Form11 &window, const RunRequest &request)
{
    if (request.logPath.isEmpty()) {
        return;
    }
    // Another logger's log, by its name or, whatever its name, by its first line.
    if (LogImport::isForeignLog(request.logPath) ||
        LogImport::startsLikeForeignLog(request.logPath)) {
        QPointer<Form11> alive(&window);
        window.importLog(request.logPath, [alive, request] {
            if (alive) {
                goWhereAsked(*alive, request);
            }
        });
        return;
    }
    window.player().openChosenLog(request.logPath);
    goWhereAsked(window, request);
}

} // namespace Veltrane
