// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/WrittenFiles.h"

#include <algorithm>
#include <functional>

namespace vantrel {

std::uint32_t WrittenFiles::Hash(std::string_view key)
{
    const std::size_t hash = std::hash<std::string_view>{}(key);
    // Folds the upper half into the 32 bits kept, so those bits count too. Different keys may
    // still share a result, which is why Find compares the keys themselves.
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

StoredEntry WrittenFiles::EntryOf(const Written& written)
{
    return {std::string_view(written.folderPath, written.folderLength),
            std::string_view(written.fileName, written.fileLengthAndFrom & ~kNameFromBit),
            (written.fileLengthAndFrom & kNameFromBit) ? 1u : 0u, written.folderFrom};
}

void WrittenFiles::Add(std::string_view key, const StoredEntry& entry)
{
    // Keeps at least half of the slots empty, so every probe ends at an empty one: 64 slots take
    // 32 files, and the 33rd doubles them. Growing comes before the push_back, or Rehash would
    // already place the new file and the loop below would place it twice.
    if ((m_written.size() + 1) * 2 > m_slots.size())
        Grow();
    const auto index = static_cast<std::uint32_t>(m_written.size());
    m_written.push_back({Hash(key), static_cast<std::uint32_t>(entry.folderFrom), entry.folderPath.data(),
                         entry.fileName.data(),
                         static_cast<std::uint32_t>(entry.folderPath.size()),
                         static_cast<std::uint32_t>(entry.fileName.size()) | (entry.nameFrom ? kNameFromBit : 0u)});
    std::size_t slot = m_written.back().hash & Mask();
    while (m_slots[slot] != kEmpty)
        slot = (slot + 1) & Mask();
    m_slots[slot] = index;
}

void WrittenFiles::Reserve(std::size_t files)
{
    m_written.reserve(files);
    // A power of two, as Mask() needs: 100 files give 256 slots.
    std::size_t slots = 64;
    while (slots < files * 2)
        slots *= 2;
    if (slots > m_slots.size())
        Rehash(slots);
}

void WrittenFiles::Grow() { Rehash(std::max<std::size_t>(64, m_slots.size() * 2)); }

void WrittenFiles::Rehash(std::size_t slots)
{
    // Slots depend on the table's size, so all are placed anew, from the stored hashes without
    // making any key again.
    m_slots.assign(slots, kEmpty);
    for (std::uint32_t index = 0; index < m_written.size(); ++index) {
        std::size_t slot = m_written[index].hash & Mask();
        while (m_slots[slot] != kEmpty)
            slot = (slot + 1) & Mask();
        m_slots[slot] = index;
    }
}

std::string WrittenFiles::SameFileKey(std::string_view destination)
{
    std::string key;
    key.reserve(destination.size());
    if (destination.starts_with('/'))
        key.push_back('/');
    // Empty and "." pieces are dropped: "/a//./b/" becomes "/a/b", while "/" stays "/" and "."
    // gives an empty key.
    for (std::size_t start = 0; start <= destination.size();) {
        const std::size_t end = std::min(destination.find('/', start), destination.size());
        const std::string_view piece = destination.substr(start, end - start);
        if (!piece.empty() && piece != ".") {
            if (!key.empty() && key.back() != '/')
                key.push_back('/');
            key.append(piece);
        }
        start = end + 1;
    }
    return key;
}

} // namespace vantrel
