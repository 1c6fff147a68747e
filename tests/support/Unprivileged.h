// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QFile>
#include <QString>

#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// A permission failure cannot be tried as root, who may read and write everything, and CI runs
// the tests as root. Such a test runs its subject through runUnprivileged: as the user nobody in
// a child process when this one is root, and right here otherwise.
struct UnprivilegedRun {
    // The body's result; nothing where it could not be run, why says then why.
    std::optional<int> result;
    QString why;
};

// Runs body and returns what it returns (a small number: 0 for what the test expects). The
// child shares nothing back but that number, and leaves at once, so that no exit handler of the
// test program runs twice.
inline UnprivilegedRun runUnprivileged(const std::function<int()> &body)
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0) {
        return {body(), {}};
    }
    const passwd *const nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        return {std::nullopt, QStringLiteral("there is no user nobody to run the test as")};
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child < 0) {
        return {std::nullopt, QStringLiteral("no child process could be started")};
    }
    if (child == 0) {
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        ::_exit(dropped ? body() : 125);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (!WIFEXITED(status)) {
        return {-1, QStringLiteral("the child ended by a signal")};
    }
    if (WEXITSTATUS(status) == 125) {
        return {std::nullopt, QStringLiteral("the child could not become the user nobody")};
    }
    return {WEXITSTATUS(status), {}};
#else
    return {body(), {}};
#endif
}

// A test's folder is closed to other users; the unprivileged child must pass through it (and,
// with writable, write in it) to reach what the test put there.
inline bool openToOthers(const QString &folder, bool writable = false)
{
#ifdef Q_OS_UNIX
    return ::chmod(QFile::encodeName(folder).constData(), writable ? 0777 : 0755) == 0;
#else
    Q_UNUSED(folder);
    Q_UNUSED(writable);
    return true;
#endif
}

// Runs a permission test's subject unprivileged and checks that it returned 0; skips with the
// reason only where no unprivileged run can be made.
#define VERIFY_UNPRIVILEGED(body)                                                                  \
    do {                                                                                           \
        const UnprivilegedRun run_ = runUnprivileged(body);                                        \
        if (!run_.result) {                                                                        \
            QSKIP(qPrintable(run_.why));                                                           \
        }                                                                                          \
        QVERIFY2(*run_.result == 0,                                                                \
                 qPrintable(                                                                       \
                     QStringLiteral("the unprivileged run failed at step %1").arg(*run_.result))); \
    } while (false)
