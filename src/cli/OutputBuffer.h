// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// A large write buffer over a file descriptor, for listings of a million rows:
/// text goes out in big blocks and numbers are formatted without locale or
/// format-string parsing.
class OutputBuffer {
public:
    explicit OutputBuffer(int fd, std::string name, std::size_t capacity = std::size_t{1} << 20);
    /// Flushes what is left; a failure here can no longer be reported.
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Put(std::string_view text)
    {
        if (text.size() > m_buffer.size() - m_used) {
            Flush();
            if (text.size() > m_buffer.size()) {
                WriteAll(text.data(), text.size());
                return;
            }
        }
        text.copy(m_buffer.data() + m_used, text.size());
        m_used += text.size();
    }

    void Put(char c)
    {
        if (m_used == m_buffer.size())
            Flush();
        m_buffer[m_used++] = c;
    }

    /// A decimal number, right-aligned in `width` characters (wider numbers are not cut).
    template <std::integral T>
    void PutNumber(T value, std::size_t width = 0)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const auto length = static_cast<std::size_t>(end - digits);
        for (std::size_t i = length; i < width; ++i)
            Put(' ');
        Put(std::string_view(digits, length));
    }

    /// Room for `n` bytes at the end of the buffer, flushing first when needed;
    /// null when `n` exceeds the capacity. Write up to `n` bytes there and then
    /// Advance by the bytes written: a listing's row is formatted in place.
    char* Room(std::size_t n)
    {
        if (n > m_buffer.size() - m_used) {
            Flush();
            if (n > m_buffer.size())
                return nullptr;
        }
        return m_buffer.data() + m_used;
    }
    void Advance(std::size_t n) { m_used += n; }

    /// `text` followed by blanks up to `width` characters (counted in bytes).
    void PutPadded(std::string_view text, std::size_t width)
    {
        Put(text);
        for (std::size_t i = text.size(); i < width; ++i)
            Put(' ');
    }

    /// Writes out everything buffered; throws a FileError naming the output on failure.
    void Flush();

private:
    void WriteAll(const char* data, std::size_t size);

    int m_fd;
    std::string m_name;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};

} // namespace vantrel
