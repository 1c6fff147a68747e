// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

namespace Veltrane {

// Reads the whole of a regular file into memory, refusing what is not one (a FIFO or a device
// would block or never end) and what holds more than maxBytes. A file cut, grown or written over
// while it is read is refused: what was read would mix two versions of it. Nothing is mapped, so
// a shrinking file cannot crash its reader.
Result<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);

// The first headBytes of a regular file at most, refused as readRegularFile refuses what is not
// one: what a look at a large file's form needs, without reading it all.
struct FileHead {
    QByteArray bytes;
    // The file held no more than was read.
    bool whole = false;
};
Result<FileHead> readRegularFileHead(const QString &path, qint64 headBytes);

} // namespace Veltrane
