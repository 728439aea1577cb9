#pragma once

#include <cstddef>
#include <string_view>

#include "base/CodePage.h"
#include "base/CurrentCodePage.h"

namespace vantrel {

/// Length of the part of a right-clicked folder's path (art\maps\town\) that lies
/// above the folder itself (art\maps\, so 9); 0 for a top-level folder (town\).
std::size_t PrefixLength(std::string_view contextFolder, const CodePage& codePage = CurrentCodePage());

/// True when `folderPath` is `contextFolder` or lies below it: its first bytes equal
/// `contextFolder`, compared byte for byte (case-sensitive). The trailing backslash of
/// `contextFolder` keeps a sibling that merely begins the same way (townhall\) out.
bool IsInFolder(std::string_view folderPath, std::string_view contextFolder);

} // namespace vantrel
