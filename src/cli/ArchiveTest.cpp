// SPDX-License-Identifier: GPL-3.0-or-later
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
        if (!choice.Landing(catalog.NameOf(record), folder))
            continue;
        ++result.tested;
        const std::optional<std::string> damage =
            RangeDamage({catalog.m_nDataStart, record.nPosition, record.nSize}, fileLength);
        if (!damage)
            continue;
        const std::string stored = (folder ? *folder : std::string()) + std::string(catalog.NameOf(record));
        result.damage =
            FormatError(shownName, "the stored file \"" + codePage.ToUtf8(stored) + "\" " + *damage).what();
        break;
    }
    return result;
}

} // namespace vantrel
