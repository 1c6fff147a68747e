// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/player/LogFileChooser.h"

#include <QStringList>

#include <deque>
#include <optional>

// Answers the player's choice of a log from a script: each queued answer is a path to choose,
// or nullopt for a cancel. The names each choice started with are kept.
class ScriptedChooser final : public Veltrane::LogFileChooser {
public:
    void confirm(const QString &path) { answers.emplace_back(path); }
    void cancel() { answers.emplace_back(std::nullopt); }

    std::optional<QString> chooseLogFile(const QString &shownName) override
    {
        shownNames.append(shownName);
        if (answers.empty()) {
            return std::nullopt;
        }
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<std::optional<QString>> answers;
    QStringList shownNames;
};
