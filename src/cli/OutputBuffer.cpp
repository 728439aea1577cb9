// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OutputBuffer.h"

#include <cerrno>
#include <unistd.h>

#include "base/Error.h"

namespace vantrel {

// Empties the buffer to the descriptor, repeating partial and interrupted writes, and reports
// failure as a FileError that only the destructor swallows.
OutputBuffer::OutputBuffer(int fd, std::string name, std::size_t capacity)
    : m_fd(fd), m_name(std::move(name)), m_buffer(capacity)
{
}

OutputBuffer::~OutputBuffer()
{
    try {
        Flush();
    } catch (const Error&) {
        // Nothing is left to tell: the program is on its way out.
    }
}

void OutputBuffer::Flush()
{
    const std::size_t used = m_used;
    // Reset before writing, so that after a failure the destructor's Flush does not send the same
    // bytes again.
    m_used = 0;
    WriteAll(m_buffer.data(), used);
}

void OutputBuffer::WriteAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, since building the exception may change errno.
            const int error = errno;
            throw FileError(FileError::CauseFromErrno(error), "write to", m_name, error);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace vantrel
