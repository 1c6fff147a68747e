// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QByteArray>
#include <QString>

namespace Veltrane::SampleLogs {

// A drive of the given number of records, one every 225 ms, with CRLF line ends as the loggers
// write them: warm-up at idle, town driving, a motorway stretch, and back to idle. The same
// records and seed always give the same bytes.
QByteArray drive(int records, quint32 seed = 20261114);

// The same road driven again later that morning, for comparing the two: the logger started 9 s
// before the car moved off (40 records of idle first), and from 4:30 to 6:00 into the drive
// (its records 1,200 to 1,599) the mixture ran 6 % leaner, as after a change to the fuel table
// that took too much away.
QByteArray leanerDrive(int records, quint32 seed = 20261114);

// The same drive as another logger would have written it, for bringing in: the CSV of an OBD
// phone app (a GPS and a device time, "Engine RPM(rpm)" headers, mph and °F, "-" where the app
// had no value), as such apps describe their export.
QByteArray obdAppCsv(int records, quint32 seed = 20261114);

// The same drive as the binary log of open-source ECU firmware writes it (version 1 or 2 of its
// published layout), with a marker block every 100 records; extraChannels more channels after the
// drive's, "Aux 1" on, of no reading.
QByteArray mlg(int records, int version, quint32 seed = 20261114, int extraChannels = 0);

// Writes every sample log into folder; returns an empty text or the reason it failed.
QString writeAll(const QString &folder);

} // namespace Veltrane::SampleLogs
