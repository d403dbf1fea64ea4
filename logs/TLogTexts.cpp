/*
 * Moves the block list, held arrays and cursor from one store to another, and allocates blocks so
 * Clear can reuse them for the next file.
 */
#include "logs/TLogTexts.h"

namespace {
// Below glibc's mmap threshold, so blocks come from the heap and are reused there; room for
// the longest text.
constexpr size_t kBlockSize = 64 * 1024;
// Add moves to a fresh block when the current one is short, so any text up to MaxLength must fit
// in one empty block.
static_assert(kBlockSize >= TLogTexts::MaxLength);
} // namespace

TLogTexts::TLogTexts(TLogTexts&& other) noexcept
    : m_blocks(std::exchange(other.m_blocks, {}))
    , m_held(std::exchange(other.m_held, {}))
    , m_block(std::exchange(other.m_block, 0))
    , m_next(std::exchange(other.m_next, nullptr))
    , m_end(std::exchange(other.m_end, nullptr))
{
}

TLogTexts& TLogTexts::operator=(TLogTexts&& other) noexcept
{
    if (this != &other) {
        m_blocks = std::exchange(other.m_blocks, {});
        m_held = std::exchange(other.m_held, {});
        m_block = std::exchange(other.m_block, 0);
        m_next = std::exchange(other.m_next, nullptr);
        m_end = std::exchange(other.m_end, nullptr);
    }
    return *this;
}

void TLogTexts::NextBlock()
{
    // With no current block (new or cleared), allocation restarts at block 0; otherwise it
    // advances, reusing a kept block before pushing a new one.
    const size_t next = m_next ? m_block + 1 : 0;
    if (next >= m_blocks.size())
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    m_block = next;
    m_next = m_blocks[next].get();
    m_end = m_next + kBlockSize;
}

void TLogTexts::Clear()
{
    m_held.clear();
    m_block = 0;
    m_next = m_end = nullptr;
}
