// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/File.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"

namespace vantrel {

namespace {

[[noreturn]] void Fail(const std::string& operation, const std::string& path, int sysErrno)
{
    throw FileError(FileError::CauseFromErrno(sysErrno), operation, path, sysErrno);
}

} // namespace

FileIdentity IdentityOfStat(const struct stat& st)
{
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                        static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

File File::OpenRegular(const std::string& path, const std::string& shownPath)
{
    // A plain open of a FIFO waits for a writer, possibly for ever, and one of a
    // terminal could make it the program's controlling terminal. So the open does
    // not wait, the descriptor says what it is, and only a regular file is kept.
    File file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), shownPath);
    if (file.m_fd < 0)
        Fail("open", shownPath, errno);
    struct stat st {};
    if (::fstat(file.m_fd, &st) != 0)
        Fail("open", shownPath, errno);
    if (S_ISDIR(st.st_mode))
        Fail("open", shownPath, EISDIR);
    if (!S_ISREG(st.st_mode))
        throw FileError(FileError::Cause::NotRegularFile, "open", shownPath, 0);
    file.m_identityAtOpen = IdentityOfStat(st);
    return file;
}

File File::OpenForReading(const std::string& path) { return OpenForReading(path, path); }

File File::OpenForReading(const std::string& path, const std::string& shownPath)
{
    File file = OpenRegular(path, shownPath);
    // Reads of a regular file never wait anyway; cleared so that the descriptor
    // behaves as any other.
    const int flags = ::fcntl(file.m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        Fail("open", shownPath, errno);
    return file;
}

File File::OpenForCopying(const std::string& path, const std::string& shownPath)
{
    return OpenRegular(path, shownPath);
}

File File::CreateForWriting(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        Fail("create", path, errno);
    return File(fd, path);
}

std::optional<File> File::CreateNewAt(int dirFd, const std::string& name, const std::string& shownPath)
{
    // O_EXCL fails on any name that is taken, a link included, without opening
    // it: a FIFO there cannot block and a link cannot lead the file elsewhere.
    const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return std::nullopt;
        Fail("create", shownPath, errno);
    }
    return File(fd, shownPath);
}

std::optional<File> File::CreateUnnamedAt(int dirFd, const std::string& dir, const std::string& shownPath)
{
    // Kernels and file systems without unnamed files say so in several ways,
    // and a removed directory says EPERM where a named file would say ENOENT:
    // the caller's named file then tells the real cause.
    const int fd = ::openat(dirFd, dir.c_str(), O_TMPFILE | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::nullopt;
    return File(fd, shownPath);
}

File File::CreateTemporary(const std::string& directory, const std::string& shownPath)
{
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return File(fd, shownPath);
    // Not every file system makes unnamed files; a named one that loses its
    // name at once is the same but for the moment in between.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        Fail("create a temporary file in", directory, errno);
    std::string name = directory + "/vantrel-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0)
        Fail("create a temporary file in", directory, errno);
    File file(named, shownPath);
    if (::unlink(name.c_str()) != 0)
        Fail("remove", name, errno);
    return file;
}

File File::Duplicate(int fd, const std::string& shownPath)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        Fail("write to", shownPath, errno);
    return File(copy, shownPath);
}

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_identityAtOpen(other.m_identityAtOpen)
{
}

File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

/// Reads up to `n` bytes into `buffer` by repeated `once(at, left, done)` calls
/// (each one read(2) or pread(2)), until `n` or the end of the file.
template <typename ReadOnce>
std::size_t ReadUpTo(void* buffer, std::size_t n, const std::string& path, ReadOnce once)
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = once(out + done, n - done, done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Fail("read from", path, errno);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

std::size_t File::Read(void* buffer, std::size_t n)
{
    return ReadUpTo(buffer, n, m_path, [this](char* at, std::size_t left, std::size_t) {
        return ::read(m_fd, at, left);
    });
}

std::size_t File::ReadAt(void* buffer, std::size_t n, std::uint64_t offset)
{
    return ReadUpTo(buffer, n, m_path, [this, offset](char* at, std::size_t left, std::size_t done) {
        return ::pread(m_fd, at, left, static_cast<off_t>(offset + done));
    });
}

void File::Write(const void* buffer, std::size_t n)
{
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(m_fd, in + done, n - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Fail("write to", m_path, errno);
        }
        if (put == 0)
            Fail("write to", m_path, ENOSPC);
        done += static_cast<std::size_t>(put);
    }
}

void File::Seek(std::int64_t offset)
{
    if (offset < 0)
        throw FileError(FileError::Cause::BadSeek, "seek in", m_path, 0);
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        Fail("seek in", m_path, errno);
}

std::uint64_t File::Length() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        Fail("read the length of", m_path, errno);
    return static_cast<std::uint64_t>(st.st_size);
}

FileIdentity File::Identity() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        Fail("read the state of", m_path, errno);
    return IdentityOfStat(st);
}

std::optional<FileIdentity> File::IdentityOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityOfStat(st);
}

void File::Close()
{
    if (m_fd < 0)
        return;
    const int fd = std::exchange(m_fd, -1);
    // Linux closes the descriptor even when close reports an error; never retry.
    if (::close(fd) != 0 && errno != EINTR)
        Fail("write to", m_path, errno);
}

} // namespace vantrel
