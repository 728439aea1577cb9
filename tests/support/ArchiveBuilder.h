// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tests' names for the archive writer of src/archive: the archives they
// build are written by the same code as the demo's and the benchmarks'.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/RawArchive.h"

namespace vantrel::test {

/// One stored file: its stored name (bytes, with '\' between folders) and its content.
struct StoredFile {
    std::string storedName;
    std::string content;
};

/// A well-formed archive holding `files` in this order, followed by `trailing`.
/// A table that the format cannot hold throws (FormatLimitError).
std::string BuildArchive(const std::vector<StoredFile>& files, std::string_view trailing = {});

/// A directory entry exactly as it will stand in the file, for damaged archives:
/// `nameField` is written as given (no NUL is added), whatever `nameLength` says.
using RawEntry = vantrel::RawEntry;

/// The entry of a well-formed directory for a name and a size: length, name and its NUL.
using vantrel::RawEntryFor;

/// An archive from raw fields: the count, the entries as given, then `trailing`
/// (the data area, or anything else).
std::string BuildRawArchive(std::int32_t count, const std::vector<RawEntry>& entries,
                            std::string_view trailing = {});

/// Little-endian bytes of a 32-bit value.
using vantrel::Le32;

} // namespace vantrel::test
