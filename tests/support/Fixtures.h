#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// The small logs under tests/fixtures: line n of each reads "Ln".
inline QString fixture(const char *name)
{
    return QStringLiteral(VELTRANE_FIXTURES "/") + QLatin1String(name);
}

// The fourteen captions that record `record` (from 1) of a fixture log shows, date/time first.
inline QStringList recordLines(int record)
{
    QStringList lines;
    for (int line = 14 * record - 13; line <= 14 * record; ++line) {
        lines.append(QStringLiteral("L%1").arg(line));
    }
    return lines;
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
