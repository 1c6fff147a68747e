// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QLoggingCategory>

// What a person debugging a user's report needs, quiet unless turned on:
//   QT_LOGGING_RULES="veltrane.*.debug=true" veltrane-log-player drive.log
namespace Veltrane {

// The reader and the player: logs opened, and why a read or an open failed.
Q_DECLARE_LOGGING_CATEGORY(lcLog)
// The record index: why it was kept, cut or started again.
Q_DECLARE_LOGGING_CATEGORY(lcIndex)
// The background worker that indexes a log: started, stopped, finished, failed.
Q_DECLARE_LOGGING_CATEGORY(lcWorker)
// Other loggers' logs brought in: the form recognised and the map chosen.
Q_DECLARE_LOGGING_CATEGORY(lcImport)

} // namespace Veltrane
