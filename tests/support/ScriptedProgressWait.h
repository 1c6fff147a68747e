// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/ProgressWait.h"

#include <QStringList>
#include <QThread>

#include <functional>

// Waits as the progress dialog does, or cancels as its user may: at once, or after some polls.
class ScriptedProgressWait final : public Veltrane::ProgressWait {
public:
    bool wait(const QString &what, int /*pollMs*/, int /*quietMs*/,
              const std::function<std::optional<int>()> &poll) override
    {
        ++calls;
        shownWhat = what;
        allShown << what;
        lastPercent = 0; // each wait counts from its own start
        for (int polls = 0; polls != cancelAfterPolls; ++polls) {
            if (polls == 0 && beforeFirstPoll) {
                beforeFirstPoll();
            }
            const std::optional<int> percent = poll();
            if (!percent) {
                return true;
            }
            if (*percent < 0 || *percent > 99 || *percent < lastPercent) {
                percentWrong = true;
            }
            lastPercent = *percent;
            QThread::yieldCurrentThread();
        }
        return false;
    }

    // Runs once a wait has begun, before its first poll: a test releases a held worker here.
    std::function<void()> beforeFirstPoll;
    // -1: never cancels; 0: cancels before the first poll.
    int cancelAfterPolls = -1;
    int calls = 0;
    int lastPercent = 0;
    // A poll gave a share outside 0 to 99, or one smaller than the last.
    bool percentWrong = false;
    QString shownWhat;
    QStringList allShown;
};
