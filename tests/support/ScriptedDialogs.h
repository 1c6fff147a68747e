// SPDX-License-Identifier: MIT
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

    qint32 run(Veltrane::DialogRecord &record) override
    {
        requests.append(record);
        if (answers.empty()) {
            return 0;
        }
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        if (!answer) {
            return 0;
        }
        record.lpstrFile = *answer;
        return 1;
    }
    qint32 extendedError() const override { return 0; }

    std::deque<std::optional<QString>> answers;
    QList<Veltrane::DialogRecord> requests;
};
