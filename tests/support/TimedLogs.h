// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/LogRecord.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Logs written as a logger writes them, a record every so often, for tests of what the player
// reads of their times.
struct TimedLog {
    // The day of every record's date/time line, and whether its time has milliseconds.
    QString date = QStringLiteral("2026/11/14");
    bool milliseconds = true;

    // "2026/11/14 08:00:03.225" for a time ms into the day.
    QByteArray dateTimeLine(qint64 ms) const
    {
        QString line = QStringLiteral("%1 %2:%3:%4")
                           .arg(date)
                           .arg(ms / 3600000 % 24, 2, 10, QLatin1Char('0'))
                           .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                           .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
        if (milliseconds) {
            line += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
        }
        return line.toLatin1() + '\n';
    }

    // count records, the first logged firstMs into the day and each stepMs after the one before;
    // reading(record, line) is the text of each reading line, records counted from 1 and lines
    // from 2 to LineCount.
    QByteArray records(int count, qint64 firstMs, qint64 stepMs,
                       const std::function<QByteArray(int record, int line)> &reading) const
    {
        QByteArray content;
        for (int record = 1; record <= count; ++record) {
            content += dateTimeLine(firstMs + qint64(record - 1) * stepMs);
            for (int line = 2; line <= Veltrane::LogRecord::LineCount; ++line) {
                content += reading(record, line) + '\n';
            }
        }
        return content;
    }
};
