// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/FolderSelection.h"

#include "encodings/MultiByte.h"

namespace vantrel {

std::size_t PrefixLength(std::string_view contextFolder, const CodePage& codePage)
{
    if (contextFolder.empty())
        return 0;
    // Dropping the last byte drops the trailing backslash; were the last character
    // a double-byte one, its lone lead byte left behind is no backslash either.
    const std::optional<std::size_t> last =
        FindLastChar(contextFolder.substr(0, contextFolder.size() - 1), '\\', codePage);
    return last ? *last + 1 : 0;
}

bool IsInFolder(std::string_view folderPath, std::string_view contextFolder)
{
    return folderPath.size() >= contextFolder.size() &&
           folderPath.compare(0, contextFolder.size(), contextFolder) == 0;
}

FolderRecords::FolderRecords(std::optional<std::string> folder, const CodePage& codePage)
    : m_folder(std::move(folder)), m_prefixLength(m_folder ? PrefixLength(*m_folder, codePage) : 0)
{
}

std::optional<std::size_t> FolderRecords::Landing(std::string_view, const std::string* folderPath)
{
    if (!m_folder)
        return 0;
    if (!folderPath || !IsInFolder(*folderPath, *m_folder))
        return std::nullopt;
    return m_prefixLength;
}

} // namespace vantrel
