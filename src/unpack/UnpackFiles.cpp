// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/UnpackFiles.h"

#include <cstdint>

#include "unpack/UnpackRun.h"

namespace vantrel {

UnpackCounts UnpackFiles(const LoadedArchive& archive, const std::vector<NamedFile>& files,
                         const std::string& targetDir, const CodePage& codePage, UnpackObserver& observer,
                         Overwrite overwrite)
{
    observer.Begin(files.size());
    std::uint64_t bytes = 0;
    for (const NamedFile& file : files)
        bytes += file.range.size > 0 ? static_cast<std::uint64_t>(file.range.size) : 0;
    observer.TotalBytes(bytes);
    UnpackRun run(archive, targetDir, codePage, observer, overwrite);
    // Given to the run ahead of their turn, so that their files can be copied
    // while those before them are named.
    auto ahead = files.begin();
    for (;;) {
        for (; run.WantsAhead() && ahead != files.end(); ++ahead)
            run.Ahead({"", ahead->name}, ahead->range);
        if (!run.HasNext() || !observer.Continue())
            break;
        run.UnpackNext();
        observer.EntryDone();
        if (run.Ended())
            break;
    }
    UnpackCounts counts = run.Counts();
    counts.entries = files.size();
    observer.End(counts);
    return counts;
}

} // namespace vantrel
