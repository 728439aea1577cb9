// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/Catalog.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace vantrel {

// Keeps the folder list and a hash index over it in step, so that a path's position is found
// without walking the list. AddFolder asks Find first and only for a new path appends the string
// and passes its position to Insert. The index holds positions and partial hashes, never the
// strings, so it means nothing without the list it was built for. Both must therefore be cleared,
// swapped or taken together.
std::uint64_t Catalog::NextStamp()
{
    // One counter serves every catalog, and being atomic it gives no two callers the same value.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void Catalog::Clear()
{
    m_fileList.clear();
    m_names.Clear();
    m_folderIndex.clear();
    m_folderList.clear();
    m_nFileCount = 0;
    m_nDataStart = 0;
    m_archiveIdentity = {};
    m_codePage = CodePage::Auto();
    m_nStamp = NextStamp();
}

void Catalog::Swap(Catalog& other) noexcept
{
    using std::swap;
    swap(m_fileList, other.m_fileList);
    swap(m_folderList, other.m_folderList);
    swap(m_nFileCount, other.m_nFileCount);
    swap(m_nDataStart, other.m_nDataStart);
    swap(m_archiveIdentity, other.m_archiveIdentity);
    swap(m_codePage, other.m_codePage);
    swap(m_names, other.m_names);
    swap(m_folderIndex, other.m_folderIndex);
    // Exchanging the stamps would let a value noted earlier turn up again on the other catalog;
    // two new ones match nothing noted before.
    m_nStamp = NextStamp();
    other.m_nStamp = NextStamp();
}

std::size_t Catalog::FolderHash(std::string_view path) { return std::hash<std::string_view>{}(path); }

FolderPos Catalog::FindFolder(std::string_view path) const { return Find(path, FolderHash(path)); }

void Catalog::FetchPlaceAhead(std::size_t hash) const
{
    // An empty index has no place to point at, and its size less one would wrap round to a huge
    // mask.
    if (!m_folderIndex.empty())
        __builtin_prefetch(&m_folderIndex[hash & (m_folderIndex.size() - 1)]);
}

void Catalog::FetchPathAhead(std::size_t hash) const
{
    if (m_folderIndex.empty())
        return;
    const std::size_t mask = m_folderIndex.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const FolderSlot& slot = m_folderIndex[at];
        if (slot.positionPlusOne == 0)
            return;
        // Comparing the path itself would wait for the very memory being asked for; a wrong match
        // here merely fetches a string in vain.
        if (slot.hash == tag) {
            // The string's own bytes: a short path is held within it.
            __builtin_prefetch(&m_folderList[slot.positionPlusOne - 1]);
            return;
        }
    }
}

FolderPos Catalog::Find(std::string_view path, std::size_t hash) const
{
    if (m_folderIndex.empty())
        return std::nullopt;
    const std::size_t mask = m_folderIndex.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const FolderSlot& slot = m_folderIndex[at];
        if (slot.positionPlusOne == 0)
            return std::nullopt;
        // Different paths can share these 32 bits, so the full comparison decides, and a mismatch
        // probes on.
        if (slot.hash == tag && m_folderList[slot.positionPlusOne - 1] == path)
            return slot.positionPlusOne - 1;
    }
}

void Catalog::Insert(std::size_t hash, std::uint32_t position)
{
    // Grown before it is half full, so a free place always ends a probe.
    if ((static_cast<std::size_t>(position) + 1) * 2 > m_folderIndex.size()) {
        // Position 31 needs (31 + 1) * 2 = 64 places and still fits in 64; position 32 needs 66
        // and doubles the table to 128. The mask changes with the size, so each taken slot is
        // placed anew.
        std::vector<FolderSlot> old(std::max<std::size_t>(m_folderIndex.size() * 2, 64));
        old.swap(m_folderIndex);
        const std::size_t mask = m_folderIndex.size() - 1;
        for (const FolderSlot& slot : old) {
            if (slot.positionPlusOne == 0)
                continue;
            // The table never has 2^32 places, so the kept bits place it.
            std::size_t at = slot.hash & mask;
            while (m_folderIndex[at].positionPlusOne != 0)
                at = (at + 1) & mask;
            m_folderIndex[at] = slot;
        }
    }
    const std::size_t mask = m_folderIndex.size() - 1;
    std::size_t at = hash & mask;
    // No check for an equal path: the caller has already found it absent.
    while (m_folderIndex[at].positionPlusOne != 0)
        at = (at + 1) & mask;
    m_folderIndex[at] = {static_cast<std::uint32_t>(hash), position + 1};
}

std::uint32_t Catalog::AddFolder(std::string_view path) { return AddFolder(path, FolderHash(path)); }

std::uint32_t Catalog::AddFolder(std::string_view path, std::size_t hash)
{
    if (const FolderPos existing = Find(path, hash))
        return *existing;
    // Read before the append, so it is the index that the new string gets.
    const auto position = static_cast<std::uint32_t>(m_folderList.size());
    m_folderList.emplace_back(path);
    Insert(hash, position);
    return position;
}

std::deque<std::string> Catalog::TakeFolders()
{
    // Slots left behind would send Find to positions that the emptied list no longer has.
    m_folderIndex.clear();
    std::deque<std::string> folders = std::move(m_folderList);
    m_folderList.clear(); // a moved-from deque is valid but not promised empty
    return folders;
}

} // namespace vantrel
