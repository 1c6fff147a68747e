// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/PrefixCheck.h"

#include "base/BackgroundTask.h"
#include "log/file/FileLook.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Veltrane {

namespace {

// The file open on descriptor, opened again with a position of its own; -1 where it cannot be.
int openAgain(int descriptor)
{
#ifdef Q_OS_LINUX
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(descriptor);
    return ::open(self.constData(), O_RDONLY | O_CLOEXEC);
#else
    Q_UNUSED(descriptor);
    return -1;
#endif
}

enum Outcome : qint64 { Changed = 0, Unchanged = 1, Undecided = 2 };

} // namespace

PrefixCheck::PrefixCheck(QObject *parent) : QObject(parent)
{
    m_resting.setSingleShot(true);
    connect(&m_resting, &QTimer::timeout, this, &PrefixCheck::startNext);
}

PrefixCheck::~PrefixCheck() = default;

void PrefixCheck::check(int descriptor, qint64 length, ContentHash expected)
{
    m_waiting = Request{descriptor, length, expected};
    if (!m_running && !m_resting.isActive()) {
        startNext();
    }
}

bool PrefixCheck::available()
{
#ifdef Q_OS_LINUX
    return true;
#else
    return false;
#endif
}

void PrefixCheck::startNext()
{
    if (!m_waiting || m_changed) {
        m_waiting.reset();
        return;
    }
    const Request request = *m_waiting;
    m_waiting.reset();
    m_started.start();
    // Opened again here, while the descriptor is surely the reader's.
    const int descriptor = openAgain(request.descriptor);
    m_running = std::make_unique<BackgroundTask>();
    connect(m_running.get(), &BackgroundTask::finished, this, &PrefixCheck::takeInEnded);
    m_running->start([descriptor, request](const Progress &progress) -> Result<qint64> {
        QFile file;
        if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                                         QFileDevice::AutoCloseHandle)) {
#ifdef Q_OS_UNIX
            if (descriptor >= 0) {
                ::close(descriptor);
            }
#endif
            return qint64(Undecided);
        }
        FileHasher hasher(file);
        ContentHash fresh;
        constexpr qint64 StepBytes = 16 << 20;
        for (qint64 at = 0; at < request.length;) {
            const qint64 to = std::min(request.length, at + StepBytes);
            if (hasher.hash(at, to, fresh) != to) {
                return qint64(Changed); // shorter than what was read
            }
            at = to;
            if (!progress(int(at * 100 / std::max<qint64>(1, request.length)))) {
                return qint64(Undecided);
            }
        }
        return qint64(fresh == request.expected ? Unchanged : Changed);
    });
}

void PrefixCheck::takeInEnded()
{
    if (!m_running || !m_running->result()) {
        return;
    }
    const Result<qint64> result = *m_running->result();
    m_running.release()->deleteLater();
    m_resting.stop();
    const qint64 outcome = result ? *result : qint64(Undecided);
    if (outcome == Changed) {
        m_changed = true;
        m_waiting.reset();
        Q_EMIT changeFound();
        return;
    }
    // One that could not be done proves nothing: the reader checks itself next time.
    m_undecided = m_undecided || outcome == Undecided;
    // The next waits twice as long as this one took, so that a logger that never stops does not
    // keep a core hashing: a worker at most a third of the time.
    if (m_waiting) {
        m_resting.start(int(std::min<qint64>(2 * m_started.elapsed(), 10000)));
    }
}

bool PrefixCheck::takeUndecided()
{
    return std::exchange(m_undecided, false);
}

bool PrefixCheck::pending()
{
    // Taken in here too, for a caller that polls without turning the event loop.
    if (m_running && m_running->ended()) {
        m_running->waitForResult();
        takeInEnded();
    }
    return m_running != nullptr || m_waiting.has_value();
}

bool PrefixCheck::finish()
{
    while (m_running || (m_waiting && !m_changed)) {
        if (!m_running) {
            m_resting.stop();
            startNext();
            continue;
        }
        m_running->waitForResult();
        takeInEnded();
    }
    return !m_changed;
}

int PrefixCheck::percent() const
{
    return m_running ? m_running->percent() : 100;
}

} // namespace Veltrane
