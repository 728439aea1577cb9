// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/ArchiveWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "archive/RawArchive.h"
#include "base/DigitGroups.h"

namespace vantrel {

namespace {

// Size, name length and the name's NUL: what an entry takes beyond its name.
constexpr std::int64_t kEntryFrame = 9;
// Upper bound of one read in the streaming WriteData, and so of the memory a stored file costs
// there, whatever its size.
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

std::string Bytes(std::int64_t n) { return WithDigitGroups(n) + (n == 1 ? " byte" : " bytes"); }

// The limit as text for the messages, built at the first call and reused after that.
const std::string& Max()
{
    static const std::string text = WithDigitGroups(kFormatFieldMax);
    return text;
}

std::string Entry(std::size_t k) { return "entry " + std::to_string(k); }

} // namespace

// The count goes out first, so both limits are checked before the sink is touched. The second is
// the tighter one: 238,609,293 entries take at least 4 + 9 * 238,609,293 = 2,147,483,641 bytes and
// pass, while one more gives 2,147,483,650 and is refused.
ArchiveWriter::ArchiveWriter(ByteSink& sink, std::int64_t count) : m_sink(sink), m_count(count)
{
    if (count < 0)
        throw std::invalid_argument("an archive cannot hold " + std::to_string(count) + " entries");
    if (count > kFormatFieldMax)
        throw FormatLimitError(FormatLimit::EntryCount, WithDigitGroups(count) +
                                                            " entries are more than the entry count holds (" +
                                                            Max() + ")");
    // Checked in 64 bits: count is at most 2^31 - 1 here.
    const std::int64_t least = 4 + kEntryFrame * count;
    if (least > kFormatFieldMax)
        throw FormatLimitError(FormatLimit::DirectorySize,
                               "the directory of " + WithDigitGroups(count) + " entries takes at least " +
                                   Bytes(least) + ", past the last position an archive holds (" + Max() + ")");
    PutLe32(m_sink, static_cast<std::int32_t>(count));
}

// Writes nothing and changes no member, so an entry refused here leaves the sink and the totals as
// they were. The narrowing casts in PutEntry rely on these checks having passed.
void ArchiveWriter::CheckEntry(std::size_t nameLength, std::int64_t size) const
{
    const std::size_t k = m_sizes.size();
    // This also keeps the number of entries still to come, m_count - k - 1 below, from going
    // negative.
    if (static_cast<std::int64_t>(k) >= m_count)
        throw std::logic_error("more entries added than the " + std::to_string(m_count) + " announced");
    if (size < 0)
        throw std::invalid_argument(Entry(k) + " has a negative size (" + std::to_string(size) + ")");
    if (size > kFormatFieldMax)
        throw FormatLimitError(FormatLimit::FileSize, Entry(k) + " holds " + Bytes(size) +
                                                          "; a stored file holds at most " + Bytes(kFormatFieldMax));
    // The checks of lengths come before a byte of the name is looked at.
    if (nameLength > static_cast<std::uint64_t>(kFormatFieldMax))
        throw FormatLimitError(FormatLimit::NameLength,
                               "the name of " + Entry(k) + " is " + Bytes(static_cast<std::int64_t>(nameLength)) +
                                   " long; a stored name is at most " + Bytes(kFormatFieldMax) + " long");

    // The directory's length is known only at the last entry; the entries
    // still to come take 9 bytes each at the least, so a directory or a
    // position that cannot fit is found at the entry that breaks it. At the
    // last entry the bound is exact, and positions only grow, so the checks
    // together are exactly "every file begins at a position the format holds".
    const std::int64_t directory = m_directoryBytes + kEntryFrame + static_cast<std::int64_t>(nameLength);
    // With two entries announced and "a.txt" first, directory is 4 + 9 + 5 = 18 and least is 18 +
    // 9 = 27. A second name of 7 bytes makes both 34, the real data start.
    const std::int64_t least = directory + kEntryFrame * (m_count - static_cast<std::int64_t>(k) - 1);
    if (least > kFormatFieldMax)
        throw FormatLimitError(FormatLimit::DirectorySize,
                               "with the name of " + Entry(k) + ", the directory takes at least " + Bytes(least) +
                                   ", past the last position an archive holds (" + Max() + ")");
    // m_position sums the sizes of the earlier entries only, so the limit is on where this entry's
    // data begins, not where it ends. A first file of the maximum size passes, but any entry after
    // it is refused, even an empty one.
    if (least + m_position > kFormatFieldMax)
        throw FormatLimitError(FormatLimit::DataPosition,
                               "the data of " + Entry(k) + " would begin at offset " +
                                   WithDigitGroups(least + m_position) +
                                   " at the least, past the last position an archive holds (" + Max() + ")");
}

// Expects a field that is not empty and has passed CheckEntry. The field includes its last byte,
// which the stored length leaves out and kEntryFrame already counts.
void ArchiveWriter::PutEntry(std::string_view nameField, std::int64_t size)
{
    const auto nameLength = static_cast<std::int32_t>(nameField.size() - 1);
    PutRawEntry(m_sink, static_cast<std::int32_t>(size), nameLength, nameField);
    m_sizes.push_back(static_cast<std::int32_t>(size));
    m_directoryBytes += kEntryFrame + nameLength;
    m_position += size;
}

void ArchiveWriter::AddEntry(std::string_view storedName, std::int64_t size)
{
    CheckEntry(storedName.size(), size);
    if (storedName.find('\0') != std::string_view::npos)
        throw FormatLimitError(FormatLimit::NameTerminator, "the name of " + Entry(m_sizes.size()) +
                                                                " holds a NUL byte, where a reader would end it");
    // The terminator has to be part of the field, and a string_view promises no NUL after its end,
    // so the name is copied.
    std::string field;
    field.reserve(storedName.size() + 1);
    field.append(storedName).push_back('\0');
    PutEntry(field, size);
}

void ArchiveWriter::AddEntryField(std::string_view nameField, std::int64_t size)
{
    // Must come before the subtraction below: size() - 1 of an empty field would wrap round to the
    // largest size_t.
    if (nameField.empty())
        throw std::invalid_argument("the name field of " + Entry(m_sizes.size()) +
                                    " is empty; it holds at least its terminator");
    CheckEntry(nameField.size() - 1, size);
    PutEntry(nameField, size);
}

// Guards the m_sizes[m_written] lookup in both WriteData overloads. In an archive of zero entries
// the first check passes and the second throws, as no data is due.
void ArchiveWriter::ExpectData(const char* call) const
{
    if (static_cast<std::int64_t>(m_sizes.size()) != m_count)
        throw std::logic_error(std::string(call) + " before all " + std::to_string(m_count) +
                               " entries are added (" + std::to_string(m_sizes.size()) + " are)");
    if (m_written >= m_sizes.size())
        throw std::logic_error(std::string(call) + " after the data of all " + std::to_string(m_count) +
                               " entries");
}

void ArchiveWriter::WriteData(ByteSource& source)
{
    ExpectData("WriteData");
    const std::int32_t declared = m_sizes[m_written];
    // Allocated at the first streamed entry and kept for the later ones; a writer fed only from
    // memory never needs it.
    if (m_buffer.empty())
        m_buffer.resize(kCopyChunk);
    // A read may return less than was asked for, so the loop counts down what is left. It never
    // asks beyond the declared size, which leaves any surplus for the probe after it. An entry of
    // size 0 goes straight to that probe.
    for (auto left = static_cast<std::size_t>(declared); left > 0;) {
        const std::size_t got = source.Read(m_buffer.data(), std::min(left, m_buffer.size()));
        if (got == 0)
            throw EntryDataError(static_cast<std::int32_t>(m_written), declared, false);
        m_sink.Write(std::string_view(m_buffer.data(), got));
        left -= got;
    }
    // One byte more tells a source that has grown since its size was taken.
    if (source.Read(m_buffer.data(), 1) != 0)
        throw EntryDataError(static_cast<std::int32_t>(m_written), declared, true);
    // Reached only when the source ended exactly at the declared size. After a throw the entry
    // stays uncounted, though some or all of its bytes are already in the sink, and Finish would
    // refuse the archive.
    ++m_written;
}

void ArchiveWriter::WriteData(std::string_view bytes)
{
    ExpectData("WriteData");
    const std::int32_t declared = m_sizes[m_written];
    // The whole length is known here, so a mismatch is found before anything is written, unlike
    // with a source.
    if (bytes.size() != static_cast<std::size_t>(declared))
        throw EntryDataError(static_cast<std::int32_t>(m_written), declared,
                             bytes.size() > static_cast<std::size_t>(declared));
    m_sink.Write(bytes);
    ++m_written;
}

// Writes nothing; it only compares the counts. An archive of zero entries may be finished straight
// after construction.
void ArchiveWriter::Finish()
{
    if (static_cast<std::int64_t>(m_sizes.size()) != m_count || m_written != m_sizes.size())
        throw std::logic_error("an archive of " + std::to_string(m_count) + " entries finished with " +
                               std::to_string(m_sizes.size()) + " added and the data of " +
                               std::to_string(m_written) + " written");
}

// Two passes over the same order, since the directory precedes all data and WriteData matches
// entries by position. One file "a.txt" holding "abc" gives 4 + 14 + 3 = 21 bytes.
std::string EncodeArchive(const std::vector<ArchiveFile>& files)
{
    StringSink sink;
    ArchiveWriter writer(sink, static_cast<std::int64_t>(files.size()));
    for (const ArchiveFile& file : files)
        writer.AddEntry(file.storedName, static_cast<std::int64_t>(file.content.size()));
    for (const ArchiveFile& file : files)
        writer.WriteData(file.content);
    writer.Finish();
    return sink.Take();
}

} // namespace vantrel
