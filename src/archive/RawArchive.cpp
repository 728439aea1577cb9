// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/RawArchive.h"

namespace vantrel {

std::string Le32(std::int32_t value)
{
    // Shifting the unsigned value keeps a negative one well defined, and its two's complement bits
    // go out low byte first: -2 becomes FE FF FF FF.
    const auto u = static_cast<std::uint32_t>(value);
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return bytes;
}

void PutLe32(ByteSink& sink, std::int32_t value) { sink.Write(Le32(value)); }

RawEntry RawEntryFor(std::string_view storedName, std::int32_t size)
{
    RawEntry entry;
    entry.size = size;
    // The length leaves out the NUL that is appended below, so "ab" has length 2 and a field of 3
    // bytes. The cast keeps the low 32 bits.
    entry.nameLength = static_cast<std::int32_t>(static_cast<std::uint32_t>(storedName.size()));
    entry.nameField = std::string(storedName);
    entry.nameField.push_back('\0');
    return entry;
}

void PutRawEntry(ByteSink& sink, std::int32_t size, std::int32_t nameLength, std::string_view nameField)
{
    // The name goes on its own: a long one is handed on, not copied.
    sink.Write(Le32(size) + Le32(nameLength));
    sink.Write(nameField);
}

void PutRawEntry(ByteSink& sink, const RawEntry& entry)
{
    PutRawEntry(sink, entry.size, entry.nameLength, entry.nameField);
}

std::string EncodeRawArchive(std::int32_t count, const std::vector<RawEntry>& entries, std::string_view trailing)
{
    // The count is written as passed, not taken from entries.size(), so the two may differ. Take()
    // moves the bytes out, which ends the sink's use.
    StringSink sink;
    PutLe32(sink, count);
    for (const RawEntry& entry : entries)
        PutRawEntry(sink, entry);
    sink.Write(trailing);
    return sink.Take();
}

} // namespace vantrel
