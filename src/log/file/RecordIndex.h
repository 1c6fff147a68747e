// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/ChunkedVector.h"
#include "log/file/ContentHash.h"
#include "log/file/FileLook.h"
#include "log/file/LogRecord.h"

#include <QString>

#include <optional>
#include <vector>

namespace Veltrane {

// Where records start in one log file, noted while the log is read forward, so that a step back
// can seek close to the record it needs instead of reading every line before it. Every 16th
// record is noted, with the hash of every byte before it: an entry is used only while the file
// still holds those bytes, so a log that was edited anywhere before it is never read through it.
// The 15 records between two entries are skipped in a microsecond or two, and the index costs
// a byte a record.
class RecordIndex final {
public:
    static constexpr qint64 RecordsPerEntry = 16;
    static constexpr qint64 LinesPerEntry = LogRecord::LineCount * RecordsPerEntry;

    enum class Match {
        Same,     // the file as it was indexed, untouched since
        SameFile, // the same file, written since: its entries must be checked before use
        Other,
    };

    // How the file at path, as it is now, compares with the file the index was made from.
    Match match(const QString &path, const FileIdentity &now) const;
    // Starts a new, empty index for a file.
    void restart(const QString &path, const FileIdentity &identity);
    // Keeps the entries whose bytes before them the file as it is now still holds, and drops the
    // rest; one pass over the indexed part of the file.
    void keepUnchangedEntries(const FileIdentity &now, FileHasher &file);
    // Forgets the file and frees the entries.
    void clear();

    const FileIdentity &identity() const { return m_identity; }

    // The next line whose start the index wants noted; lines must be noted in order.
    qint64 nextWantedLine() const { return static_cast<qint64>(m_offsets.size()) * LinesPerEntry; }
    // hashBefore: the hash of the file's bytes before offset.
    void noteLineStart(qint64 line, qint64 offset, ContentHash hashBefore);

    // Entries [from, entryCount()) as offsets and hashes, for another index of the same file.
    void copyEntries(std::size_t from, std::vector<qint64> &offsets,
                     std::vector<quint64> &hashes) const;
    // Whether entries noted in the file as file knows it would be taken in.
    bool takesEntriesOf(const FileIdentity &file) const
    {
        return file == m_identity && !m_lookRacy;
    }
    // Adds entries that another reader of the file noted, the first of them entry firstEntry,
    // when they were noted in the file exactly as this index knows it; those it holds already
    // are skipped. Returns how many were added.
    std::size_t appendEntries(const FileIdentity &file, std::size_t firstEntry,
                              const std::vector<qint64> &offsets,
                              const std::vector<quint64> &hashes);

    struct Entry {
        qint64 line;
        qint64 offset;
        ContentHash hashBefore;
    };
    // The noted line start nearest at or before line.
    std::optional<Entry> entryAtOrBefore(qint64 line) const;
    std::size_t entryCount() const { return m_offsets.size(); }
    std::size_t heapBytes() const { return m_offsets.heapBytes() + m_hashes.heapBytes(); }
    // How many times the index was started again for a file; tells a kept index from a rebuilt one.
    quint64 generation() const { return m_generation; }

    // The file looked at as now, before its bytes up to the last entry were found unchanged (on a
    // worker): the entries hold for it, and a reader that opened it then needs no check of them.
    void confirmUnchanged(const FileIdentity &now) { recordLook(now); }

private:
    void recordLook(const FileIdentity &identity);

    QString m_path;
    FileIdentity m_identity;
    // The look was taken so soon after a write that a later write may not have moved the times.
    bool m_lookRacy = false;
    static constexpr std::size_t EntriesPerChunk = 4096;
    ChunkedVector<qint64, EntriesPerChunk> m_offsets;
    ChunkedVector<quint64, EntriesPerChunk> m_hashes;
    quint64 m_generation = 0;
};

} // namespace Veltrane
