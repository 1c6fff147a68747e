// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace Veltrane {

// Memory asked of the system in whole pages. Large blocks are ones Linux is asked to back with
// huge pages: a column of a million values then costs a few page faults, not hundreds.
class PageBlock final {
public:
    PageBlock() = default;
    // At least bytes; std::bad_alloc when the system has none.
    explicit PageBlock(std::size_t bytes);
    ~PageBlock();
    PageBlock(PageBlock &&other) noexcept;
    PageBlock &operator=(PageBlock &&other) noexcept;
    PageBlock(const PageBlock &) = delete;
    PageBlock &operator=(const PageBlock &) = delete;

    void *data() const { return m_data; }
    std::size_t bytes() const { return m_bytes; }

private:
    void release();

    void *m_data = nullptr;
    std::size_t m_bytes = 0;
};

// Blocks let go, kept for the next read that needs as much: their pages are in memory already, so
// a read again does not fault them in again. Shared by the threads of a read.
class BlockPool final {
public:
    // Holds at most keepAtMost bytes; a block more is returned to the system.
    explicit BlockPool(std::size_t keepAtMost) : m_keepAtMost(keepAtMost) {}

    // The smallest block kept of at least bytes, or a new one.
    PageBlock take(std::size_t bytes);
    void giveBack(PageBlock block);
    std::size_t bytesHeld() const;

private:
    const std::size_t m_keepAtMost;
    mutable std::mutex m_lock;
    std::vector<PageBlock> m_blocks;
    std::size_t m_held = 0;
};

// A growing array of plain values in page blocks, taken from a pool where it is given one and
// given back to it when it goes. Growing copies what it holds once into a block twice as large;
// reserve() ahead of a read of known length copies nothing.
template <typename T> class LargeArray final {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit LargeArray(std::shared_ptr<BlockPool> pool = {}) : m_pool(std::move(pool)) {}
    ~LargeArray() { release(); }
    LargeArray(LargeArray &&other) noexcept
        : m_pool(std::move(other.m_pool)), m_block(std::move(other.m_block)),
          m_size(std::exchange(other.m_size, 0))
    {
    }
    LargeArray &operator=(LargeArray &&other) noexcept
    {
        if (this != &other) {
            release();
            m_pool = std::move(other.m_pool);
            m_block = std::move(other.m_block);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    LargeArray(const LargeArray &) = delete;
    LargeArray &operator=(const LargeArray &) = delete;

    void reserve(std::size_t count)
    {
        if (count > capacity()) {
            moveTo(count);
        }
    }
    void push_back(T value)
    {
        if (m_size == capacity()) {
            moveTo(std::max<std::size_t>(4096 / sizeof(T), 2 * capacity()));
        }
        data()[m_size++] = value;
    }
    void append(std::span<const T> values)
    {
        reserve(m_size + values.size());
        if (!values.empty()) {
            std::memcpy(data() + m_size, values.data(), values.size_bytes());
        }
        m_size += values.size();
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_block.bytes() / sizeof(T); }
    T *data() { return static_cast<T *>(m_block.data()); }
    const T *data() const { return static_cast<const T *>(m_block.data()); }
    const T &operator[](std::size_t i) const { return data()[i]; }
    std::span<const T> values() const { return {data(), m_size}; }
    std::size_t heapBytes() const { return m_block.bytes(); }

private:
    void moveTo(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        PageBlock larger = m_pool ? m_pool->take(bytes) : PageBlock(bytes);
        if (m_size > 0) {
            std::memcpy(larger.data(), m_block.data(), m_size * sizeof(T));
        }
        std::swap(m_block, larger);
        if (m_pool && larger.data() != nullptr) {
            m_pool->giveBack(std::move(larger));
        }
    }
    void release()
    {
        if (m_pool && m_block.data() != nullptr) {
            m_pool->giveBack(std::move(m_block));
        }
        m_block = PageBlock();
        m_size = 0;
    }

    std::shared_ptr<BlockPool> m_pool;
    PageBlock m_block;
    std::size_t m_size = 0;
};

} // namespace Veltrane
