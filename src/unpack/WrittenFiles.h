// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unpack/StoredEntry.h"

namespace vantrel {

/// The files one unpack has written, each with the entry written to it, so
/// that a later entry for the same file can be told apart. A file is known by
/// a key, its destination spelt one way (SameFileKey). Only the key's hash and
/// the entry's views are kept, about 40 bytes a file with the table, so that an unpack of a
/// million files does not hold a million paths; where two hashes match, the
/// earlier entry's key is made again to compare.
class WrittenFiles {
public:
    /// The entry written to the file `key` names, if any. `keyOf(entry)` makes
    /// an earlier entry's key; it is asked only when the hashes match.
    template <typename KeyOf>
    std::optional<StoredEntry> Find(std::string_view key, KeyOf&& keyOf) const
    {
        const std::uint32_t hash = Hash(key);
        for (std::size_t slot = hash & Mask(); !m_slots.empty() && m_slots[slot] != kEmpty;
             slot = (slot + 1) & Mask()) {
            const Written& written = m_written[m_slots[slot]];
            if (written.hash != hash)
                continue;
            const StoredEntry entry = EntryOf(written);
            if (keyOf(entry) == key)
                return entry;
        }
        return std::nullopt;
    }

    /// Remembers that `entry` was written to the file `key` names; `key` must not be known yet.
    void Add(std::string_view key, const StoredEntry& entry);
    /// Room for `files` without growing on the way.
    void Reserve(std::size_t files);

    /// A destination spelt one way: "out//d/./a" and "out/d/a" name one file.
    /// A destination has no ".." piece, so nothing else can differ.
    static std::string SameFileKey(std::string_view destination);

private:
    // 32 bytes: a name's length fits in 31 bits (the directory's lengths are
    // 32-bit signed), which leaves the top bit for nameFrom. Half of the hash
    // is enough to pass over nearly every other key, and leaves room for folderFrom.
    struct Written {
        std::uint32_t hash;
        std::uint32_t folderFrom;
        const char* folderPath;
        const char* fileName;
        std::uint32_t folderLength;
        std::uint32_t fileLengthAndFrom;
    };
    static_assert(sizeof(Written) == 32);
    static constexpr std::uint32_t kNameFromBit = 0x80000000u;
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    static std::uint32_t Hash(std::string_view key);
    static StoredEntry EntryOf(const Written& written);
    std::size_t Mask() const { return m_slots.size() - 1; }
    void Grow();
    void Rehash(std::size_t slots);

    std::vector<Written> m_written;
    std::vector<std::uint32_t> m_slots; ///< open addressing: indices into m_written
};

} // namespace vantrel
