// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/FileIdentity.h"

namespace vantrel {

/// An open file descriptor that closes itself. Every failure throws a FileError
/// that names the file and the cause.
class File {
public:
    /// Opens an existing regular file read-only, following symbolic links. Anything
    /// else (a directory, a FIFO, a device, a socket) is refused with a FileError
    /// before a byte is read, and the open itself never waits, not even for a FIFO
    /// that has no writer. IdentityAtOpen() then tells which file it was.
    static File OpenForReading(const std::string& path);
    /// The same, named `shownPath` in messages and by Path() (a file reached
    /// through another name, such as /proc/self/fd/N, is named as the user knows it).
    static File OpenForReading(const std::string& path, const std::string& shownPath);
    /// As OpenForReading, for a descriptor that only ReadAt and the kernel's copy
    /// use: the open's O_NONBLOCK stays, which Linux ignores for a regular file's
    /// reads, and the two calls that clear it are saved (an unpack without a
    /// held archive opens it again for every file).
    static File OpenForCopying(const std::string& path, const std::string& shownPath);
    /// Creates the file, or truncates an existing one, write-only (mode 0666 less umask).
    static File CreateForWriting(const std::string& path);
    /// Creates `name` (relative to the directory descriptor `dirFd`, or AT_FDCWD)
    /// as a new file, write-only; named `shownPath` in messages. Whatever already
    /// stands at the name, a dangling symbolic link included, is neither opened
    /// nor followed: then nothing is returned. Every other failure throws.
    static std::optional<File> CreateNewAt(int dirFd, const std::string& name, const std::string& shownPath);
    /// Creates a new file without a name in the directory `dir` (relative to
    /// `dirFd`; "." for `dirFd` itself), write-only, with the mode a new file
    /// gets (0666 less umask), that can be given a name once it is written
    /// (O_TMPFILE without O_EXCL), named `shownPath` in messages. Nothing when
    /// it cannot be made (a file system without such files, and any other
    /// cause, which a named file made in its place then tells).
    static std::optional<File> CreateUnnamedAt(int dirFd, const std::string& dir, const std::string& shownPath);
    /// A new, empty file in `directory` that has no name there, for reading
    /// and writing, private to the user (mode 0600): O_TMPFILE, or where the
    /// file system cannot make one, a file made by mkstemp and unlinked at
    /// once. It is gone when it is closed, however the program ends. Named
    /// `shownPath` in messages.
    static File CreateTemporary(const std::string& directory, const std::string& shownPath);
    /// A descriptor of its own for what `fd` refers to (standard output, say),
    /// sharing its offset; closing it leaves `fd` open.
    static File Duplicate(int fd, const std::string& shownPath);

    File(File&& other) noexcept;
    File& operator=(File&& other) = delete;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    /// Reads up to `n` bytes; fewer only at the end of the file. Returns the bytes delivered.
    std::size_t Read(void* buffer, std::size_t n);
    /// As Read, from `offset` bytes after the start, leaving the file's position alone.
    std::size_t ReadAt(void* buffer, std::size_t n, std::uint64_t offset);
    /// Writes all `n` bytes or throws.
    void Write(const void* buffer, std::size_t n);
    /// Moves to `offset` bytes from the start; a negative offset throws a BadSeek FileError.
    void Seek(std::int64_t offset);
    /// The current length of the file.
    std::uint64_t Length() const;
    /// Device, inode, size and modification time of the open file.
    FileIdentity Identity() const;
    /// The same as OpenForReading found it, without asking again.
    const FileIdentity& IdentityAtOpen() const { return m_identityAtOpen; }
    /// The same of whatever stands at `path` now, links followed; none when nothing
    /// can be found there. Opens nothing, so a FIFO there cannot make it wait.
    static std::optional<FileIdentity> IdentityOf(const std::string& path);
    /// Closes now and reports a failure of the close (a late write error) as a FileError.
    void Close();

    int Descriptor() const { return m_fd; }
    const std::string& Path() const { return m_path; }

private:
    static File OpenRegular(const std::string& path, const std::string& shownPath);
    File(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd = -1;
    std::string m_path;
    FileIdentity m_identityAtOpen;
};

} // namespace vantrel
