// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "dialogs/FileDialogBackend.h"

#include <QList>
#include <QString>

#include <deque>
#include <optional>

// Answers file dialogs from a script: each queued answer is a path to confirm, or nullopt for a
// cancel. Every request is kept so that a test can check what the dialog was asked.
class ScriptedDialogs final : public Veltrane::FileDialogBackend {
public:
    void confirm(const QString &path) { answers.emplace_back(path); }
    void cancel() { answers.emplace_back(std::nullopt); }

    std::optional<Veltrane::FileDialogAnswer>
    run(const Veltrane::FileDialogRequest &request) override
    {
        requests.append(request);
        if (answers.empty()) {
            return std::nullopt;
        }
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        if (!answer) {
            return std::nullopt;
        }
        // The filter and the read-only box are left as the dialog showed them.
        return Veltrane::FileDialogAnswer{
            {*answer}, request.selectedNameFilter, request.readOnly.value_or(false)};
    }

    std::deque<std::optional<QString>> answers;
    QList<Veltrane::FileDialogRequest> requests;
};
