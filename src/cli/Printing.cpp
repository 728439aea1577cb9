// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Printing.h"

#include <string>

namespace vantrel {

std::size_t PrintMembers(const LoadedArchive& archive, const Catalog& catalog, RecordChoice& choice,
                         const CodePage& codePage, File& output)
{
    std::size_t printed = 0;
    for (const FileRecord& record : catalog.m_fileList) {
        const std::string* folder = catalog.FolderPathOf(record);
        const std::string_view name = catalog.NameOf(record);
        // A folder's own entry holds no bytes to print, but is asked all the
        // same: an operand that names it chose something.
        if (!choice.Landing(name, folder) || name.empty())
            continue;
        const std::string stored = (folder ? *folder : std::string()) + std::string(name);
        CopyStoredBytesTo(archive, {catalog.m_nDataStart, record.nPosition, record.nSize}, output,
                          codePage.ToUtf8(stored));
        ++printed;
    }
    return printed;
}

} // namespace vantrel
