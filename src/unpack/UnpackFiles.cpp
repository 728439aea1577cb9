#include "unpack/UnpackFiles.h"

#include "unpack/UnpackRun.h"

namespace vantrel {

UnpackCounts UnpackFiles(const LoadedArchive& archive, const std::vector<NamedFile>& files,
                         const std::string& targetDir, const CodePage& codePage, UnpackObserver& observer)
{
    observer.Begin(files.size());
    UnpackRun run(archive, targetDir, codePage, observer);
    for (const NamedFile& file : files) {
        if (!observer.Continue())
            break;
        run.UnpackEntry({"", file.name}, file.range);
        observer.EntryDone();
    }
    UnpackCounts counts = run.Counts();
    counts.entries = files.size();
    observer.End(counts);
    return counts;
}

} // namespace vantrel
