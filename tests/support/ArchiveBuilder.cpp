// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArchiveBuilder.h"

#include "archive/ArchiveWriter.h"

namespace vantrel::test {

std::string BuildRawArchive(std::int32_t count, const std::vector<RawEntry>& entries, std::string_view trailing)
{
    return EncodeRawArchive(count, entries, trailing);
}

// Entries keep the order of `files`; nothing here sorts them or drops duplicate names.
std::string BuildArchive(const std::vector<StoredFile>& files, std::string_view trailing)
{
    std::vector<ArchiveFile> table;
    table.reserve(files.size());
    for (const StoredFile& file : files)
        table.push_back({file.storedName, file.content});
    std::string bytes = EncodeArchive(table);
    // Added after encoding, so no directory entry accounts for these bytes; an empty view leaves
    // the archive as encoded.
    bytes += trailing;
    return bytes;
}

} // namespace vantrel::test
