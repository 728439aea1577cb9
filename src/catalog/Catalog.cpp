// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/Catalog.h"

#include <atomic>

namespace vantrel {

std::uint64_t Catalog::NextStamp()
{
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
    m_nStamp = NextStamp();
    other.m_nStamp = NextStamp();
}

FolderPos Catalog::FindFolder(std::string_view path) const
{
    const auto found = m_folderIndex.find(path);
    if (found == m_folderIndex.end())
        return std::nullopt;
    return found->second;
}

std::uint32_t Catalog::AddFolder(std::string_view path)
{
    if (const FolderPos existing = FindFolder(path))
        return *existing;
    const auto position = static_cast<std::uint32_t>(m_folderList.size());
    m_folderList.emplace_back(path);
    m_folderIndex.emplace(m_folderList.back(), position);
    return position;
}

std::deque<std::string> Catalog::TakeFolders()
{
    m_folderIndex.clear();
    std::deque<std::string> folders = std::move(m_folderList);
    m_folderList.clear(); // a moved-from deque is valid but not promised empty
    return folders;
}

} // namespace vantrel
