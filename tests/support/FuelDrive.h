// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/ReadingValue.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTimeZone>

#include <cmath>
#include <optional>
#include <vector>

// A drive written for the fuel correction's tests, a record every 100 ms: RPM and MAF (the
// load) on or within 2 % of the spacing of the breakpoints of fuelTableText(), the engine warm,
// a steady throttle, A/F as lambda at target (14.7) except in four lean cells, 8 % lean.
namespace FuelDrive {

constexpr int Speed = 0;
constexpr int Rpm = 1;
constexpr int Tps = 2;
constexpr int Maf = 3;
constexpr int Inj = 6;
constexpr int Water = 9;
constexpr int AirFuel = 12;

struct Record {
    qint64 ms = 0;
    Veltrane::ReadingValues readings;
};

// RPM 1000 to 4000 by 1000 across, MAF 20 to 100 by 20 down, the highest load on top as an
// ECU's software shows it, a VE in per cent with one decimal.
inline QString fuelTableText()
{
    return QStringLiteral("\t1000\t2000\t3000\t4000\n"
                          "100\t80.0\t82.5\t85.0\t86.0\n"
                          "80\t70.0\t72.5\t75.0\t76.0\n"
                          "60\t60.0\t62.5\t65.0\t66.0\n"
                          "40\t50.0\t52.5\t55.0\t56.0\n"
                          "20\t40.0\t42.5\t45.0\t46.0\n");
}

// The four cells 8 % lean: RPM 2000 and 3000 at MAF 40 and 60.
inline bool isLean(int xi, int yi)
{
    return (xi == 1 || xi == 2) && (yi == 1 || yi == 2);
}

inline Veltrane::ReadingValues steadyReadings(double rpm, double maf, double lambda)
{
    Veltrane::ReadingValues readings;
    readings[Speed] = 50;
    readings[Rpm] = rpm;
    readings[Tps] = 2.0;
    readings[Maf] = maf;
    readings[Inj] = 3.0;
    readings[Water] = 85;
    // The log's A/F is ten times the air/fuel ratio.
    readings[AirFuel] = std::round(lambda * 147 * 1000) / 1000;
    return readings;
}

// Thirty passes over every breakpoint pair, each record off its breakpoints by -2 % to +2 % of
// their spacing.
inline std::vector<Record> leanCellsDrive()
{
    std::vector<Record> drive;
    qint64 ms = 0;
    for (int pass = 0; pass < 30; ++pass) {
        for (int yi = 0; yi < 5; ++yi) {
            for (int xi = 0; xi < 4; ++xi) {
                const double offset = (double((pass * 7 + xi * 3 + yi) % 9) - 4) / 200;
                const double rpm = 1000 + 1000 * (xi + offset);
                const double maf = 20 + 20 * (yi + offset);
                drive.push_back({ms, steadyReadings(rpm, maf, isLean(xi, yi) ? 1.08 : 1.0)});
                ms += 100;
            }
        }
    }
    return drive;
}

inline bool writeDrive(const QString &path, const std::vector<Record> &drive)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QDateTime start(QDate(2026, 11, 14), QTime(8, 0), QTimeZone::utc());
    for (const Record &record : drive) {
        file.write(start.addMSecs(record.ms)
                       .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"))
                       .toLatin1() +
                   "\r\n");
        for (const std::optional<double> &value : record.readings) {
            file.write((value ? QByteArray::number(*value, 'g', 10) : QByteArray("-")) + "\r\n");
        }
    }
    return file.flush();
}

} // namespace FuelDrive
