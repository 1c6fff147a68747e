// SPDX-License-Identifier: MIT
#include "log/Logging.h"

namespace Veltrane {

// Each category shows warnings and worse by default; debug and info messages appear only when
// logging rules enable them.
Q_LOGGING_CATEGORY(lcLog, "veltrane.log", QtWarningMsg)
Q_LOGGING_CATEGORY(lcIndex, "veltrane.index", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWorker, "veltrane.worker", QtWarningMsg)
Q_LOGGING_CATEGORY(lcImport, "veltrane.import", QtWarningMsg)

} // namespace Veltrane
