// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/ContentHash.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace Veltrane {

class BackgroundTask;

// Whether a file still begins with the bytes read of it, hashed on a thread of its own. A log
// that a logger appends to is read on at once, on trust that what was read of it stays; this
// confirms that trust without holding up the thread that shows the records, however long the log.
// The file is opened again through the reader's descriptor, so the check reads the very file
// read (not one that took its name since) without moving the reader's position.
class PrefixCheck final : public QObject {
    Q_OBJECT
public:
    // Whether the system lets a file be opened again through its descriptor; where it does not,
    // readers check on their own thread, as before.
    static bool available();

    explicit PrefixCheck(QObject *parent = nullptr);
    ~PrefixCheck() override;
    Q_DISABLE_COPY_MOVE(PrefixCheck)

    // Checks that the first length bytes of the file open on descriptor hash to expected. While
    // a check runs, a new one waits, the latest asked replacing any other that waits, and starts
    // when the running one has passed and rested twice its time: a rewrite that the running one
    // read past is then caught.
    void check(int descriptor, qint64 length, ContentHash expected);
    // A check runs or waits.
    bool pending();
    // Whether the file was found to have changed since it was read: stays true once it was.
    bool changed() const { return m_changed; }
    // Whether a check could not be done (the file could not be opened again), once: the reader
    // then checks on its own.
    bool takeUndecided();
    // Waits for the checks that run or wait to end; true when all passed.
    bool finish();
    // How far the running check has hashed, 0 to 100.
    int percent() const;

Q_SIGNALS:
    // A check ended and found the file changed.
    void changeFound();

private:
    struct Request {
        int descriptor = -1;
        qint64 length = 0;
        ContentHash expected;
    };
    void startNext();
    void takeInEnded();

    std::unique_ptr<BackgroundTask> m_running;
    QElapsedTimer m_started;
    // The rest between one check and the next.
    QTimer m_resting;
    std::optional<Request> m_waiting;
    bool m_changed = false;
    bool m_undecided = false;
};

} // namespace Veltrane
