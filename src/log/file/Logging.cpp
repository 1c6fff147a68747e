// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/Logging.h"

namespace Veltrane {

Q_LOGGING_CATEGORY(lcLog, "veltrane.log", QtWarningMsg)
Q_LOGGING_CATEGORY(lcIndex, "veltrane.index", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWorker, "veltrane.worker", QtWarningMsg)
Q_LOGGING_CATEGORY(lcImport, "veltrane.import", QtWarningMsg)

} // namespace Veltrane
