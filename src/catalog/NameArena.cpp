// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/NameArena.h"

#include <cstring>
#include <new>

namespace vantrel {

NameRef NameArena::Add(std::string_view name)
{
    if (name.empty())
        return {};
    const auto length = static_cast<std::uint32_t>(name.size());
    if (name.size() > kBlockSize) {
        // Rare, and as long as the directory's field: a block of its own.
        if (m_long.size() >= kLongName)
            throw std::bad_alloc();
        m_long.emplace_back(name);
        return {static_cast<std::uint32_t>(m_long.size() - 1) | kLongName, length};
    }
    // A short name never straddles two blocks, so View can return one contiguous range; the tail
    // it does not fit in stays unused.
    if (kBlockSize - m_used < name.size()) {
        if (m_blocks.size() >= kMaxBlocks)
            throw std::bad_alloc();
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        m_used = 0;
    }
    // Offset 5 in block 2 gives (2 << 20) | 5 = 2097157; kMaxBlocks keeps the top bit clear for
    // long names.
    const auto at = static_cast<std::uint32_t>(((m_blocks.size() - 1) << kOffsetBits) | m_used);
    std::memcpy(m_blocks.back().get() + m_used, name.data(), name.size());
    m_used += name.size();
    return {at, length};
}

void NameArena::Clear()
{
    m_blocks.clear();
    // With no block left, this makes the next short name allocate one before m_blocks.back() is
    // used.
    m_used = kBlockSize;
    m_long.clear();
}

} // namespace vantrel
