#include "cli/Extraction.h"

#include <algorithm>

#include "base/MultiByte.h"
#include "cli/Console.h"
#include "cli/DisplayText.h"
#include "unpack/Destination.h"
#include "unpack/DestinationFolder.h"
#include "unpack/FolderSelection.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

namespace {

// A folder path that begins with a backslash (\docs\) gives "./out//docs/a.txt";
// the doubled slash would read like a path outside the target once "./" is cut.
std::string ShownPath(std::string_view destination, std::size_t from)
{
    std::string shown;
    for (const char c : destination) {
        if (c != '/' || shown.empty() || shown.back() != '/')
            shown.push_back(c);
    }
    return shown.substr(std::min(from, shown.size()));
}

} // namespace

ExtractionCounts ExtractArchive(const std::string& archivePath, const Catalog& catalog,
                                const ExtractionRequest& request, const CodePage& codePage,
                                Console& console)
{
    ExtractionCounts counts;

    std::string folder;
    std::size_t prefixLength = 0;
    if (request.folder) {
        folder = *request.folder;
        if (!EndsWithChar(folder, '\\', codePage))
            folder.push_back('\\');
        prefixLength = PrefixLength(folder, codePage);
        counts.folderFound = std::any_of(catalog.m_folderList.begin(), catalog.m_folderList.end(),
                                         [&](const std::string& path) { return IsInFolder(path, folder); });
    }

    DestinationFolder folderOfFile;
    for (const FileRecord& record : catalog.m_fileList) {
        const std::string* folderPath = catalog.FolderPathOf(record);
        std::string_view name = record.strName;
        if (request.folder) {
            if (!folderPath || !IsInFolder(*folderPath, folder))
                continue;
        } else if (!folderPath) {
            name.remove_prefix(1); // \readme.txt lands at the top as readme.txt
        }
        const std::string_view folderText = folderPath ? std::string_view(*folderPath) : std::string_view{};
        const std::string storedPath = codePage.ToUtf8(std::string(folderText) + record.strName);

        const std::optional<std::string> destination =
            DestinationFor(request.targetDir, folderText, prefixLength, name, codePage);
        if (!destination) {
            ++counts.skipped;
            console.Complain("skipped \"" + storedPath + "\": its path leads outside the target directory");
            continue;
        }
        const StoredRange range{catalog.m_nDataStart, record.nPosition, record.nSize};
        if (const auto directory = DestinationDirFor(request.targetDir, folderText, prefixLength, codePage)) {
            folderOfFile.Enter(*directory);
            folderOfFile.Copy(archivePath, range, *destination, storedPath);
        } else {
            CopyStoredFile(archivePath, range, *destination, storedPath);
        }
        ++counts.written;

        if (!request.quiet) {
            console.Out().Put(ForTerminal(ShownPath(*destination, request.printFrom)));
            console.Out().Put('\n');
        }
    }
    return counts;
}

} // namespace vantrel
