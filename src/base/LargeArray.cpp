// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "base/LargeArray.h"

#include <QtGlobal>

#include <algorithm>
#include <new>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace Veltrane {

namespace {

constexpr std::size_t SmallPage = 4096;
constexpr std::size_t HugePage = std::size_t(2) << 20;

std::size_t roundedUp(std::size_t bytes, std::size_t to)
{
    return (bytes + to - 1) / to * to;
}

} // namespace

PageBlock::PageBlock(std::size_t bytes)
{
    if (bytes == 0) {
        return;
    }
    // Blocks of a huge page or more are whole huge pages, so that the last is backed too.
    const std::size_t whole =
        bytes >= HugePage ? roundedUp(bytes, HugePage) : roundedUp(bytes, SmallPage);
#ifdef Q_OS_UNIX
    void *const mapped =
        mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
#ifdef MADV_HUGEPAGE
    if (whole >= HugePage) {
        // Only advice: where the system has no huge pages to give, small ones serve.
        madvise(mapped, whole, MADV_HUGEPAGE);
    }
#endif
    m_data = mapped;
#else
    m_data = ::operator new(whole, std::align_val_t(SmallPage));
#endif
    m_bytes = whole;
}

PageBlock::~PageBlock()
{
    release();
}

PageBlock::PageBlock(PageBlock &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_bytes(std::exchange(other.m_bytes, 0))
{
}

PageBlock &PageBlock::operator=(PageBlock &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void PageBlock::release()
{
    if (m_data == nullptr) {
        return;
    }
#ifdef Q_OS_UNIX
    munmap(m_data, m_bytes);
#else
    ::operator delete(m_data, std::align_val_t(SmallPage));
#endif
    m_data = nullptr;
    m_bytes = 0;
}

PageBlock BlockPool::take(std::size_t bytes)
{
    {
        const std::lock_guard<std::mutex> locked(m_lock);
        const auto fits = [bytes](const PageBlock &block) { return block.bytes() >= bytes; };
        auto best = std::find_if(m_blocks.begin(), m_blocks.end(), fits);
        for (auto other = best; other != m_blocks.end(); ++other) {
            if (fits(*other) && other->bytes() < best->bytes()) {
                best = other;
            }
        }
        if (best != m_blocks.end()) {
            PageBlock taken = std::move(*best);
            m_blocks.erase(best);
            m_held -= taken.bytes();
            return taken;
        }
    }
    return PageBlock(bytes);
}

void BlockPool::giveBack(PageBlock block)
{
    const std::lock_guard<std::mutex> locked(m_lock);
    if (m_held + block.bytes() <= m_keepAtMost) {
        m_held += block.bytes();
        m_blocks.push_back(std::move(block));
    }
    // Otherwise block goes as it leaves: memory beyond the pool's share is the system's again.
}

std::size_t BlockPool::bytesHeld() const
{
    const std::lock_guard<std::mutex> locked(m_lock);
    return m_held;
}

} // namespace Veltrane
