#include "cli/ArchiveTest.h"

#include "base/Error.h"
#include "unpack/StoredRangeCheck.h"

namespace vantrel {

StoredFilesTest TestStoredFiles(const std::string& shownName, const Catalog& catalog, RecordChoice& choice,
                                std::uint64_t fileLength, const CodePage& codePage)
{
    StoredFilesTest result;
    for (const FileRecord& record : catalog.m_fileList) {
        const std::string* folder = catalog.FolderPathOf(record);
        if (!choice.Landing(record, folder))
            continue;
        ++result.tested;
        const std::optional<std::string> damage =
            RangeDamage({catalog.m_nDataStart, record.nPosition, record.nSize}, fileLength);
        if (!damage)
            continue;
        const std::string stored = (folder ? *folder : std::string()) + record.strName;
        result.damage =
            FormatError(shownName, "the stored file \"" + codePage.ToUtf8(stored) + "\" " + *damage).what();
        break;
    }
    return result;
}

} // namespace vantrel
