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

TerminalProgress::TerminalProgress()
#ifdef Q_OS_UNIX
    : m_shown(::isatty(STDERR_FILENO) == 1)
#else
    : m_shown(false)
#endif
{
}

TerminalProgress::~TerminalProgress()
{
    if (m_shown) {
        std::fprintf(stderr, "\r\033[K");
    }
}

std::function<bool(int)> TerminalProgress::callback() const
{
    return [shown = m_shown](int percent) {
        if (shown) {
            std::fprintf(stderr, "\r%s: %d%%", ProgramName, percent);
        }
        return true;
    };
}

} // namespace Veltrane
