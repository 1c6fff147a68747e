// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/player/TextChannels.h"

#include "log/file/LineReader.h"

namespace Veltrane {

// Keeps one LineReader per channel number in an ordered map and routes every per-channel call
// through reader(), which gives null for a channel with nothing open, so each call then returns a
// fixed answer instead of reading. Opening or adopting first closes what the channel held, then
// hooks up the background change check, so a reused number emits channelClosed for the old file
// before the new one takes its place. The background-check setting lives in m_checkInBackground
// and is applied both to the readers open now and to every reader put on a channel later. Changes
// found on a worker reach listeners as changeFound, posted to this object's thread.
TextChannels::TextChannels(QObject *parent) : QObject(parent) {}

TextChannels::~TextChannels() = default;

int TextChannels::freeChannel() const
{
    // Walks the keys in ascending order and stops at the first gap: with channels 1, 2 and 4 open
    // it returns 3, and with none open it returns 1.
    int channel = 1;
    for (const auto &[number, reader] : m_open) {
        if (number != channel) {
            break;
        }
        ++channel;
    }
    return channel;
}

Result<> TextChannels::open(int channel, const QString &path, RecordIndex *index)
{
    // Closing first means a failed open leaves the channel closed rather than still on its old
    // file.
    close(channel);
    auto reader = LineReader::open(path);
    // The failure goes back as it is, and nothing is put on the channel.
    if (!reader) {
        return reader.failure();
    }
    if (index != nullptr) {
        (*reader)->attachIndex(*index);
    }
    // Hooked up before the move; the reference stays good because the unique_ptr keeps owning the
    // same reader inside the map.
    checkInBackground(channel, **reader);
    m_open.emplace(channel, std::move(*reader));
    return {};
}

void TextChannels::adopt(int channel, std::unique_ptr<LineReader> reader)
{
    // Same order as open(); reader is dereferenced, so it must not be null.
    close(channel);
    checkInBackground(channel, *reader);
    m_open.emplace(channel, std::move(reader));
}

void TextChannels::checkGrownFilesInBackground(bool on)
{
    // Remembered so that readers opened or adopted later get the same setting in
    // checkInBackground().
    m_checkInBackground = on;
    for (auto &[channel, reader] : m_open) {
        reader->setCheckingInBackground(on);
    }
}

void TextChannels::checkInBackground(int channel, LineReader &reader)
{
    // Posted: whoever hears it may close the channel, and with it the check that found it.
    reader.checkReadPartInBackground([this, channel] {
        QMetaObject::invokeMethod(
            this, [this, channel] { Q_EMIT changeFound(channel); }, Qt::QueuedConnection);
    });
    // The remembered setting, off until checkGrownFilesInBackground() is called.
    reader.setCheckingInBackground(m_checkInBackground);
}

bool TextChannels::prefixCheckPending(int channel)
{
    LineReader *const file = reader(channel);
    return file != nullptr && file->prefixCheckPending();
}

int TextChannels::prefixCheckPercent(int channel) const
{
    const LineReader *const file = reader(channel);
    // A closed channel counts as fully checked, matching finishPrefixCheck() returning true for
    // it.
    return file != nullptr ? file->prefixCheckPercent() : 100;
}

bool TextChannels::finishPrefixCheck(int channel)
{
    LineReader *const file = reader(channel);
    return file == nullptr || file->finishPrefixCheck();
}

std::optional<RecordIndex::Entry> TextChannels::here(int channel)
{
    LineReader *const file = reader(channel);
    return file != nullptr ? file->here() : std::nullopt;
}

LineReader *TextChannels::reader(int channel) const
{
    const auto it = m_open.find(channel);
    // The one lookup every accessor below goes through.
    return it == m_open.end() ? nullptr : it->second.get();
}

bool TextChannels::isOpen(int channel) const
{
    return reader(channel) != nullptr;
}

bool TextChannels::atEnd(int channel)
{
    LineReader *const file = reader(channel);
    // A closed channel reads as ended, so a read loop on it stops at once.
    return file == nullptr || file->atEnd();
}

bool TextChannels::readLine(int channel, QString &line)
{
    LineReader *const file = reader(channel);
    return file != nullptr && file->readLine(line);
}

qint64 TextChannels::skipLines(int channel, qint64 count)
{
    LineReader *const file = reader(channel);
    // A closed channel skips nothing and reports 0.
    return file == nullptr ? 0 : file->skipLines(count);
}

bool TextChannels::checkFile(int channel)
{
    LineReader *const file = reader(channel);
    return file != nullptr && file->checkFile();
}

LogChange TextChannels::change(int channel) const
{
    const LineReader *const file = reader(channel);
    return file == nullptr ? LogChange::None : file->change();
}

FileLook TextChannels::look(int channel) const
{
    const LineReader *const file = reader(channel);
    // With no file open, an empty look is returned without touching any file.
    return file == nullptr ? FileLook{{}, -1} : lookAtOpenFile(file->handle(), file->fileName());
}

QString TextChannels::fileName(int channel) const
{
    const LineReader *const file = reader(channel);
    return file == nullptr ? QString() : file->fileName();
}

bool TextChannels::readFailed(int channel) const
{
    const LineReader *const file = reader(channel);
    return file != nullptr && file->failed();
}

QString TextChannels::readError(int channel) const
{
    const LineReader *const file = reader(channel);
    return file == nullptr ? QString() : file->errorString();
}

void TextChannels::close(int channel)
{
    // erase() returns how many were removed, so the signal fires only when a file really closed;
    // the close() inside open() and adopt() stays silent on an unused channel.
    if (m_open.erase(channel) > 0) {
        Q_EMIT channelClosed(channel);
    }
}

} // namespace Veltrane
