#include "unpack/UnpackFolder.h"

#include <algorithm>
#include <string_view>

#include "unpack/FolderSelection.h"

namespace vantrel {

UnpackCounts UnpackFolder(const std::string& archivePath, const Catalog& catalog,
                          const std::optional<std::string>& folder, const std::string& targetDir,
                          const CodePage& codePage, UnpackObserver& observer)
{
    return UnpackFolder(LoadedArchive{archivePath, catalog.m_archiveIdentity, {}}, catalog, folder, targetDir, codePage,
                        observer);
}

UnpackCounts UnpackFolder(const LoadedArchive& archive, const Catalog& catalog,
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

    UnpackRun run(archive, targetDir, prefixLength, codePage, observer);
    run.Reserve(entries);
    for (const FileRecord& record : catalog.m_fileList) {
        if (!takes(record))
            continue;
        if (!observer.Continue())
            break;
        const std::string* folderPath = catalog.FolderPathOf(record);
        // \readme.txt lands at the top as readme.txt.
        const StoredEntry entry{folderPath ? std::string_view(*folderPath) : std::string_view{}, record.strName,
                                folderPath ? 0u : 1u};
        run.UnpackEntry(entry, {catalog.m_nDataStart, record.nPosition, record.nSize});
        observer.EntryDone();
    }
    UnpackCounts counts = run.Counts();
    counts.entries = entries;
    return counts;
}

} // namespace vantrel
