// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/StoredRangeCheck.h"

#include "base/DigitGroups.h"

namespace vantrel {

namespace {

/// The offset the copy seeks to: the sum wraps as a 32-bit signed sum would.
std::int32_t OffsetOf(const StoredRange& range)
{
    // Signed overflow is undefined in C++, so the addition is done unsigned: 2,147,483,647 + 1
    // comes out as -2,147,483,648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(range.dataStart) +
                                     static_cast<std::uint32_t>(range.position));
}

} // namespace

std::optional<std::string> RangeDamage(const StoredRange& range, std::uint64_t fileLength)
{
    // Tested before the cast to unsigned below, which would turn -5 into an enormous length.
    if (range.size < 0)
        return "has a negative size (" + std::to_string(range.size) + ")";
    const std::int32_t offset = OffsetOf(range);
    if (offset < 0)
        return "begins before the start of the file (at offset " + WithDigitGroups(offset) + ")";
    // Neither operand is negative here, and both are widened before adding, so an end past
    // 2,147,483,647 stays exact where the offset would wrap.
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(range.size);
    // Ending exactly at the file's length is allowed: offset 100 and size 50 fit in 150 bytes, but
    // end 1 byte past 149.
    if (end > fileLength) {
        const std::uint64_t past = end - fileLength;
        return "ends " + WithDigitGroups(static_cast<std::int64_t>(past)) + (past == 1 ? " byte" : " bytes") +
               " past the end of the file";
    }
    return std::nullopt;
}

void StoredDataCheck::Add(const StoredRange& range)
{
    if (RangeDamage(range, m_fileLength))
        ++m_outside;
    // Such a range has no usable end, so it counts in m_outside alone and leaves m_furthestEnd as
    // it was.
    if (range.size < 0 || OffsetOf(range) < 0)
        return;
    const std::uint64_t end = static_cast<std::uint64_t>(OffsetOf(range)) + static_cast<std::uint64_t>(range.size);
    if (end > m_furthestEnd)
        m_furthestEnd = end;
}

std::uint64_t StoredDataCheck::BytesMissing() const
{
    return m_furthestEnd > m_fileLength ? m_furthestEnd - m_fileLength : 0;
}

std::optional<std::string> StoredDataCheck::Shortfall() const
{
    if (const std::uint64_t missing = BytesMissing())
        return "the file ends " + WithDigitGroups(static_cast<std::int64_t>(missing)) +
               (missing == 1 ? " byte" : " bytes") + " before its last stored file ends";
    // Reached only when no bytes are missing, so what is counted here has a negative size or
    // offset.
    if (m_outside > 0)
        return std::to_string(m_outside) + (m_outside == 1 ? " stored file does" : " stored files do") +
               " not lie within the file";
    return std::nullopt;
}

} // namespace vantrel
