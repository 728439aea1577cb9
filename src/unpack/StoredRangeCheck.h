// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "unpack/StoredFileCopy.h"

namespace vantrel {

/// What is wrong with where a stored file lies in an archive of `fileLength`
/// bytes, as the copy would meet it (its offset formed in the same 32-bit
/// wrapping arithmetic), in words that follow "the stored file "X" ": "has a
/// negative size (-5)", "begins before the start of the file (at offset
/// -2,147,483,600)", "ends 54,826 bytes past the end of the file". Nothing when
/// the file lies wholly within the archive.
std::optional<std::string> RangeDamage(const StoredRange& range, std::uint64_t fileLength);

/// Every stored range of an archive at once, for the warning of a listing:
/// how far the furthest stored file reaches past the end of the file, and
/// how many do not lie within it at all.
class StoredDataCheck {
public:
    explicit StoredDataCheck(std::uint64_t fileLength) : m_fileLength(fileLength) {}

    void Add(const StoredRange& range);

    /// How many bytes the file lacks for its furthest stored file; 0 when none lacks any.
    std::uint64_t BytesMissing() const;
    /// The stored files that do not lie wholly within the file.
    std::size_t Outside() const { return m_outside; }
    /// Where the furthest stored file ends, as the copy would seek to it: the
    /// bytes of the file that its stored files need.
    std::uint64_t FurthestEnd() const { return m_furthestEnd; }
    /// What is wrong, in words that follow the archive's name: "the file ends
    /// 7 bytes before its last stored file ends", or else "2 stored files do
    /// not lie within the file". Nothing when every stored file lies within it.
    std::optional<std::string> Shortfall() const;

private:
    std::uint64_t m_fileLength;
    std::uint64_t m_furthestEnd = 0;
    std::size_t m_outside = 0;
};

} // namespace vantrel
