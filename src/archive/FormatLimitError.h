// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace vantrel {

/// The largest value of every field the format has: counts, sizes, name
/// lengths and the positions they add up to are 32-bit signed.
inline constexpr std::int64_t kFormatFieldMax = std::numeric_limits<std::int32_t>::max();

/// What an archive's fields cannot hold.
enum class FormatLimit {
    EntryCount,     ///< more entries than the count field holds
    DirectorySize,  ///< a directory reaching past the positions the data start can hold
    FileSize,       ///< a file larger than the size field holds
    NameLength,     ///< a name longer than the name length field holds
    NameTerminator, ///< a name holding a NUL byte, where a reader ends the name
    DataPosition,   ///< a file that would begin past the positions the format can hold
};

/// Entries that the format cannot hold as they are; the message says which
/// limit, with the numbers.
class FormatLimitError : public std::length_error {
public:
    FormatLimitError(FormatLimit limit, const std::string& what) : std::length_error(what), m_limit(limit) {}
    FormatLimit Limit() const { return m_limit; }

private:
    FormatLimit m_limit;
};

/// A stored file's source gave more or fewer bytes than its entry declared
/// (a file that grew or shrank while it was being packed).
class EntryDataError : public std::runtime_error {
public:
    EntryDataError(std::int32_t entry, std::int64_t declared, bool more);
};

} // namespace vantrel
