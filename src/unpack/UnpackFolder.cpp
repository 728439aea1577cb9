#include "unpack/UnpackFolder.h"

#include <algorithm>
#include <string_view>

#include "unpack/FolderSelection.h"

namespace vantrel {

UnpackCounts UnpackFolder(const std::string& archivePath, const Catalog& catalog,
                          const std::optional<std::string>& folder, const std::string& targetDir,
                          const CodePage& codePage, UnpackObserver& observer)
{
    const std::size_t prefixLength = folder ? PrefixLength(*folder, codePage) : 0;
    const auto takes = [&](const FileRecord& record) {
        if (!folder)
            return true;
        const std::string* folderPath = catalog.FolderPathOf(record);
        return folderPath && IsInFolder(*folderPath, *folder);
    };

    const auto entries = static_cast<std::size_t>(
        std::count_if(catalog.m_fileList.begin(), catalog.m_fileList.end(), takes));
    observer.Begin(entries);

    UnpackRun run({archivePath, catalog.m_archiveIdentity}, targetDir, codePage, observer);
    std::string storedName;
    for (const FileRecord& record : catalog.m_fileList) {
        if (!takes(record))
            continue;
        if (!observer.Continue())
            break;
        const std::string* folderPath = catalog.FolderPathOf(record);
        const std::string_view folderText = folderPath ? std::string_view(*folderPath) : std::string_view{};
        std::string_view name = record.strName;
        if (!folderPath)
            name.remove_prefix(1); // \readme.txt lands at the top as readme.txt
        storedName.assign(folderText).append(record.strName);
        run.UnpackEntry(folderText, prefixLength, name, storedName,
                        {catalog.m_nDataStart, record.nPosition, record.nSize});
        observer.EntryDone();
    }
    UnpackCounts counts = run.Counts();
    counts.entries = entries;
    return counts;
}

} // namespace vantrel
