// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "log/file/FileLook.h"
#include "log/file/RecordIndex.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace Veltrane {

class LineReader;
enum class LogChange;

// Numbered channels for sequential line input. A channel number names at most one open file;
// 0 never does.
class TextChannels final : public QObject {
    Q_OBJECT
public:
    explicit TextChannels(QObject *parent = nullptr);
    ~TextChannels() override;
    Q_DISABLE_COPY_MOVE(TextChannels)

    // The lowest number from 1 up that names no open file.
    int freeChannel() const;
    // Opens path for input on channel. With an index, the channel notes record starts in it while
    // it reads and seeks through it when it skips lines.
    Result<> open(int channel, const QString &path, RecordIndex *index = nullptr);
    // Puts a reader that is already open, and perhaps already positioned, on channel.
    void adopt(int channel, std::unique_ptr<LineReader> reader);
    bool isOpen(int channel) const;
    // True when no further line can be read, also when the channel is closed or a read failed.
    bool atEnd(int channel);
    bool readLine(int channel, QString &line);
    qint64 skipLines(int channel, qint64 count);
    // Looks at the file open on channel as it is now; false when it can no longer be read on, as
    // readFailed() and change() then tell.
    bool checkFile(int channel);
    // What happened to the file underneath, when a read failed because it changed.
    LogChange change(int channel) const;
    // The file open on channel as it is now; not found when none is open.
    FileLook look(int channel) const;
    // The path of the file open on channel; empty when none is.
    QString fileName(int channel) const;
    // Whether a read on channel failed, and why; no further line is read from it.
    bool readFailed(int channel) const;
    QString readError(int channel) const;
    // changeFound(channel) is posted when a check on a worker (see LineReader::
    // checkReadPartInBackground) finds the file open on channel changed.
    // Whether files open on a channel check what was read of them on a worker once they grow
    // (on) or before they are read on (off, the default).
    void checkGrownFilesInBackground(bool on);
    bool prefixCheckPending(int channel);
    int prefixCheckPercent(int channel) const;
    // Waits for the channel's checks; false when one found a change (the channel then failed).
    bool finishPrefixCheck(int channel);
    // Where the channel's reader stands, for another reader to start at.
    std::optional<RecordIndex::Entry> here(int channel);
    // Closes the file on channel; a channel with no open file is left alone.
    void close(int channel);

Q_SIGNALS:
    void channelClosed(int channel);
    // A check on a worker found that the file open on channel changed under what was read.
    void changeFound(int channel);

private:
    LineReader *reader(int channel) const;
    void checkInBackground(int channel, LineReader &reader);

    std::map<int, std::unique_ptr<LineReader>> m_open;
    bool m_checkInBackground = false;
};

} // namespace Veltrane
