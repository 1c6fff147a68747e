// SPDX-License-Identifier: MIT
#include "log/RecordIndex.h"

namespace Veltrane {

// An identity with negative size means no file was ever noted, so nothing matches it. Grew needs
// the same device and inode and a larger size; any other change, including a shorter file, is
// Other.
RecordIndex::Match RecordIndex::match(const QString &path, const FileIdentity &now) const
{
    if (path != m_path || m_identity.size < 0) {
        return Match::Other;
    }
    if (now == m_identity) {
        return Match::Same;
    }
    if (now.device == m_identity.device && now.inode == m_identity.inode &&
        now.size > m_identity.size) {
        return Match::Grew; // the caller checks that the old tail is still there
    }
    return Match::Other;
}

// The generation moves on with each restart, so a holder of old entries can tell that they no
// longer apply.
void RecordIndex::restart(const QString &path, const FileIdentity &identity, QByteArray tail)
{
    clear();
    ++m_generation;
    m_path = path;
    m_identity = identity;
    m_tail = std::move(tail);
}

// Path, offsets and generation are kept; only the identity and the tail used for the next
// comparison move on.
void RecordIndex::grewTo(const FileIdentity &identity, QByteArray tail)
{
    m_identity = identity;
    m_tail = std::move(tail);
}

// Swapping with an empty vector gives back its memory, which clear() on the vector would keep. The
// generation is not reset.
void RecordIndex::clear()
{
    m_path.clear();
    m_identity = {};
    m_tail.clear();
    std::vector<qint64>().swap(m_offsets);
}

void RecordIndex::noteLineStart(qint64 line, qint64 offset)
{
    if (line == nextWantedLine()) {
        m_offsets.push_back(offset);
    }
}

std::optional<RecordIndex::Entry> RecordIndex::entryAtOrBefore(qint64 line) const
{
    if (m_offsets.empty() || line < 0) {
        return std::nullopt;
    }
    const auto entry =
        std::min(static_cast<std::size_t>(line / LinesPerEntry), m_offsets.size() - 1);
    return Entry{static_cast<qint64>(entry) * LinesPerEntry, m_offsets[entry]};
}

} // namespace Veltrane
