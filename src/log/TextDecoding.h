// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace Veltrane {

// Loggers write ASCII or UTF-8, but older tools on Windows write their code page; a line that is
// not valid UTF-8 is therefore read as Windows-1252 rather than shown with replacement marks.
QString decodeLogLine(const char *bytes, qsizetype size);

QString decodeWindows1252(const char *bytes, qsizetype size);

} // namespace Veltrane
