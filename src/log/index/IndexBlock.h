// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/FileLook.h"
#include "log/index/LoggedTime.h"

#include <QString>

#include <optional>
#include <vector>

namespace Veltrane {

// What the worker found in one stretch of a log, in record order.
struct IndexBlock {
    // The file as the worker's reader last looked at it, for the receiver to check against.
    FileIdentity file;
    // Milliseconds into the drive of each record, from record firstRecord on.
    qint64 firstRecord = 1;
    std::vector<qint64> driveMs;
    // Record index entries, from entry firstEntry on.
    std::size_t firstEntry = 0;
    std::vector<qint64> offsets;
    std::vector<quint64> hashes;
    // The end of the log was reached.
    bool last = false;
    // The form of the times and the first logged time, as far as the worker has read.
    std::optional<TimeForm> form;
    std::optional<qint64> firstLogged;
    // Why the worker stopped early: the log cannot be read as a log.
    QString error;
    // The worker stopped early because the log changed or went away while it read: the player's
    // own reading finds that out and says so.
    bool abandoned = false;
};

} // namespace Veltrane
