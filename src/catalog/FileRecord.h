// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>

#include "catalog/NameArena.h"

namespace vantrel {

/// A position in the catalog's folder list: the folder path's index, stable
/// until the catalog is cleared. Empty for a record that belongs to no folder.
/// It behaves as std::optional<std::uint32_t> does, in four bytes instead of
/// eight, which makes a record of ten million 40 MB less: a folder list never
/// reaches 2^32 - 1 paths (there are fewer than 2^31 entries), so that value
/// stands for none.
class FolderPos {
public:
    constexpr FolderPos() noexcept = default;
    constexpr FolderPos(std::nullopt_t) noexcept {}
    template <std::integral T>
    constexpr FolderPos(T position) noexcept : m_value(static_cast<std::uint32_t>(position))
    {
    }

    constexpr bool has_value() const noexcept { return m_value != kNone; }
    constexpr explicit operator bool() const noexcept { return has_value(); }
    /// The position; only for a FolderPos that has one.
    constexpr std::uint32_t operator*() const noexcept { return m_value; }
    std::uint32_t value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return m_value;
    }
    constexpr std::uint32_t value_or(std::uint32_t other) const noexcept { return has_value() ? m_value : other; }
    constexpr void reset() noexcept { m_value = kNone; }

    friend constexpr bool operator==(FolderPos, FolderPos) noexcept = default;

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t m_value = kNone;
};

/// One entry of an archive's directory. Its number, the zero-based index in
/// the directory, is its place in the catalog's list (Catalog::NumberOf), not
/// a field: 20 bytes, so a million records take 20 MB.
struct FileRecord {
    NameRef strName;              ///< stored name after its last backslash: its bytes in the catalog (Catalog::NameOf)
    FolderPos posFolder;          ///< the record's folder path in m_folderList
    std::int32_t nSize = 0;       ///< length in bytes as the directory states it
    std::int32_t nPosition = 0;   ///< offset of the first byte, relative to m_nDataStart
};

static_assert(sizeof(FileRecord) == 20);

} // namespace vantrel
