// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/ByteStreams.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vantrel {

namespace {

constexpr std::size_t kFileBuffer = std::size_t{1} << 20;

} // namespace

std::size_t StringSource::Read(char* buffer, std::size_t size)
{
    const std::size_t take = std::min(size, m_left.size());
    std::memcpy(buffer, m_left.data(), take);
    m_left.remove_prefix(take);
    return take;
}

FileSink::FileSink(const std::string& path)
    : m_owned(File::CreateForWriting(path)), m_file(&*m_owned), m_buffer(kFileBuffer)
{
}

FileSink::FileSink(File& file) : m_file(&file), m_buffer(kFileBuffer) {}

void FileSink::Write(std::string_view bytes)
{
    // An empty piece (a folder entry's data) may come without a buffer at all.
    if (bytes.empty())
        return;
    if (bytes.size() > m_buffer.size() - m_used) {
        Flush();
        // A piece as large as the buffer gains nothing from a copy into it.
        if (bytes.size() >= m_buffer.size()) {
            m_file->Write(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_used, bytes.data(), bytes.size());
    m_used += bytes.size();
}

void FileSink::Flush()
{
    if (m_used > 0)
        m_file->Write(m_buffer.data(), m_used);
    m_used = 0;
}

void FileSink::Close()
{
    Flush();
    if (!m_owned)
        throw std::logic_error("FileSink::Close on a file that is its owner's");
    m_owned->Close();
}

} // namespace vantrel
