// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "encodings/CodePage.h"
#include "unpack/RecordChoice.h"

namespace vantrel {

/// Length of the part of a right-clicked folder's path (art\maps\town\) that lies
/// above the folder itself (art\maps\, so 9); 0 for a top-level folder (town\).
std::size_t PrefixLength(std::string_view contextFolder, const CodePage& codePage);

/// True when `folderPath` is `contextFolder` or lies below it: its first bytes equal
/// `contextFolder`, compared byte for byte (case-sensitive). The trailing backslash of
/// `contextFolder` keeps a sibling that merely begins the same way (townhall\) out.
bool IsInFolder(std::string_view folderPath, std::string_view contextFolder);

/// The window's folder unpack's choice. With a folder path (ending with a
/// backslash): every record whose folder path IsInFolder it, landing from its
/// PrefixLength on; records without a folder are never taken. Without one:
/// every record, under its whole folder path.
class FolderRecords : public RecordChoice {
public:
    FolderRecords(std::optional<std::string> folder, const CodePage& codePage);

    std::optional<std::size_t> Landing(std::string_view name, const std::string* folderPath) override;

private:
    std::optional<std::string> m_folder;
    std::size_t m_prefixLength;
};

} // namespace vantrel
