// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace Veltrane {

// What tells one state of a file from another: any write moves the change time, which no user
// can set back, and replacing the file changes its inode.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileIdentity &) const = default;
};

// Where records start in one log file, noted while the log is read forward, so that a step back
// can seek to the record it needs instead of reading every line before it. Every fourth record
// is noted: two bytes a record, and at most three records to skip after a seek.
class RecordIndex final {
public:
    static constexpr qint64 LinesPerEntry = 14 * 4;
    // The bytes just before the indexed end that must be unchanged for a grown file to keep its
    // index: a logger that is still writing only appends.
    static constexpr qint64 TailBytes = 4096;

    enum class Match { Same, Grew, Other };

    // How the file at path, as it is now, compares with the file the index was made from.
    Match match(const QString &path, const FileIdentity &now) const;
    // Starts a new, empty index for a file.
    void restart(const QString &path, const FileIdentity &identity, QByteArray tail);
    // Keeps the entries of a file that grew by appending.
    void grewTo(const FileIdentity &identity, QByteArray tail);
    // Forgets the file and frees the entries.
    void clear();

    const FileIdentity &identity() const { return m_identity; }
    const QByteArray &tail() const { return m_tail; }

    // The next line whose start the index wants noted; lines must be noted in order.
    qint64 nextWantedLine() const { return static_cast<qint64>(m_offsets.size()) * LinesPerEntry; }
    void noteLineStart(qint64 line, qint64 offset);

    struct Entry {
        qint64 line;
        qint64 offset;
    };
    // The noted line start nearest at or before line.
    std::optional<Entry> entryAtOrBefore(qint64 line) const;
    std::size_t entryCount() const { return m_offsets.size(); }
    std::size_t heapBytes() const { return m_offsets.capacity() * sizeof(qint64); }
    // How many times the index was started again for a file; tells a kept index from a rebuilt one.
    quint64 generation() const { return m_generation; }

private:
    QString m_path;
    FileIdentity m_identity;
    QByteArray m_tail;
    std::vector<qint64> m_offsets;
    quint64 m_generation = 0;
};

} // namespace Veltrane
