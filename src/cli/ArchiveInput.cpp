#include "cli/ArchiveInput.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"

namespace vantrel {

namespace {

constexpr char kStandardInput[] = "standard input";
constexpr std::size_t kSpoolBufferSize = std::size_t{1} << 20;

std::string TemporaryDirectory()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir == '/' ? std::string(dir) : std::string("/tmp");
}

/// The path that opens the file behind descriptor `fd` again, whatever name it
/// has or has not: the unpack opens its archive anew for every stored file.
std::string ReopenPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

/// Copies standard input to its end into `spool`.
void CopyStandardInput(File& spool)
{
    const std::unique_ptr<char[]> buffer(new char[kSpoolBufferSize]);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.get(), kSpoolBufferSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            throw FileError(FileError::CauseFromErrno(error), "read from", kStandardInput, error);
        }
        if (got == 0)
            return;
        spool.Write(buffer.get(), static_cast<std::size_t>(got));
    }
}

} // namespace

ArchiveInput ArchiveInput::Open(const std::string& name)
{
    if (name != "-")
        return ArchiveInput(File::OpenForReading(name), name, std::nullopt);

    // A regular file on standard input is read where it is; a pipe, a terminal
    // or a socket is read to its end once, into a file whose positions hold.
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) {
        const int error = errno;
        throw FileError(FileError::CauseFromErrno(error), "read from", kStandardInput, error);
    }
    if (S_ISREG(st.st_mode)) {
        const std::string input = ReopenPathOf(STDIN_FILENO);
        return ArchiveInput(File::OpenForReading(input, kStandardInput), input, std::nullopt);
    }
    if (S_ISDIR(st.st_mode))
        throw FileError(FileError::Cause::BadPath, "read from", kStandardInput, EISDIR);
    const std::string directory = TemporaryDirectory();
    File spool = File::CreateTemporary(directory, "a temporary file in " + directory);
    CopyStandardInput(spool);
    const std::string reopen = ReopenPathOf(spool.Descriptor());
    File file = File::OpenForReading(reopen, kStandardInput);
    return ArchiveInput(std::move(file), reopen, std::move(spool));
}

} // namespace vantrel
