#include "cli/Printing.h"

#include <string>

namespace vantrel {

std::size_t PrintMembers(const LoadedArchive& archive, const Catalog& catalog, RecordChoice& choice,
                         const CodePage& codePage, File& output)
{
    std::size_t printed = 0;
    for (const FileRecord& record : catalog.m_fileList) {
        const std::string* folder = catalog.FolderPathOf(record);
        if (record.strName.empty() || !choice.Landing(record, folder))
            continue;
        const std::string stored = (folder ? *folder : std::string()) + record.strName;
        CopyStoredBytesTo(archive, {catalog.m_nDataStart, record.nPosition, record.nSize}, output,
                          codePage.ToUtf8(stored));
        ++printed;
    }
    return printed;
}

} // namespace vantrel
