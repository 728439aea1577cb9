// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// Where a name lies in a NameArena: eight bytes, where a std::string takes 32
/// and, past 15 bytes, a block of its own.
struct NameRef {
    std::uint32_t at = 0;     ///< block and offset, or (top bit) the index of a long name
    std::uint32_t length = 0; ///< in bytes
};

/// The bytes of many short names kept in a few large blocks, so that a million
/// records cost a million small references and a few dozen allocations, not a
/// string each; clearing or dropping it frees the blocks, not a million pieces.
/// A name is added once and never changes; its bytes stay where they are until
/// Clear, so a view of them lives as long as the arena holds them.
class NameArena {
public:
    NameArena() = default;
    NameArena(const NameArena&) = delete;
    NameArena& operator=(const NameArena&) = delete;
    NameArena(NameArena&&) noexcept = default;
    NameArena& operator=(NameArena&&) noexcept = default;
    ~NameArena() = default;

    /// Keeps a copy of `name`. Throws std::bad_alloc when the arena's references
    /// cannot address another name (2 GiB of short names).
    NameRef Add(std::string_view name);

    /// The bytes of a name this arena gave out (the empty name for a default NameRef).
    std::string_view View(NameRef ref) const
    {
        if (ref.length == 0)
            return {};
        if (ref.at & kLongName)
            return m_long[ref.at & ~kLongName];
        return {m_blocks[ref.at >> kOffsetBits].get() + (ref.at & kOffsetMask), ref.length};
    }

    /// Forgets every name; every NameRef given out before becomes invalid.
    void Clear();

private:
    static constexpr unsigned kOffsetBits = 20;                        // blocks of 1 MiB
    static constexpr std::size_t kBlockSize = std::size_t{1} << kOffsetBits;
    static constexpr std::uint32_t kOffsetMask = (std::uint32_t{1} << kOffsetBits) - 1;
    static constexpr std::uint32_t kLongName = 0x80000000u;
    static constexpr std::size_t kMaxBlocks = std::size_t{1} << (31 - kOffsetBits);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = kBlockSize; ///< bytes taken in the last block; full when there is none
    std::vector<std::string> m_long; ///< names longer than a block, one string each
};

} // namespace vantrel
