// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "app/StandardErrorMessages.h"

#include "app/CommandLine.h"

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Veltrane {

void StandardErrorMessages::showMessage(const QString &text)
{
    m_told = true;
    // A message box's text may run over lines; one line reads better after the program's name.
    QString line = text.trimmed();
    line.replace(u'\n', QStringLiteral(" "));
    std::fprintf(stderr, "%s: %s: %s\n", ProgramName, qPrintable(m_logPath), qPrintable(line));
}

bool standardErrorIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

} // namespace Veltrane
