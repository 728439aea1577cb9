// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    std::size_t Read(void* buffer, std::size_t n)
    {
        // The directory is read in pieces of 4 bytes and short names: those come
        // straight from the buffer, without a call.
        if (n <= m_end - m_begin) {
            std::memcpy(buffer, m_buffer.data() + m_begin, n);
            m_begin += n;
            return n;
        }
        return ReadPastBuffer(buffer, n);
    }

    const std::string& Path() const { return m_file.Path(); }
    /// The file under the stream, for what the stream itself does not tell (its length).
    const File& GetFile() const { return m_file; }

private:
    std::size_t ReadPastBuffer(void* buffer, std::size_t n);

    File& m_file;
    std::vector<unsigned char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

} // namespace vantrel
