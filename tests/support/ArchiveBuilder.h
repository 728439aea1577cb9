#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test {

/// One stored file: its stored name (bytes, with '\' between folders) and its content.
struct StoredFile {
    std::string storedName;
    std::string content;
};

/// A well-formed archive holding `files` in this order, followed by `trailing`.
std::string BuildArchive(const std::vector<StoredFile>& files, std::string_view trailing = {});

/// A directory entry exactly as it will stand in the file, for damaged archives:
/// `nameField` is written as given (no NUL is added), whatever `nameLength` says.
struct RawEntry {
    std::int32_t size = 0;
    std::int32_t nameLength = 0;
    std::string nameField;
};

/// The entry of a well-formed directory for a name and a size: length, name and its NUL.
RawEntry RawEntryFor(std::string_view storedName, std::int32_t size);

/// An archive from raw fields: the count, the entries as given, then `trailing`
/// (the data area, or anything else).
std::string BuildRawArchive(std::int32_t count, const std::vector<RawEntry>& entries,
                            std::string_view trailing = {});

/// Little-endian bytes of a 32-bit value.
std::string Le32(std::int32_t value);

} // namespace vantrel::test
