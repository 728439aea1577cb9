// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/OpenedCopy.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"
#include "base/File.h"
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

constexpr std::size_t kChunk = 64 * 1024;

/// Reads exactly `n` bytes at `offset`, or fewer where the file ends.
std::size_t ReadFully(File& file, char* buffer, std::size_t n, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < n) {
        const std::size_t got = file.ReadAt(buffer + done, n - done, offset + done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

/// True when `copy` holds exactly the `size` bytes at `start` of `archive`.
bool SameBytes(File& copy, File& archive, std::uint64_t start, std::uint64_t size)
{
    std::array<char, kChunk> ours{};
    std::array<char, kChunk> stored{};
    for (std::uint64_t at = 0; at < size;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - at));
        if (ReadFully(copy, ours.data(), n, at) != n || ReadFully(archive, stored.data(), n, start + at) != n ||
            std::memcmp(ours.data(), stored.data(), n) != 0)
            return false;
        at += n;
    }
    // Nothing after the stored bytes either (the copy grew while it was read).
    char more = 0;
    return ReadFully(copy, &more, 1, size) == 0;
}

/// The folder part of `path` ("." for a bare name) and the name after it.
std::pair<std::string, std::string> SplitPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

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
    // After the change of mode, which moves only the change time: the identity
    // holds the modification time that an edit moves.
    const std::optional<FileIdentity> identity = File::IdentityOf(copy.path);
    if (!identity)
        throw FileError(FileError::CauseFromErrno(errno), "read the state of", copy.path, errno);
    copy.identity = *identity;
    return copy;
}

bool IsOpenedCopyChanged(const OpenedCopy& copy, const LoadedArchive& archive, const StoredRange& range)
{
    struct stat st {};
    if (copy.path.empty() || ::lstat(copy.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::optional<FileIdentity> now = File::IdentityOf(copy.path);
    if (!now || *now == copy.identity)
        return false;
    if (range.size < 0 || now->size != static_cast<std::uint64_t>(range.size))
        return true;
    try {
        File file = File::OpenForReading(copy.path);
        File stored = File::OpenForReading(archive.path, archive.Shown());
        if (stored.IdentityAtOpen() != archive.identity)
            return true;
        const auto start = static_cast<std::int32_t>(static_cast<std::uint32_t>(range.dataStart) +
                                                     static_cast<std::uint32_t>(range.position));
        return start < 0 || !SameBytes(file, stored, static_cast<std::uint64_t>(start), now->size);
    } catch (const FileError&) {
        return true;
    }
}

void SaveFileAs(const std::string& source, const std::string& destination)
{
    File in = File::OpenForReading(source);
    const auto [folder, name] = SplitPath(destination);
    if (name.empty() || name == "." || name == "..")
        throw FileError(FileError::Cause::BadPath, "create", destination, EISDIR);
    const OwnedFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd)
        throw FileError(FileError::CauseFromErrno(errno), "open the folder of", destination, errno);

    // A hidden name of our own beside the destination, never one that stands.
    std::random_device random;
    std::string hidden;
    std::optional<File> out = [&]() -> std::optional<File> {
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
            hidden = ".vantrel-saving-" + std::string(suffix);
            if (std::optional<File> made = File::CreateNewAt(dirFd.Get(), hidden, destination))
                return made;
        }
        return std::nullopt;
    }();
    if (!out)
        throw FileError(FileError::Cause::Generic, "create", destination, EEXIST);
    try {
        std::array<char, kChunk> buffer{};
        for (std::size_t n; (n = in.Read(buffer.data(), buffer.size())) != 0;)
            out->Write(buffer.data(), n);
        out->Close();
        if (::renameat(dirFd.Get(), hidden.c_str(), dirFd.Get(), name.c_str()) != 0)
            throw FileError(FileError::CauseFromErrno(errno), "create", destination, errno);
    } catch (...) {
        ::unlinkat(dirFd.Get(), hidden.c_str(), 0);
        throw;
    }
}

} // namespace vantrel
