// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QByteArrayView>
#include <QString>

namespace Veltrane {

// Loggers write ASCII or UTF-8, but older tools on Windows write their code page; a line that is
// not valid UTF-8 is therefore read as Windows-1252 rather than shown with replacement marks.
QString decodeLogLine(const char *bytes, qsizetype size);

QString decodeWindows1252(const char *bytes, qsizetype size);

// A line cut at a length limit may end inside a UTF-8 character, which afterCut (the bytes the
// cut dropped, up to three) completes; it is then cut back to the last whole character when
// that makes it valid UTF-8. Otherwise it is read as decodeLogLine reads it.
QString decodeCutLogLine(const char *bytes, qsizetype size, QByteArrayView afterCut);

} // namespace Veltrane
