// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/UnpackFolder.h"

#include <cstdint>
#include <string_view>

#include "unpack/FolderSelection.h"
#include "unpack/UnpackRun.h"

namespace vantrel {

// Goes through the catalog twice, first for the totals, then for the work. The choice is asked
// about a taken record both times and has to answer alike, or the announced number would not match
// what is unpacked.
UnpackCounts UnpackRecords(const LoadedArchive& archive, const Catalog& catalog, RecordChoice& choice,
                           const std::string& targetDir, const CodePage& codePage, UnpackObserver& observer,
                           Overwrite overwrite)
{
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
    for (const FileRecord& record : catalog.m_fileList)
        if (choice.Landing(catalog.NameOf(record), catalog.FolderPathOf(record))) {
            ++entries;
            // A negative size cast to unsigned would swell the total, so it adds nothing.
            bytes += record.nSize > 0 ? static_cast<std::uint64_t>(record.nSize) : 0;
        }
    observer.Begin(entries);
    observer.TotalBytes(bytes);

    UnpackRun run(archive, targetDir, codePage, observer, overwrite);
    run.Reserve(entries);
    // The records the choice takes are given to the run ahead of their turn,
    // so that their files can be copied while those before them are named.
    auto ahead = catalog.m_fileList.begin();
    const auto end = catalog.m_fileList.end();
    for (;;) {
        // `ahead` keeps its place between turns of the outer loop, so each turn only tops up the
        // queue with the next records taken.
        for (; run.WantsAhead() && ahead != end; ++ahead) {
            const FileRecord& record = *ahead;
            const std::string* folderPath = catalog.FolderPathOf(record);
            const std::optional<std::size_t> landing = choice.Landing(catalog.NameOf(record), folderPath);
            if (!landing)
                continue;
            // \readme.txt lands at the top as readme.txt.
            const StoredEntry entry{folderPath ? std::string_view(*folderPath) : std::string_view{},
                                    catalog.NameOf(record), folderPath ? 0u : 1u, *landing, catalog.NumberOf(record)};
            run.Ahead(entry, {catalog.m_nDataStart, record.nPosition, record.nSize});
        }
        // The queue was topped up just before, so an empty one means that the catalog is used up.
        // HasNext comes first, so the observer is not asked about an entry that does not exist.
        if (!run.HasNext() || !observer.Continue())
            break;
        run.UnpackNext();
        observer.EntryDone();
        // Looked at after EntryDone, so the entry whose answer ended the run is still reported as
        // done.
        if (run.Ended())
            break;
    }
    UnpackCounts counts = run.Counts();
    // Set from the first pass, so a run cancelled after 3 of 10 entries still reports 10. An
    // exception from the run passes over this and End.
    counts.entries = entries;
    observer.End(counts);
    return counts;
}

UnpackCounts UnpackFolder(const std::string& archivePath, const Catalog& catalog,
                          const std::optional<std::string>& folder, const std::string& targetDir,
                          const CodePage& codePage, UnpackObserver& observer, Overwrite overwrite)
{
    FolderRecords choice(folder, codePage);
    return UnpackRecords({archivePath, catalog.m_archiveIdentity}, catalog, choice, targetDir, codePage, observer,
                         overwrite);
}

} // namespace vantrel
