// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The archive's layout as raw fields, written as given and checked for
// nothing: counts that do not match the entries, negative sizes, name lengths
// that contradict their name fields, fields without their NUL. The tests and
// the fuzzers' seeds build damaged archives from it; ArchiveWriter builds the
// well-formed ones on top of it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ByteStreams.h"

namespace vantrel {

/// A directory entry exactly as it will stand in the file: `nameField` is
/// written as given (no NUL is added), whatever `nameLength` says.
struct RawEntry {
    std::int32_t size = 0;
    std::int32_t nameLength = 0;
    std::string nameField;
};

/// The entry of a well-formed directory for a name and a size: the name's
/// length, the name and its NUL. A name longer than the length field holds
/// gets the length's low 32 bits, as any raw value would.
RawEntry RawEntryFor(std::string_view storedName, std::int32_t size);

/// The four little-endian bytes of a 32-bit field.
std::string Le32(std::int32_t value);
void PutLe32(ByteSink& sink, std::int32_t value);

/// The entry's three fields, back to back.
void PutRawEntry(ByteSink& sink, std::int32_t size, std::int32_t nameLength, std::string_view nameField);
void PutRawEntry(ByteSink& sink, const RawEntry& entry);

/// An archive from raw fields: the count, the entries as given, then
/// `trailing` (the data area, or anything else).
std::string EncodeRawArchive(std::int32_t count, const std::vector<RawEntry>& entries,
                             std::string_view trailing = {});

} // namespace vantrel
