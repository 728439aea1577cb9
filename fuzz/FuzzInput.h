// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace vantrel::fuzz {

/// The fuzzer's bytes as a file that the core can open by path, kept in memory
/// so that millions of inputs never touch the disk.
class InMemoryFile {
public:
    InMemoryFile(const std::uint8_t* data, std::size_t size)
        : m_fd(memfd_create("fuzz-input", MFD_CLOEXEC))
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t put = write(m_fd, data + done, size - done);
            if (put <= 0)
                break;
            done += static_cast<std::size_t>(put);
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~InMemoryFile() { close(m_fd); }
    InMemoryFile(const InMemoryFile&) = delete;
    InMemoryFile& operator=(const InMemoryFile&) = delete;

    const std::string& Path() const { return m_path; }

private:
    int m_fd;
    std::string m_path;
};

} // namespace vantrel::fuzz
