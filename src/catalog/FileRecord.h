// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "catalog/NameArena.h"

namespace vantrel {

/// A position in the catalog's folder list: the folder path's index, stable
/// until the catalog is cleared. Empty for a record that belongs to no folder.
using FolderPos = std::optional<std::uint32_t>;

/// One entry of an archive's directory.
struct FileRecord {
    std::int32_t nFileNumber = 0; ///< zero-based index in the directory
    NameRef strName;              ///< stored name after its last backslash: its bytes in the catalog (Catalog::NameOf)
    FolderPos posFolder;          ///< the record's folder path in m_folderList
    std::int32_t nSize = 0;       ///< length in bytes as the directory states it
    std::int32_t nPosition = 0;   ///< offset of the first byte, relative to m_nDataStart
};

} // namespace vantrel
