// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace Veltrane {

// A regular file opened for reading, with its size and times as they were then: a reader that
// reads it in pieces checks at its end that it read one version of it.
struct OpenedFile {
    std::unique_ptr<QFile> file;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
};
// Opens path without waiting (a FIFO is not waited on), refusing what is not a regular file.
Result<OpenedFile> openRegularFile(const QString &path);
// Whether the file has kept the size and times it had when opened; changedWhileRead() if not.
Result<> stillAsOpened(const OpenedFile &opened);
// What is said of a file cut, grown or written over while it was read.
Failure changedWhileRead();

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
