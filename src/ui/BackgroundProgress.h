// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/BackgroundTask.h"
#include "base/Progress.h"
#include "base/Result.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace Veltrane {

class MessageSink;

// How the windows show long work the user started (an export, an import, pictures): a progress
// dialog after 200 ms with Cancel, the window answering meanwhile, and the reason in a message
// when the work failed for another cause than a cancel. One for every such flow, so that they
// all look and cancel alike.
class BackgroundProgress final : public QObject {
    Q_OBJECT
public:
    // What a failure says, made from its reason.
    using FailureText = std::function<QString(const QString &reason)>;

    BackgroundProgress(QWidget &owner, MessageSink &messages);
    Q_DISABLE_COPY_MOVE(BackgroundProgress)

    // Runs work on a thread of its own behind a dialog labelled label; whenWritten runs here
    // after a success. The task and its dialog belong to the owner: closing it cancels the work
    // and waits for it.
    void run(const QString &label, FailureText failure, BackgroundTask::Work work,
             std::function<void(qint64 written)> whenWritten = {});
    // The same for a look that comes before such work (a source's head read before the dialog
    // that asks how to bring it in): its end is not the work's, so ended() is not emitted.
    void look(const QString &label, FailureText failure, BackgroundTask::Work work,
              std::function<void(qint64)> whenDone);
    // The same for work that must run on the window's thread (pictures of the window), between
    // its events. True when written.
    bool runHere(const QString &label, const FailureText &failure,
                 const std::function<Result<qint64>(const Progress &)> &write);

Q_SIGNALS:
    // Work run in the background has ended, written or not.
    void ended(bool written);

private:
    void start(const QString &label, FailureText failure, BackgroundTask::Work work,
               std::function<void(qint64)> whenDone, bool saysEnd);

    QWidget &m_owner;
    MessageSink &m_messages;
};

} // namespace Veltrane
