#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/File.h"

namespace vantrel {

/// A buffered, read-only stream over a file, the loader's view of an archive.
class LoadStream {
public:
    static constexpr std::size_t kDefaultBufferSize = 4096;

    explicit LoadStream(File& file, std::size_t bufferSize = kDefaultBufferSize);

    /// Reads up to `n` bytes into `buffer` and returns the bytes delivered: fewer than
    /// `n` only at the end of the file, which raises no error. Read errors throw.
    std::size_t Read(void* buffer, std::size_t n);

    /// Bytes delivered so far, counted from the file's first byte.
    std::uint64_t Offset() const { return m_offset; }
    const std::string& Path() const { return m_file.Path(); }
    /// The file under the stream, for what the stream itself does not tell (its length).
    const File& GetFile() const { return m_file; }

private:
    File& m_file;
    std::vector<unsigned char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::uint64_t m_offset = 0;
};

} // namespace vantrel
