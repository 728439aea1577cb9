// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ArchiveInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"
#include "unpack/StoredRangeCheck.h"

namespace vantrel {

namespace {

constexpr char kStandardInput[] = "standard input";
constexpr std::size_t kSpoolBufferSize = std::size_t{1} << 20;
// The smallest directory entry: size, name length and the name's terminator.
constexpr std::uint64_t kMinEntryBytes = 9;

std::string TemporaryDirectory()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir == '/' ? std::string(dir) : std::string("/tmp");
}

/// The path that opens the file behind descriptor `fd` again, whatever name it
/// has or has not: the unpack opens its archive anew for every stored file.
std::string ReopenPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

[[noreturn]] void FailToRead(int error)
{
    throw FileError(FileError::CauseFromErrno(error), "read from", kStandardInput, error);
}

/// Standard input copied into the spool as it is read: every byte read is
/// written there at once, and none is read that the caller did not allow.
class InputCopy {
public:
    explicit InputCopy(File& spool) : m_spool(spool), m_buffer(new unsigned char[kSpoolBufferSize]) {}

    /// Moves the next `n` bytes (at most 8) to `out`. At most `ahead` bytes
    /// (at least `n`) from here on may be read now: they are known to be
    /// wanted. False when the stream ends first.
    bool Take(unsigned char* out, std::size_t n, std::uint64_t ahead)
    {
        if (!Have(n, ahead))
            return false;
        std::copy(m_buffer.get() + m_begin, m_buffer.get() + m_begin + n, out);
        m_begin += n;
        return true;
    }

    /// Passes over the next `n` bytes, reading at most `ahead` (at least `n`).
    bool Pass(std::uint64_t n, std::uint64_t ahead)
    {
        while (n > 0) {
            if (m_begin == m_end && !Fill(1, ahead))
                return false;
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_end - m_begin));
            m_begin += step;
            n -= step;
            ahead -= step;
        }
        return true;
    }

    /// Reads until `length` bytes were read in all, or the stream ends.
    void ReadTo(std::uint64_t length)
    {
        while (m_read < length) {
            m_begin = m_end = 0;
            if (Read(static_cast<std::size_t>(std::min<std::uint64_t>(kSpoolBufferSize, length - m_read))) == 0)
                return;
        }
    }

    std::uint64_t BytesRead() const { return m_read; }

private:
    bool Have(std::size_t n, std::uint64_t ahead)
    {
        if (m_end - m_begin >= n)
            return true;
        return Fill(n, ahead);
    }

    /// Makes `n` bytes stand in the buffer from m_begin, reading no more than
    /// `ahead` bytes past m_begin in all.
    bool Fill(std::size_t n, std::uint64_t ahead)
    {
        std::copy(m_buffer.get() + m_begin, m_buffer.get() + m_end, m_buffer.get());
        m_end -= m_begin;
        m_begin = 0;
        while (m_end < n) {
            const std::uint64_t allowed = std::min<std::uint64_t>(ahead, kSpoolBufferSize) - m_end;
            if (Read(static_cast<std::size_t>(allowed)) == 0)
                return false;
        }
        return true;
    }

    /// One read of at most `most` bytes into the buffer's end, copied on to the spool.
    std::size_t Read(std::size_t most)
    {
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, m_buffer.get() + m_end, most);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                FailToRead(errno);
            const auto bytes = static_cast<std::size_t>(got);
            m_spool.Write(m_buffer.get() + m_end, bytes);
            m_end += bytes;
            m_read += bytes;
            return bytes;
        }
    }

    File& m_spool;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::uint64_t m_read = 0;
};

std::int32_t Int32Of(const unsigned char* bytes)
{
    return static_cast<std::int32_t>(std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
                                     (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24));
}

/// Copies the directory at the start of standard input into the spool: the
/// count, and for each entry its size, its name length and that many bytes and
/// one more, as the directory reader takes them, and nothing after the last.
/// A read never reaches further than the smallest directory the bytes so far
/// allow (every entry still to come takes at least kMinEntryBytes), so the
/// bytes after the directory stay in the stream, while a big directory is still
/// read in big pieces. Where the stream ends first, or a name length is
/// negative, the copy stops: the reader then says what is wrong, as for a file
/// that ends there. Returns the bytes copied.
std::uint64_t CopyDirectory(InputCopy& in)
{
    unsigned char field[8];
    if (!in.Take(field, 4, 4))
        return in.BytesRead();
    const std::int32_t count = Int32Of(field);
    for (std::int32_t k = 0; k < count; ++k) {
        const std::uint64_t entriesAfter = static_cast<std::uint64_t>(count - k - 1) * kMinEntryBytes;
        if (!in.Take(field, 8, 8 + 1 + entriesAfter))
            break;
        const std::int32_t nameLength = Int32Of(field + 4);
        if (nameLength < 0)
            break;
        const std::uint64_t nameField = static_cast<std::uint64_t>(nameLength) + 1;
        if (!in.Pass(nameField, nameField + entriesAfter))
            break;
    }
    return in.BytesRead();
}

} // namespace

ArchiveInput ArchiveInput::Open(const std::string& name)
{
    if (name != "-")
        return ArchiveInput(File::OpenForReading(name), name, std::nullopt, 0);

    // A regular file on standard input is read where it is; a pipe, a terminal
    // or a socket is read once, as far as it is needed, into a file whose
    // positions hold.
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0)
        FailToRead(errno);
    if (S_ISREG(st.st_mode)) {
        const std::string input = ReopenPathOf(STDIN_FILENO);
        return ArchiveInput(File::OpenForReading(input, kStandardInput), input, std::nullopt, 0);
    }
    if (S_ISDIR(st.st_mode))
        throw FileError(FileError::Cause::BadPath, "read from", kStandardInput, EISDIR);
    const std::string directory = TemporaryDirectory();
    File spool = File::CreateTemporary(directory, "a temporary file in " + directory);
    InputCopy in(spool);
    const std::uint64_t spooled = CopyDirectory(in);
    const std::string reopen = ReopenPathOf(spool.Descriptor());
    File file = File::OpenForReading(reopen, kStandardInput);
    return ArchiveInput(std::move(file), reopen, std::move(spool), spooled);
}

void ArchiveInput::ReadStoredFiles(Catalog& catalog)
{
    if (!StoredFilesToRead())
        return;
    // Where the copy would look for the stored files, in its own 32-bit
    // arithmetic: a position that wraps below the start needs no bytes at all.
    StoredDataCheck check(0);
    for (const FileRecord& record : catalog.m_fileList)
        check.Add({catalog.m_nDataStart, record.nPosition, record.nSize});
    ReadStoredFiles(check.FurthestEnd());
    // Only this program writes the copy, and only after the directory it has
    // read: the catalog's positions hold for the copy as it now is.
    catalog.m_archiveIdentity = m_file.Identity();
}

void ArchiveInput::ReadStoredFiles(std::uint64_t furthestEnd)
{
    if (!StoredFilesToRead())
        return;
    m_storedFilesRead = true;
    if (furthestEnd > m_spooled) {
        InputCopy in(*m_spool);
        in.ReadTo(furthestEnd - m_spooled);
        m_spooled += in.BytesRead();
    }
}

std::uint64_t ArchiveInput::LengthToCheck() const
{
    if (m_spool && !m_storedFilesRead)
        return std::numeric_limits<std::uint64_t>::max();
    return m_file.Length();
}

} // namespace vantrel
