// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/File.h"

namespace vantrel {

/// Where an archive's bytes go, in the order they stand in the file.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    /// Takes all of `bytes` or throws.
    virtual void Write(std::string_view bytes) = 0;
};

/// Where one stored file's bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Fills up to `size` bytes of `buffer`; returns how many, 0 only at the end.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

/// Collects the bytes in memory.
class StringSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override { m_bytes.append(bytes); }
    const std::string& Bytes() const { return m_bytes; }
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

/// Hands out the bytes of a string that outlives it.
class StringSource final : public ByteSource {
public:
    explicit StringSource(std::string_view bytes) : m_left(bytes) {}
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    std::string_view m_left;
};

/// Writes to a file that it creates or truncates, through a buffer of its own,
/// so that a directory of a million small entries costs few system calls.
/// Close() writes what the buffer still holds; a sink destroyed without it (on
/// the way out of an error) leaves the file short.
/// It opens the path as File::CreateForWriting does, following a link that
/// stands there and truncating what is there: for outputs of our own (the demo,
/// the benchmarks, the tests' private folders), not for a name a user gives.
///
/// Given a File instead, it writes to that file, which stays its owner's
/// (a file that is named only once it is whole, standard output): Flush()
/// then writes what the buffer holds, and Close() is not for it.
class FileSink final : public ByteSink {
public:
    explicit FileSink(const std::string& path);
    explicit FileSink(File& file);
    void Write(std::string_view bytes) override;
    /// Writes what the buffer holds.
    void Flush();
    /// Writes the rest and closes, reporting a late write error as a FileError.
    void Close();

private:
    std::optional<File> m_owned;
    File* m_file;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};

} // namespace vantrel
