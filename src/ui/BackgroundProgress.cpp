// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/BackgroundProgress.h"

#include "log/player/MessageSink.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace Veltrane {
namespace {

// Given to setMinimumDuration, so work that ends quickly may finish without the dialog ever being
// shown.
constexpr int ShowAfterMs = 200;
// How often the task's percent is read into the bar.
constexpr int PollMs = 50;

// The dialog every flow shows, alike.
void setUp(QProgressDialog &dialog)
{
    dialog.setObjectName(QStringLiteral("ExportProgress"));
    dialog.setWindowTitle(QStringLiteral("Veltrane"));
    // Window-modal: it blocks input to the owner window only.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(ShowAfterMs);
}

} // namespace

BackgroundProgress::BackgroundProgress(QWidget &owner, MessageSink &messages)
    : m_owner(owner), m_messages(messages)
{
}

void BackgroundProgress::run(const QString &label, FailureText failure, BackgroundTask::Work work,
                             std::function<void(qint64 written)> whenWritten)
{
    // The only difference from look: this flow emits ended when the work finishes.
    start(label, std::move(failure), std::move(work), std::move(whenWritten), true);
}

void BackgroundProgress::look(const QString &label, FailureText failure, BackgroundTask::Work work,
                              std::function<void(qint64)> whenDone)
{
    start(label, std::move(failure), std::move(work), std::move(whenDone), false);
}

void BackgroundProgress::start(const QString &label, FailureText failure, BackgroundTask::Work work,
                               std::function<void(qint64)> whenWritten, bool saysEnd)
{
    // A cancelled write leaves nothing behind.
    auto *const task = new BackgroundTask(&m_owner);
    auto *const progress = new QProgressDialog(label, tr("Cancel"), 0, 100, &m_owner);
    setUp(*progress);
    // Neither reset nor close happens on reaching the maximum; the finished handler alone removes
    // the dialog.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    auto *const poll = new QTimer(progress);
    connect(poll, &QTimer::timeout, progress,
            [task, progress] { progress->setValue(std::min(task->percent(), 99)); });
    poll->start(PollMs);
    connect(progress, &QProgressDialog::canceled, task, &BackgroundTask::cancel);
    // With this as context, the handler is not called once this BackgroundProgress is destroyed.
    connect(task, &BackgroundTask::finished, this,
            [this, task, progress, failure = std::move(failure),
             whenWritten = std::move(whenWritten), saysEnd] {
                const Result<qint64> written = *task->result();
                const bool cancelled = task->cancelled();
                // Gone now, not at the next turn of the event loop: a failure's message box runs
                // an event loop of its own, in which the dialog's timer would show it over the
                // message, hiding the reason and taking its keys.
                delete progress;
                // The task emitted the signal being handled, so it is deleted on a later turn of
                // the event loop rather than inside its own emission.
                task->deleteLater();
                if (written) {
                    if (whenWritten) {
                        whenWritten(*written);
                    }
                } else if (written.failureKind() != FailureKind::Cancelled && !cancelled) {
                    m_messages.showMessage(failure(written.error()));
                }
                if (saysEnd) {
                    Q_EMIT ended(bool(written));
                }
            });
    // Started only after every connection is made, so the finished signal cannot come before the
    // handler is in place.
    task->start(std::move(work));
}

bool BackgroundProgress::runHere(const QString &label, const FailureText &failure,
                                 const std::function<Result<qint64>(const Progress &)> &write)
{
    QProgressDialog progress(label, tr("Cancel"), 0, 100, &m_owner);
    setUp(progress);
    // The work runs on the caller's thread. Each progress report pumps events so the dialog paints
    // and a click on Cancel registers; returning false asks the work to stop.
    const Result<qint64> written = write([&progress](int percent) {
        progress.setValue(percent);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    // Hides the dialog before any failure message, so the dialog cannot cover it.
    progress.reset();
    if (!written && written.failureKind() != FailureKind::Cancelled && !progress.wasCanceled()) {
        m_messages.showMessage(failure(written.error()));
    }
    return bool(written);
}

} // namespace Veltrane
