#include "unpack/OpenedCopy.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "base/Error.h"
#include "base/OwnedFd.h"
#include "unpack/UnpackRun.h"

namespace vantrel {

namespace {

// What the one entry's run did.
class OneEntry : public UnpackObserver {
public:
    void Written(const std::string& destination) override { m_copy.path = destination; }
    void Skipped(const SkippedEntry& skipped) override { m_copy.skipped = skipped; }
    OpenedCopy& Copy() { return m_copy; }

private:
    OpenedCopy m_copy;
};

} // namespace

OpenedCopy CopyForOpening(const LoadedArchive& archive, const std::string& folder, std::string_view name,
                          const StoredRange& range, const CodePage& codePage)
{
    OneEntry observer;
    UnpackRun run(archive, folder, codePage, observer);
    run.UnpackEntry({"", name}, range);
    OpenedCopy& copy = observer.Copy();
    if (copy.path.empty())
        return copy;
    // The file was just made in a folder that only we can enter; through its own
    // descriptor all the same, so no link at its name is ever followed.
    const OwnedFd fd(::open(copy.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd || ::fchmod(fd.Get(), S_IRUSR) != 0)
        throw FileError(FileError::CauseFromErrno(errno), "make read-only", copy.path, errno);
    return copy;
}

} // namespace vantrel
