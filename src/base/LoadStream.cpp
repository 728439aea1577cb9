// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/LoadStream.h"

#include <algorithm>
#include <cstring>

namespace vantrel {

// Serves the reads that the inline Read cannot meet from the buffer alone: what is left there goes
// out first, then the rest comes through a refill or straight from the file.
LoadStream::LoadStream(File& file, std::size_t bufferSize)
    : m_file(file), m_buffer(std::max<std::size_t>(bufferSize, 1))
{
}

std::size_t LoadStream::ReadPastBuffer(void* buffer, std::size_t n)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        if (m_begin == m_end) {
            // Large requests bypass the buffer; small ones refill it.
            if (n - done >= m_buffer.size()) {
                const std::size_t got = m_file.Read(out + done, n - done);
                done += got;
                // File::Read comes back short only at the end of the file, so one call settles the
                // rest.
                break;
            }
            m_begin = 0;
            m_end = m_file.Read(m_buffer.data(), m_buffer.size());
            if (m_end == 0)
                break;
        }
        // With 10 bytes left, a request for 100 takes those 10, refills, then takes 90.
        const std::size_t take = std::min(n - done, m_end - m_begin);
        std::memcpy(out + done, m_buffer.data() + m_begin, take);
        m_begin += take;
        done += take;
    }
    return done;
}

} // namespace vantrel
