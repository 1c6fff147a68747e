// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/LogRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// The folder of the small logs, which the build writes beside the test programs (it is not
// compiled in, so that the tests' objects are the same in every clone).
inline QString fixturesFolder()
{
    QFile path(QCoreApplication::applicationDirPath() + QStringLiteral("/veltrane-fixtures.path"));
    if (!path.open(QIODevice::ReadOnly)) {
        qFatal("no veltrane-fixtures.path beside the test program: build it with CMake");
    }
    return QString::fromUtf8(path.readAll()).trimmed();
}

// The small logs under tests/fixtures: line n of each reads "Ln".
inline QString fixture(const char *name)
{
    return fixturesFolder() + u'/' + QLatin1String(name);
}

// The fourteen captions that record `record` (from 1) of a fixture log shows, date/time first.
inline QStringList recordLines(int record)
{
    constexpr int Lines = Veltrane::LogRecord::LineCount;
    QStringList lines;
    for (int line = Lines * (record - 1) + 1; line <= Lines * record; ++line) {
        lines.append(QStringLiteral("L%1").arg(line));
    }
    return lines;
}

// Lines "L1", "L2", ... "Lcount", each ended with lineEnd: the shape of the fixture logs.
inline QByteArray numberedLines(int count, const char *lineEnd = "\r\n")
{
    QByteArray content;
    for (int line = 1; line <= count; ++line) {
        content += 'L' + QByteArray::number(line) + lineEnd;
    }
    return content;
}

inline bool writeFile(const QString &path, const QByteArray &content,
                      QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(content) == content.size();
}

// A file's bytes, or "(unreadable)" where it cannot be read, which no test writes.
inline QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Replaces the file with new content under a new inode, as an editor's save does.
inline bool replaceFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.commit();
}

// Renames from over to in one step, as a logger or an editor replaces a file: a reader of the
// old file keeps it, a reader of the name finds the new one.
inline bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    QFile::remove(to);
    return QFile::rename(from, to);
#endif
}

// A file of size zero bytes with no line end, sparse where the file system allows, so that even
// gigabytes cost no disk.
inline bool writeSparseFile(const QString &path, qint64 size)
{
    return writeFile(path, {}) && QFile::resize(path, size);
}

// A fresh, writable copy at path of the fixture name, which a test may change or remove.
inline QString copyOfFixture(const char *name, const QString &path)
{
    QFile::remove(path);
    if (!QFile::copy(fixture(name), path)) {
        qFatal("cannot copy %s to %s", name, qPrintable(path));
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// Rows for a "path" column, each naming something that is not a log file to read: a missing file,
// a folder, a device that never ends and a FIFO that would block whoever opens it.
inline void addPathsThatAreNotLogs(const QString &folder)
{
    QTest::newRow("missing") << QDir(folder).filePath(QStringLiteral("missing.log"));
    QTest::newRow("folder") << folder;
#ifdef Q_OS_UNIX
    QTest::newRow("endless device") << QStringLiteral("/dev/zero");
    const QString fifo = QDir(folder).filePath(QStringLiteral("fifo.log"));
    if (!QFile::exists(fifo)) {
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    }
    QTest::newRow("FIFO") << fifo;
#endif
}
