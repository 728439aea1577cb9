#include "ArchiveBuilder.h"

namespace vantrel::test {

std::string Le32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return bytes;
}

RawEntry RawEntryFor(std::string_view storedName, std::int32_t size)
{
    RawEntry entry;
    entry.size = size;
    entry.nameLength = static_cast<std::int32_t>(storedName.size());
    entry.nameField = std::string(storedName);
    entry.nameField.push_back('\0');
    return entry;
}

std::string BuildRawArchive(std::int32_t count, const std::vector<RawEntry>& entries,
                            std::string_view trailing)
{
    std::string bytes = Le32(count);
    for (const RawEntry& entry : entries) {
        bytes += Le32(entry.size);
        bytes += Le32(entry.nameLength);
        bytes += entry.nameField;
    }
    bytes += trailing;
    return bytes;
}

std::string BuildArchive(const std::vector<StoredFile>& files, std::string_view trailing)
{
    std::vector<RawEntry> entries;
    std::string data;
    for (const StoredFile& file : files) {
        entries.push_back(RawEntryFor(file.storedName, static_cast<std::int32_t>(file.content.size())));
        data += file.content;
    }
    data += trailing;
    return BuildRawArchive(static_cast<std::int32_t>(files.size()), entries, data);
}

} // namespace vantrel::test
