// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/file/RecordIndex.h"

#include "log/file/Logging.h"

namespace Veltrane {

RecordIndex::Match RecordIndex::match(const QString &path, const FileIdentity &now) const
{
    // A different path, or an identity that isSameFile does not accept, makes every entry
    // unusable.
    if (path != m_path || !now.isSameFile(m_identity)) {
        return Match::Other;
    }
    // Equal identities still give only SameFile after a racy look, since a write that soon may
    // have left the times unchanged.
    return now == m_identity && !m_lookRacy ? Match::Same : Match::SameFile;
}

void RecordIndex::recordLook(const FileIdentity &identity)
{
    m_identity = identity;
    m_lookRacy = lookIsRacy(identity);
}

void RecordIndex::restart(const QString &path, const FileIdentity &identity)
{
    qCDebug(lcIndex) << "index started again for" << path << "(a new log, or one written over)";
    clear();
    // clear keeps m_generation, so the count grows by one for each restart.
    ++m_generation;
    m_path = path;
    recordLook(identity);
}

void RecordIndex::keepUnchangedEntries(const FileIdentity &now, FileHasher &file)
{
    ContentHash hash;
    qint64 hashedTo = 0;
    std::size_t kept = 0;
    for (; kept < m_offsets.size(); ++kept) {
        const qint64 offset = m_offsets[kept];
        // Hashing resumes from the previous offset with hash carried along, so the prefix is read
        // once; reaching short of offset means the file was cut.
        hashedTo = file.hash(hashedTo, offset, hash);
        if (hashedTo < offset || hash.value() != m_hashes[kept]) {
            // Later entries hash these same bytes, so all from the first mismatch on are dropped.
            break;
        }
        // A line that ended at a CR now followed by an LF would end one byte later.
        if (offset > 0 && file.byteAt(offset - 1) == '\r' && file.byteAt(offset) == '\n') {
            break;
        }
    }
    qCDebug(lcIndex) << "the log changed:" << kept << "of" << m_offsets.size()
                     << "index entries before the change kept";
    m_offsets.truncate(kept);
    m_hashes.truncate(kept);
    recordLook(now);
}

void RecordIndex::clear()
{
    m_path.clear();
    m_identity = {};
    m_lookRacy = false;
    m_offsets.clear();
    m_hashes.clear();
}

void RecordIndex::noteLineStart(qint64 line, qint64 offset, ContentHash hashBefore)
{
    if (line == nextWantedLine()) {
        m_offsets.push_back(offset);
        m_hashes.push_back(hashBefore.value());
    }
}

void RecordIndex::copyEntries(std::size_t from, std::vector<qint64> &offsets,
                              std::vector<quint64> &hashes) const
{
    for (std::size_t entry = from; entry < m_offsets.size(); ++entry) {
        offsets.push_back(m_offsets[entry]);
        hashes.push_back(m_hashes[entry]);
    }
}

std::size_t RecordIndex::appendEntries(const FileIdentity &file, std::size_t firstEntry,
                                       const std::vector<qint64> &offsets,
                                       const std::vector<quint64> &hashes)
{
    // Noted in another state of the file, they could be wrong here; the reader notes them again.
    if (!takesEntriesOf(file) || firstEntry > m_offsets.size()) {
        // A firstEntry past the held entries would leave a gap, so nothing is taken.
        return 0;
    }
    const std::size_t before = m_offsets.size();
    // Starting at before - firstEntry skips what is already held: holding 10 with firstEntry 8,
    // offsets[2] is the first added.
    for (std::size_t i = before - firstEntry; i < offsets.size() && i < hashes.size(); ++i) {
        m_offsets.push_back(offsets[i]);
        m_hashes.push_back(hashes[i]);
    }
    return m_offsets.size() - before;
}

std::optional<RecordIndex::Entry> RecordIndex::entryAtOrBefore(qint64 line) const
{
    if (m_offsets.empty() || line < 0) {
        return std::nullopt;
    }
    const auto entry =
        std::min(static_cast<std::size_t>(line / LinesPerEntry), m_offsets.size() - 1);
    return Entry{static_cast<qint64>(entry) * LinesPerEntry, m_offsets[entry],
                 ContentHash(m_hashes[entry])};
}

} // namespace Veltrane
