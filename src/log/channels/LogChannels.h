// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/channels/ChannelsFile.h"
#include "log/file/LogRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace Veltrane {

// The channels of a log, each by an id: its thirteen readings (0 to 12, as a record holds
// them), then the channels the logger wrote, kept beside it by an import (13 on), when they
// belong to the log as it is.
class LogChannels final {
    Q_DECLARE_TR_FUNCTIONS(Veltrane::LogChannels)
public:
    static constexpr int FirstLoggerChannel = LogRecord::ReadingCount;

    // The readings only.
    LogChannels() = default;
    // The readings of the log at logPath and the logger's channels beside it. Channels that do
    // not belong to the log as it is, or cannot be read, are not taken: note() says why.
    static LogChannels of(const QString &logPath);

    // The same, followed by channels computed from them (described, their values read from
    // computed): the user's own, offered after the logger's.
    LogChannels withComputed(std::shared_ptr<ChannelColumns> computed, QString note = {}) const;

    int count() const { return FirstLoggerChannel + loggerCount(); }
    // The channels beyond the readings, each a column: the logger's, then the computed.
    int loggerCount() const { return m_columns ? int(m_columns->channels().size()) : 0; }
    static bool isLogger(int id) { return id >= FirstLoggerChannel; }
    // The channels the logger wrote, without the computed ones after them.
    int writtenCount() const { return m_file ? int(m_file->channels().size()) : 0; }
    // Whether id is one computed from others, not one the logger wrote.
    bool isComputed(int id) const { return id >= FirstLoggerChannel + writtenCount(); }
    // The channel's name: a reading's as the window writes it, a logger channel's as the source.
    QString name(int id) const;
    // A logger channel's unit as the source gave it; empty for a reading (its unit is the
    // gauge's) or where the source gave none.
    QString loggerUnit(int id) const;
    const LoggerChannel *loggerChannel(int id) const;
    // The unit a reading of the log is written in where an import wrote it as given in another
    // unit than its gauge's ("%" for TPS); empty for the gauge's own.
    QString givenUnit(int reading) const;
    // The file the logger channels are read from; none without them.
    const std::shared_ptr<ChannelsFile> &file() const { return m_file; }
    // The values of every channel beyond the readings, logger channel index (id less
    // FirstLoggerChannel) by index; none where there are none.
    const std::shared_ptr<ChannelColumns> &columns() const { return m_columns; }
    const QString &note() const { return m_note; }

    // The channel a name names, as a user types it: a reading by its name ("A/F", "o2(l)"), else
    // a logger channel of that name, in any letter case, with or without brackets ("[MAP]",
    // "[Lambda Target]"); "[logger:RPM]" names the logger's where a reading has the name too.
    // A name of no channel says which channels there are.
    Result<int> resolve(QStringView text) const;
    // The reading whose name starts text at at, followed by no more of a word (the longest where
    // two would, "O2(L)" before "O2"), and its length; none where no reading's does. How a
    // condition or a formula reads a reading's name, which may hold a slash or parentheses.
    static std::optional<int> readingNamedAt(QStringView text, qsizetype at, qsizetype &length);
    // How a channel is named so that resolve() finds it again: a reading as its name, a logger
    // channel in brackets where it needs them or a reading has its name.
    QString written(int id) const;

private:
    std::shared_ptr<ChannelsFile> m_file;
    std::shared_ptr<ChannelColumns> m_columns;
    QString m_note;
};

// The channels of the log last asked for, read again only when the log or the file beside it
// changed since: what a dialog that parses a condition at each key asks.
class LogChannelsCache final {
public:
    const LogChannels &of(const QString &logPath);
    // Counts the times the channels were read again: what is made from them is made again
    // when it changes.
    int generation() const { return m_generation; }

private:
    struct Look {
        QString path;
        qint64 logSize = -1;
        QDateTime logModified;
        qint64 channelsSize = -1;
        QDateTime channelsModified;
        bool operator==(const Look &) const = default;
    };
    static Look lookOf(const QString &logPath);

    Look m_look;
    LogChannels m_channels;
    int m_generation = 0;
};

} // namespace Veltrane
