// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "archive/ArchiveWriter.h"
#include "archive/RawArchive.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"

namespace vantrel {
namespace {

// Tests ArchiveWriter from two sides: what it writes must come back unchanged through
// VisitDirectory, and what it cannot write must end in the expected exception. The calls follow a
// fixed order: construct the writer with the number of entries, add exactly that many, write the
// data of each in the same order, then call Finish. Sinks that count, hold or store the bytes take
// the output, a source that gives small pieces feeds the data, and visitors collect what the
// reader reports for comparison.
constexpr std::int64_t kMax = 2147483647;

/// Takes the bytes and keeps only their number, for archives far too large to hold.
class CountingSink final : public ByteSink {
public:
    // Only the length is looked at, so the bytes behind the view are never read here.
    void Write(std::string_view bytes) override { m_count += bytes.size(); }
    std::uint64_t Count() const { return m_count; }

private:
    std::uint64_t m_count = 0;
};

/// Gives its bytes a few at a time, and then perhaps some it was not asked for.
class TrickleSource final : public ByteSource {
public:
    TrickleSource(std::string bytes, std::size_t piece) : m_bytes(std::move(bytes)), m_piece(piece) {}
    std::size_t Read(char* buffer, std::size_t size) override
    {
        // The smallest of three bounds: the room in the buffer, the piece size and what is left.
        // With "abc" and pieces of 1, the reads return 1, 1, 1 and then 0, which marks the end.
        // Since take never exceeds what is left, m_at cannot pass the size and the subtraction
        // cannot wrap.
        const std::size_t take = std::min({size, m_piece, m_bytes.size() - m_at});
        m_bytes.copy(buffer, take, m_at);
        m_at += take;
        return take;
    }

private:
    std::string m_bytes;
    std::size_t m_piece;
    std::size_t m_at = 0;
};

// One directory entry as plain values. The member order matters, because the tests fill it with
// brace lists of number, name, size and position.
struct ReadEntry {
    std::int32_t number;
    std::string name;
    std::int32_t size;
    // Counted from the start of the data, not of the file: the first file is at 0.
    std::int32_t position;
    // Lets GoogleTest compare whole vectors of entries, order included.
    bool operator==(const ReadEntry&) const = default;
};

// GoogleTest finds this function through the namespace of ReadEntry and prints a mismatch readably
// with it, instead of as raw bytes. It must therefore stay in the same namespace as the type.
void PrintTo(const ReadEntry& e, std::ostream* os)
{
    *os << "{" << e.number << " \"" << e.name << "\" " << e.size << " at " << e.position << "}";
}

class Collect final : public DirectoryVisitor {
public:
    void Entry(const DirectoryEntry& entry) override
    {
        // Copies the name into a string of its own, so that the collected entries can be compared
        // after the directory walk has ended.
        entries.push_back({entry.nFileNumber, std::string(entry.storedName), entry.nSize, entry.nPosition});
    }
    std::vector<ReadEntry> entries;
};

/// A region of `size` zero bytes that costs no memory until it is read, for
/// names longer than any machine would hold in a test.
class ZeroRegion {
public:
    explicit ZeroRegion(std::size_t size) : m_size(size)
    {
        // MAP_NORESERVE asks for address space without setting swap aside, and an anonymous
        // mapping reads as zeros. PROT_READ alone means that a write into the region would crash
        // the test.
        void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // mmap reports failure with MAP_FAILED, which is not null; it becomes null here so that
        // Mapped() and the destructor need only one test.
        m_data = p == MAP_FAILED ? nullptr : static_cast<const char*>(p);
    }
    ~ZeroRegion()
    {
        if (m_data)
            munmap(const_cast<char*>(m_data), m_size);
    }
    // A copy would unmap the same region a second time, so copying is ruled out.
    ZeroRegion(const ZeroRegion&) = delete;
    ZeroRegion& operator=(const ZeroRegion&) = delete;
    bool Mapped() const { return m_data != nullptr; }
    // The view is valid only while the region lives, and only when Mapped() is true.
    std::string_view View() const { return {m_data, m_size}; }

private:
    std::size_t m_size;
    const char* m_data = nullptr;
};

struct Stored {
    std::string name;
    std::string content;
};

// Writes each set of files to disk, reads the directory back and compares entries, data start and
// data bytes. The entry numbers follow the order of adding, and a name that occurs twice keeps
// both of its entries.
TEST(ArchiveWriterTest, WhatItWritesTheReaderReadsBack)
{
    struct Row {
        const char* label;
        std::vector<Stored> files;
    };
    const std::vector<Row> rows = {
            {"no entries", {}},
            {"the worked example", {{"a.txt", "abc"}, {"d\\b.txt", "de"}}},
            {"an empty name and empty files", {{"", ""}, {"e", ""}, {"", "x"}}},
            {"folders, the same name twice, names ending in a backslash",
             {{"art\\maps\\town\\y.txt", "y"}, {"art\\maps\\w.txt", "w"}, {"d\\a", "1"}, {"d\\a", "2"}, {"d\\", ""}}},
            {"bytes of every value in names and data",
             {{"\x83\x5C\\\x83\x5C.txt", std::string("\0\xFF\x80", 3)}, {"caf\xE9\\men\xFC.txt", "\r\n"}}},
            {"a name of 70,000 bytes, longer than the reader's first piece", {{std::string(70000, 'n'), "long"}}},
            {"files larger than the writer's copy buffer",
             {{"big", std::string((std::size_t{1} << 20) + 3, 'b')}, {"after", "a"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const test::TestDir dir;
        const std::string path = dir / "w.snarv";
        std::vector<ReadEntry> expected;
        std::string data;
        {
            // The inner block ends the life of the sink and the writer before the file is opened
            // for reading.
            FileSink sink(path);
            ArchiveWriter writer(sink, static_cast<std::int64_t>(row.files.size()));
            for (const Stored& file : row.files) {
                // The position is the length of all data before this file, so it must be taken
                // before the content is appended below. In the worked example a.txt gets 0 and
                // d\b.txt gets 3.
                expected.push_back({static_cast<std::int32_t>(expected.size()), file.name,
                                    static_cast<std::int32_t>(file.content.size()),
                                    static_cast<std::int32_t>(data.size())});
                data += file.content;
                writer.AddEntry(file.name, static_cast<std::int64_t>(file.content.size()));
            }
            // Every other file from a source that trickles, to see pieces joined.
            for (std::size_t k = 0; k < row.files.size(); ++k) {
                if (k % 2 == 0) {
                    writer.WriteData(row.files[k].content);
                } else {
                    TrickleSource source(row.files[k].content, 7);
                    writer.WriteData(source);
                }
            }
            writer.Finish();
            // Closed before the size is checked, so that the whole output is in the file when
            // ReadBytes opens it.
            sink.Close();
            // The data must begin where the writer says and run to the end of the file. For the
            // worked example the directory takes 4 + (9 + 5) + (9 + 7) = 34 bytes, and 34 + 5
            // bytes of data give a file of 39.
            EXPECT_EQ(writer.DataStart() + static_cast<std::int64_t>(data.size()),
                      static_cast<std::int64_t>(test::ReadBytes(path).size()));
        }

        File file = File::OpenForReading(path);
        LoadStream in(file);
        // Both start at -1, which no correct read leaves behind, so a value that the reader fails
        // to set shows up.
        std::int32_t count = -1;
        std::int32_t dataStart = -1;
        Collect collect;
        VisitDirectory(in, count, dataStart, collect);
        EXPECT_EQ(count, static_cast<std::int32_t>(row.files.size()));
        EXPECT_EQ(collect.entries, expected);
        const std::string bytes = test::ReadBytes(path);
        // An assertion and not an expectation, because substr throws when it starts past the end.
        // A negative dataStart becomes a huge number in the cast and is stopped here too.
        ASSERT_GE(bytes.size(), static_cast<std::size_t>(dataStart));
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(dataStart)), data);
    }
}

// Goes to both sides of each numeric limit and checks four things: which limit is reported, at
// which entry, with what message, and that the refused entry left no bytes in the sink.
TEST(ArchiveWriterTest, EveryLimitOfTheFormatIsAnErrorThatSaysWhich)
{
    // One byte more than the largest signed 32-bit number, so that a name can be too long for its
    // length field. The region must outlive the rows, which hold views into it.
    const ZeroRegion names(std::size_t{1} << 31);
    if (!names.Mapped())
        GTEST_SKIP() << "the machine gives no 2 GiB of address space for a long name";
    const std::string_view tooLong = names.View();                  // 2^31 bytes
    // Fits the length field, but the count (4 bytes), the entry's fixed part (9) and the name come
    // to 2,147,483,660 bytes. These names consist of NUL bytes, so the expected limits also
    // require the size checks to come before the search for a NUL.
    const std::string_view atMost = names.View().substr(0, kMax);  // 2^31 - 1 bytes
    // 2^30 bytes, which would fit on its own. With 200,000,000 entries announced, the directory
    // takes at least 4 + 9 * 200,000,000 + 2^30 = 2,873,741,828 bytes, so entry 0 is refused
    // because of the entries still to come.
    const std::string_view half = names.View().substr(0, std::size_t{1} << 30);

    struct Entry {
        std::string_view name;
        // 64 bits wide, so that a row can ask for one byte more than the 32-bit field holds.
        std::int64_t size;
    };
    struct Row {
        const char* label;
        std::int64_t count;
        std::vector<Entry> entries;
        std::optional<FormatLimit> limit; ///< none: every entry fits
        std::size_t failing = 0;          ///< the entry that breaks it; its count: the constructor
        // A part of the expected message, not necessarily all of it.
        const char* saying = "";
    };
    // The numbers follow from a directory of 4 bytes plus 9 and the name length for each entry.
    // 238,609,294 entries need 2,147,483,650 bytes, and one fewer needs 2,147,483,641, which fits.
    // Two entries with names of one byte take 24 bytes, so after a first file of kMax - 24 bytes
    // the second begins exactly at kMax, and one byte more pushes it past. Only the beginning of a
    // file is limited, not its end, which is why the last file may be kMax bytes long.
    const Row rows[] = {
            {"more entries than the count field holds", kMax + 1, {}, FormatLimit::EntryCount, 0,
             "2,147,483,648 entries are more than the entry count holds (2,147,483,647)"},
            {"more entries than a directory holds below the positions, 9 bytes each", 238609294, {},
             FormatLimit::DirectorySize, 0, "the directory of 238,609,294 entries takes at least 2,147,483,650 bytes"},
            {"the most entries a directory holds", 238609293, {}, std::nullopt},
            {"a file larger than the size field holds", 1, {{"big", kMax + 1}}, FormatLimit::FileSize, 0,
             "entry 0 holds 2,147,483,648 bytes; a stored file holds at most 2,147,483,647 bytes"},
            {"the largest file, whose end lies past the positions", 1, {{"big", kMax}}, std::nullopt},
            {"a name longer than the name length field holds", 1, {{tooLong, 0}}, FormatLimit::NameLength, 0,
             "the name of entry 0 is 2,147,483,648 bytes long"},
            {"the longest name, which leaves the directory no room", 1, {{atMost, 0}}, FormatLimit::DirectorySize, 0,
             "the directory takes at least 2,147,483,660 bytes"},
            {"a name with a NUL byte inside", 2, {{"ok", 0}, {std::string_view("a\0b", 3), 0}},
             FormatLimit::NameTerminator, 1, "the name of entry 1 holds a NUL byte"},
            {"a long name that the entries still to come push past the positions", 200000000, {{half, 0}},
             FormatLimit::DirectorySize, 0, "with the name of entry 0"},
            {"a file that would begin past the positions", 2, {{"a", kMax - 23}, {"b", 0}}, FormatLimit::DataPosition, 1,
             "the data of entry 1 would begin at offset 2,147,483,648"},
            {"a file that begins at the last position", 2, {{"a", kMax - 24}, {"b", 0}}, std::nullopt},
            {"a file past the positions, found before the entries after it", 3,
             {{"a", kMax - 20}, {"b", 0}, {"c", 0}}, FormatLimit::DataPosition, 1, "the data of entry 1"},
            {"three files of 1 GiB: the third begins past the positions", 3,
             {{"a", 1 << 30}, {"b", 1 << 30}, {"c", 1}}, FormatLimit::DataPosition, 2, "the data of entry 2"},
            {"two files of 1 GiB and more: both begin in reach", 2, {{"a", 1 << 30}, {"b", kMax}}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // No row writes data: the limits must show while the entries are added, before any file
        // content is needed.
        CountingSink sink;
        std::optional<FormatLimit> limit;
        std::string message;
        std::size_t added = 0;
        try {
            ArchiveWriter writer(sink, row.count);
            for (const Entry& entry : row.entries) {
                writer.AddEntry(entry.name, entry.size);
                ++added;
            }
            // Reached only when nothing was thrown; the value is larger than the index of any
            // entry, so it cannot be taken for a failing one.
            added = row.entries.size() + 1;
        } catch (const FormatLimitError& e) {
            // Only FormatLimitError is caught, so another exception type fails the test by leaving
            // it.
            limit = e.Limit();
            message = e.what();
        }
        EXPECT_EQ(limit, row.limit) << message;
        if (row.limit) {
            // When the constructor refuses the count, added is still 0, as it is when entry 0 is
            // refused. The number of bytes in the sink tells the two apart: 0 for the constructor,
            // 4 for entry 0.
            EXPECT_EQ(added, row.failing) << "the entry that fails";
            EXPECT_NE(message.find(row.saying), std::string::npos) << message;
            // A NUL inside a name breaks a rule about content, so its message has no largest
            // number to give.
            if (row.limit != FormatLimit::NameTerminator) {
                EXPECT_NE(message.find("2,147,483,647"), std::string::npos) << "names the limit: " << message;
            }
            // Nothing of the entry that fails is written: the header and the entries before it.
            std::uint64_t before = row.failing == 0 && row.entries.empty() ? 0 : 4;
            // Each accepted entry adds 4 bytes of size, 4 of name length, the name and its NUL. In
            // the NUL row "ok" was accepted, so the sink holds 4 + 9 + 2 = 15 bytes.
            for (std::size_t k = 0; k < row.failing; ++k)
                before += 9 + row.entries[k].name.size();
            EXPECT_EQ(sink.Count(), before);
        }
    }
}

// Negative numbers are the caller's mistake, not a limit of the format, and so have an exception
// type of their own.
TEST(ArchiveWriterTest, ValuesNoArchiveCanHoldAreInvalidArguments)
{
    CountingSink sink;
    EXPECT_THROW(ArchiveWriter(sink, -1), std::invalid_argument);
    ArchiveWriter writer(sink, 1);
    EXPECT_THROW(writer.AddEntry("a", -1), std::invalid_argument);
}

TEST(ArchiveWriterTest, CallsOutOfOrderAreLogicErrors)
{
    // Each row is a sequence for a writer that was told to expect two entries.
    struct Row {
        const char* label;
        void (*run)(ArchiveWriter&);
    };
    const Row rows[] = {
            {"an entry more than announced",
             [](ArchiveWriter& w) {
                 w.AddEntry("a", 1);
                 w.AddEntry("b", 0);
                 // The third entry of two announced.
                 w.AddEntry("c", 0);
             }},
            {"data before the last entry is added",
             [](ArchiveWriter& w) {
                 w.AddEntry("a", 1);
                 w.WriteData("x");
             }},
            {"data from a source before the last entry is added",
             [](ArchiveWriter& w) {
                 StringSource source("");
                 // The source is empty, so only the order of calls can be at fault: even no bytes
                 // at all are refused while entries are missing.
                 w.WriteData(source);
             }},
            {"data for an entry more than added",
             [](ArchiveWriter& w) {
                 w.AddEntry("a", 1);
                 w.AddEntry("b", 0);
                 w.WriteData("x");
                 // Entry 1 is empty but still takes its own WriteData call; the next call has no
                 // entry left.
                 w.WriteData("");
                 w.WriteData("");
             }},
            {"finished before the entries are added", [](ArchiveWriter& w) { w.Finish(); }},
            {"finished before all data is written",
             [](ArchiveWriter& w) {
                 w.AddEntry("a", 1);
                 w.AddEntry("b", 0);
                 w.WriteData("x");
                 // Entry 1 has no bytes, yet its data still counts as unwritten until WriteData is
                 // called for it.
                 w.Finish();
             }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        StringSink sink;
        ArchiveWriter writer(sink, 2);
        // The check covers the whole sequence, not just its last call, so the calls before the
        // wrong one must be valid in each new row.
        EXPECT_THROW(row.run(writer), std::logic_error);
    }
}

// Both forms of WriteData must hold the data to the declared length, in either direction. For a
// source this means reading on after the declared bytes, even when the entry declares none.
TEST(ArchiveWriterTest, DataOfAnotherLengthThanDeclaredIsAnError)
{
    struct Row {
        const char* label;
        std::int64_t declared;
        std::string data;
        bool fromSource;
        const char* saying;
    };
    const Row rows[] = {
            {"fewer bytes in memory", 3, "ab", false, "the data of entry 0 ends before the 3 bytes its entry declares"},
            {"more bytes in memory", 1, "ab", false, "the data of entry 0 holds more than the 1 byte its entry declares"},
            {"a source that ends early", 5, "abc", true, "ends before the 5 bytes"},
            {"a source that has more", 2, "abc", true, "holds more than the 2 bytes"},
            {"a source with bytes for an empty file", 0, "a", true, "holds more than the 0 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        StringSink sink;
        ArchiveWriter writer(sink, 1);
        writer.AddEntry("f", row.declared);
        std::string message;
        try {
            if (row.fromSource) {
                // One byte for each read, so a short read must not be taken for the end of the
                // data.
                TrickleSource source(row.data, 1);
                writer.WriteData(source);
            } else {
                writer.WriteData(row.data);
            }
        } catch (const EntryDataError& e) {
            message = e.what();
        }
        // If nothing was thrown, message is still empty and this check fails as well.
        EXPECT_NE(message.find(row.saying), std::string::npos) << message;
    }
}

// The file is created in the constructor, so a missing folder shows there and not at the first
// write. The error must carry both the cause and the file name.
TEST(ArchiveWriterTest, AFileSinkThatCannotCreateItsFileSaysWhy)
{
    const test::TestDir dir;
    try {
        FileSink sink(dir / "missing/w.snarv");
        FAIL() << "created a file in a folder that does not exist";
    } catch (const FileError& e) {
        EXPECT_EQ(e.GetCause(), FileError::Cause::FileNotFound) << e.what();
        EXPECT_NE(std::string(e.what()).find("w.snarv"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

/// Each entry's whole name field as the reader hands it on.
struct CollectFields final : DirectoryVisitor {
    void Entry(const DirectoryEntry& entry) override
    {
        // The whole field, with its NUL and whatever follows, is kept beside the name that the
        // reader takes from it.
        fields.emplace_back(entry.nameField);
        names.emplace_back(entry.storedName);
    }
    std::vector<std::string> fields;
    std::vector<std::string> names;
};

// A field taken from another archive stands as it stood: what follows its NUL,
// a field without one, a field of the NUL alone; and it is written exactly
// where the raw fields would put it.
TEST(ArchiveWriterTest, ANameFieldTakenOverStandsByteForByte)
{
    struct Row {
        const char* label;
        std::string field;
        std::string storedName; ///< what a reader takes from it
    };
    // The strings with a NUL inside are given their length, since a plain literal would be cut off
    // at the first NUL.
    const Row rows[] = {
        {"a field as AddEntry writes it", std::string("a.txt\0", 6), "a.txt"},
        {"bytes after the NUL", std::string("a.txt\0junk", 10), "a.txt"},
        {"no NUL: the whole field is the name", "a.txt", "a.txt"},
        {"the NUL alone", std::string("\0", 1), ""},
        {"a NUL first and more after it", std::string("\0\0x", 3), ""},
        {"a name ending in a backslash", std::string("d\\\0", 3), "d\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        StringSink sink;
        ArchiveWriter writer(sink, 2);
        writer.AddEntryField(row.field, 2);
        writer.AddEntry("b", 1);
        writer.WriteData("xy");
        writer.WriteData("z");
        writer.Finish();
        // The stored name length is one less than the field, whatever the last byte is. "a.txt"
        // without a NUL is therefore stored with length 4, and "a.txt" with NUL and "junk", 10
        // bytes in all, with length 9.
        const std::string expected =
            EncodeRawArchive(2, {{2, static_cast<std::int32_t>(row.field.size() - 1), row.field}, RawEntryFor("b", 1)},
                             "xyz");
        EXPECT_EQ(sink.Bytes(), expected);
        // The 3 bytes are the data "xyz". For the field of the NUL alone the directory takes 4 + 9
        // + 10 = 23 bytes, which is where the data starts.
        EXPECT_EQ(writer.DataStart(), static_cast<std::int64_t>(expected.size()) - 3);

        const test::TestDir dir;
        test::WriteBytes(dir / "f.snarv", sink.Bytes());
        File file = File::OpenForReading(dir / "f.snarv");
        LoadStream in(file);
        std::int32_t count = -1, dataStart = -1;
        CollectFields collect;
        VisitDirectory(in, count, dataStart, collect);
        // AddEntry appended the NUL to "b" itself, while the field taken over must come back
        // without any change.
        EXPECT_EQ(collect.fields, (std::vector<std::string>{row.field, std::string("b\0", 2)}));
        EXPECT_EQ(collect.names, (std::vector<std::string>{row.storedName, "b"}));
    }
}

TEST(ArchiveWriterTest, ATakenOverFieldMeetsTheSameLimits)
{
    StringSink sink;
    ArchiveWriter writer(sink, 2);
    // A field needs at least one byte, because the length written is its size less one.
    EXPECT_THROW(writer.AddEntryField("", 0), std::invalid_argument);
    EXPECT_THROW(writer.AddEntryField("a", kMax + 1), FormatLimitError);
    EXPECT_THROW(writer.AddEntryField("a", -1), std::invalid_argument);
    // Only the entry count is in the sink. The refused calls do not use up an entry either, as the
    // two entries added next are both accepted.
    EXPECT_EQ(sink.Bytes(), Le32(2)) << "nothing of a refused entry is written";
    writer.AddEntryField("a", 0);
    writer.AddEntryField("b", 0);
    // The limit on the number of entries holds for fields taken over as it does for names.
    EXPECT_THROW(writer.AddEntryField("c", 0), std::logic_error);
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

// A folder entry's data is no bytes at all, which may come without a buffer:
// the sink takes it as nothing (the sanitizer build saw a memcpy from null).
TEST(ArchiveWriterTest, EmptyDataWithoutABufferIsNothing)
{
    const test::TestDir dir;
    const std::string path = dir / "e.snarv";
    {
        // Writes through FileSink, so the empty view goes the whole way to a real file.
        FileSink sink(path);
        ArchiveWriter writer(sink, 2);
        writer.AddEntry("d\\", 0);
        writer.AddEntry("a", 1);
        // A default string_view has a null data pointer as well as length 0. The call is still
        // needed, since it moves the writer on to the data of "a".
        writer.WriteData(std::string_view());
        writer.WriteData("a");
        writer.Finish();
        sink.Close();
    }
    EXPECT_EQ(test::ReadBytes(path), EncodeArchive({{"d\\", ""}, {"a", "a"}}));
}

} // namespace
} // namespace vantrel
