// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/channels/LogChannels.h"

#include "log/file/ReadingName.h"

#include <QFileInfo>
#include <QStringList>

namespace Veltrane {

namespace {

// Honoured only inside brackets and in any letter case: it makes resolve() skip the readings, so
// "[logger:RPM]" reaches the logger's channel where a reading shares the name.
constexpr QStringView LoggerPrefix = u"logger:";

// Whether a name reads as one word in a condition: no blank, sign or bracket in it.
bool isPlainName(const QString &name)
{
    // An empty name is never plain, nor is one with a blank such as "Lambda Target"; written()
    // brackets both.
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'.';
    });
}

} // namespace

LogChannels LogChannels::of(const QString &logPath)
{
    LogChannels channels;
    const QString path = ChannelsFile::pathBeside(logPath);
    // With no file beside the log, only the readings are kept and no note is set; each later
    // failure sets one.
    if (!QFileInfo::exists(path)) {
        return channels;
    }
    const QString log = QFileInfo(logPath).fileName();
    Result<std::unique_ptr<ChannelsFile>> opened = ChannelsFile::open(path);
    if (!opened) {
        channels.m_note = tr("The channels beside %1 cannot be read: %2").arg(log, opened.error());
        return channels;
    }
    const Result<bool> belongs = (*opened)->belongsTo(logPath);
    // An error here means the log could not be read. A false result means it was read, but its
    // first logBytes() bytes hash to something else.
    if (!belongs) {
        channels.m_note = tr("The channels beside %1 cannot be read: %2").arg(log, belongs.error());
        return channels;
    }
    if (!*belongs) {
        channels.m_note = tr("The channels beside %1 belong to another version of it.").arg(log);
        return channels;
    }
    channels.m_file = std::move(*opened);
    // Both share the file, so index 0 of columns() is the file's first channel until computed ones
    // join.
    channels.m_columns = channels.m_file;
    return channels;
}

LogChannels LogChannels::withComputed(std::shared_ptr<ChannelColumns> computed, QString note) const
{
    LogChannels joined = *this;
    if (computed && !computed->channels().empty()) {
        // The file's channels come first and the computed ones after, which isComputed() relies
        // on. A computed source with no channels is dropped, and the file is kept alone.
        joined.m_columns = m_file ? std::make_shared<JoinedColumns>(m_file, std::move(computed))
                                  : std::move(computed);
    }
    if (!note.isEmpty()) {
        joined.m_note = m_note.isEmpty() ? note : m_note + u'\n' + note;
    }
    return joined;
}

std::optional<int> LogChannels::readingNamedAt(QStringView text, qsizetype at, qsizetype &length)
{
    std::optional<int> found;
    for (int reading = 0; reading < LogRecord::ReadingCount; ++reading) {
        const QLatin1StringView name(LogRecord::ReadingNames[std::size_t(reading)]);
        const qsizetype end = at + name.size();
        // A name matches where it fits in text, equals it in any case and is not followed by a
        // letter or digit; only a longer match replaces a found one. For "O2(L) > 1" at 0, "O2"
        // matches with length 2, then "O2(L)" matches with 5 and is kept.
        if (end <= text.size() &&
            text.mid(at, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            (end == text.size() || !text[end].isLetterOrNumber()) &&
            (!found || name.size() > length)) {
            found = reading;
            length = name.size();
        }
    }
    return found;
}

const LoggerChannel *LogChannels::loggerChannel(int id) const
{
    const int index = id - FirstLoggerChannel;
    // The index runs over all of m_columns, computed channels included; ids outside it give null.
    return index >= 0 && index < loggerCount() ? &m_columns->channels()[std::size_t(index)]
                                               : nullptr;
}

QString LogChannels::name(int id) const
{
    if (id >= 0 && id < FirstLoggerChannel) {
        return readingName(id);
    }
    const LoggerChannel *channel = loggerChannel(id);
    return channel ? channel->name : QString();
}

QString LogChannels::givenUnit(int reading) const
{
    if (!m_file || reading < 0 || std::size_t(reading) >= m_file->readingUnits().size()) {
        return {};
    }
    return m_file->readingUnits()[std::size_t(reading)];
}

QString LogChannels::loggerUnit(int id) const
{
    const LoggerChannel *channel = loggerChannel(id);
    return channel ? channel->unit : QString();
}

Result<int> LogChannels::resolve(QStringView text) const
{
    QStringView name = text.trimmed();
    bool bracketed = false;
    // Brackets are removed only as a pair, and the prefix only within them, so an unbracketed
    // "logger:RPM" is looked up whole.
    if (name.startsWith(u'[') && name.endsWith(u']') && name.size() >= 2) {
        name = name.sliced(1, name.size() - 2).trimmed();
        bracketed = true;
    }
    bool loggerOnly = false;
    if (bracketed && name.startsWith(LoggerPrefix, Qt::CaseInsensitive)) {
        name = name.sliced(LoggerPrefix.size()).trimmed();
        loggerOnly = true;
    }
    if (!loggerOnly) {
        if (const std::optional<int> reading = readingOfName(name)) {
            return *reading;
        }
    }
    // Only channels holding values match, and the first of equal names wins, with written channels
    // before computed ones.
    for (int id = FirstLoggerChannel; id < count(); ++id) {
        if (QStringView(loggerChannel(id)->name).compare(name, Qt::CaseInsensitive) == 0 &&
            loggerChannel(id)->values > 0) {
            return id;
        }
    }
    QStringList known;
    for (int id = 0; id < count(); ++id) {
        // Channels with no values are left out, as resolve() never finds them; names are listed as
        // a user would type them.
        if (!isLogger(id) || loggerChannel(id)->values > 0) {
            known << written(id);
        }
    }
    const QString what = loggerOnly ? tr("the logger wrote no channel '%1'").arg(name)
                                    : tr("'%1' is not a channel of the log").arg(name);
    return Failure{tr("%1; it has %2").arg(what, known.join(QStringLiteral(", "))),
                   FailureKind::Malformed};
}

QString LogChannels::written(int id) const
{
    if (!isLogger(id)) {
        return readingName(id);
    }
    const QString channel = name(id);
    // A logger channel sharing a reading's name needs the prefix, or resolve() would give the
    // reading.
    if (readingOfName(channel)) {
        return QStringLiteral("[logger:%1]").arg(channel);
    }
    return isPlainName(channel) ? channel : QStringLiteral("[%1]").arg(channel);
}

LogChannelsCache::Look LogChannelsCache::lookOf(const QString &logPath)
{
    Look look;
    look.path = logPath;
    if (logPath.isEmpty()) {
        return look;
    }
    const QFileInfo log(logPath);
    const QFileInfo channels(ChannelsFile::pathBeside(logPath));
    // A missing file gives size -1 and an invalid time, so its appearing or going away counts as a
    // change.
    look.logSize = log.exists() ? log.size() : -1;
    look.logModified = log.lastModified();
    look.channelsSize = channels.exists() ? channels.size() : -1;
    look.channelsModified = channels.lastModified();
    return look;
}

const LogChannels &LogChannelsCache::of(const QString &logPath)
{
    Look look = lookOf(logPath);
    // Any difference, another path included, reads the channels again and bumps the generation. An
    // empty path on the first call equals the default m_look, so nothing is read and the
    // generation stays 0.
    if (!(look == m_look)) {
        m_channels = logPath.isEmpty() ? LogChannels() : LogChannels::of(logPath);
        m_look = std::move(look);
        ++m_generation;
    }
    return m_channels;
}

} // namespace Veltrane
