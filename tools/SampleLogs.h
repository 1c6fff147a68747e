// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace Veltrane::SampleLogs {

// A drive of the given number of records, one every 225 ms, with CRLF line ends as the loggers
// write them: warm-up at idle, town driving, a motorway stretch, and back to idle. The same
// records and seed always give the same bytes.
QByteArray drive(int records, quint32 seed = 20261114);

// Writes every sample log into folder; returns an empty text or the reason it failed.
QString writeAll(const QString &folder);

} // namespace Veltrane::SampleLogs
