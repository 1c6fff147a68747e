// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

namespace Veltrane {

// A list that grows a chunk at a time: appending never moves what it holds, so a list of
// millions grows without a pause to copy it, and holds at most one chunk in reserve.
template <typename T, std::size_t ChunkSize> class ChunkedVector final {
public:
    void push_back(const T &value)
    {
        if (m_size == m_chunks.size() * ChunkSize) {
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(ChunkSize));
        }
        m_chunks[m_size / ChunkSize][m_size % ChunkSize] = value;
        ++m_size;
    }
    const T &operator[](std::size_t index) const
    {
        return m_chunks[index / ChunkSize][index % ChunkSize];
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Keeps the first size values.
    void truncate(std::size_t size)
    {
        m_size = std::min(size, m_size);
        m_chunks.resize((m_size + ChunkSize - 1) / ChunkSize);
    }
    void clear()
    {
        std::vector<std::unique_ptr<T[]>>().swap(m_chunks);
        m_size = 0;
    }
    std::size_t heapBytes() const
    {
        return m_chunks.size() * ChunkSize * sizeof(T) + m_chunks.capacity() * sizeof(void *);
    }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};

} // namespace Veltrane
