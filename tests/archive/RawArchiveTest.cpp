// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "archive/ArchiveWriter.h"
#include "archive/RawArchive.h"

namespace vantrel {
namespace {

/// Bytes from hex pairs, spaces between them ignored.
std::string Hex(std::string_view text)
{
    std::string bytes;
    // The loop has no step of its own, as a space moves it by one character and a byte by two.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // The two digits of a byte must stand together, and stoi throws on text that does not
        // begin with a hex digit. "FF" gives 255, which the cast turns into the char with the same
        // eight bits.
        bytes.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// The worked example of the format, byte by byte: a.txt (3 bytes) at the top
// level and d\b.txt (2 bytes) in the folder d.
const std::string kWorkedExample = Hex("02000000"
                                       "03000000 05000000 612E747874 00"
                                       "02000000 07000000 645C622E747874 00"
                                       "616263 6465");

// Holds the encoders to bytes written out by hand, so that a mistake shared by writer and reader
// cannot hide. Numbers are stored with the lowest byte first: a file of 0x0102 = 258 bytes has the
// size field 02 01 00 00.
TEST(ArchiveBytesTest, WellFormedArchivesAreTheFormatsBytes)
{
    struct Row {
        const char* label;
        // Built while the table is set up, so an exception from an encoder ends the test before
        // any row is compared.
        std::string built;
        std::string expected;
    };
    const Row rows[] = {
            {"the worked example", EncodeArchive({{"a.txt", "abc"}, {"d\\b.txt", "de"}}), kWorkedExample},
            {"the worked example through the tests' builder",
             test::BuildArchive({{"a.txt", "abc"}, {"d\\b.txt", "de"}}), kWorkedExample},
            {"no entries", EncodeArchive({}), Hex("00000000")},
            {"an empty name and an empty file", EncodeArchive({{"", ""}}), Hex("01000000 00000000 00000000 00")},
            {"a name with bytes above 0x7F and the size's upper bytes",
             EncodeArchive({{"\x83\x5C", std::string(0x0102, 'z')}}),
             Hex("01000000 02010000 02000000 835C 00") + std::string(0x0102, 'z')},
            {"trailing bytes after the data, through the tests' builder",
             test::BuildArchive({{"x", "1"}}, std::string("\x05\0", 2)), Hex("01000000 01000000 01000000 78 00 31 05 00")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.built, row.expected);
    }
}

// EncodeRawArchive must not correct or check its input: counts that match no entries, negative
// numbers and name lengths that disagree with the field all go out as given. This lets other tests
// make damaged archives.
TEST(ArchiveBytesTest, RawFieldsAreWrittenExactlyAsGiven)
{
    struct Row {
        const char* label;
        std::string built;
        std::string expected;
    };
    // In the first row each byte of a number differs, so a swapped order would show: 0x04030201
    // becomes 01 02 03 04. The smallest 32-bit number is written as -2147483647 - 1 because
    // 2147483648 alone does not fit an int; it is stored as 00 00 00 80.
    const Row rows[] = {
            {"fields of every sign, one value byte each",
             EncodeRawArchive(0x04030201, {{0x0D0C0B0A, 0x7F6F5F4F, "n"}}), Hex("01020304 0A0B0C0D 4F5F6F7F 6E")},
            {"a negative count, size and name length", EncodeRawArchive(-1, {{-2, -2147483647 - 1, "x"}}),
             Hex("FFFFFFFF FEFFFFFF 00000080 78")},
            {"a count that does not match the entries", EncodeRawArchive(3, {RawEntryFor("ok.txt", 1)}),
             Hex("03000000 01000000 06000000 6F6B2E747874 00")},
            {"a name field without its NUL, longer than its length",
             EncodeRawArchive(1, {{4, 1, "abc"}}, "tail"), Hex("01000000 04000000 01000000 616263 7461696C")},
            {"a name field with a NUL inside", EncodeRawArchive(1, {{0, 6, std::string("ab\0cd\\e\0", 8)}}),
             Hex("01000000 00000000 06000000 6162006364 5C6500")},
            {"an empty name field", EncodeRawArchive(1, {{0, 0, ""}}), Hex("01000000 00000000 00000000")},
            {"no entries, only trailing bytes", EncodeRawArchive(0, {}, "zz"), Hex("00000000 7A7A")},
            {"the worked example from raw entries",
             EncodeRawArchive(2, {RawEntryFor("a.txt", 3), RawEntryFor("d\\b.txt", 2)}, "abcde"), kWorkedExample},
            {"the tests' builder",
             test::BuildRawArchive(2, {test::RawEntryFor("a.txt", 3), {2, 7, std::string("d\\b.txt\0", 8)}}, "abcde"),
             kWorkedExample},
            {"Le32", Le32(0x12345678) + test::Le32(-2), Hex("78563412 FEFFFFFF")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.built, row.expected);
    }
}

TEST(ArchiveBytesTest, RawEntryForAWellFormedEntryCountsTheNameAndAddsItsNul)
{
    // The string is given its length of 3 to keep the NUL inside. RawEntryFor does not refuse such
    // a name or a negative size, as AddEntry does.
    const RawEntry entry = RawEntryFor(std::string("a\0b", 3), -5);
    EXPECT_EQ(entry.size, -5);
    // Counts the bytes up to the end of the string, the inner NUL included, but not the NUL added
    // at the end; the field is therefore 4 bytes long.
    EXPECT_EQ(entry.nameLength, 3);
    EXPECT_EQ(entry.nameField, std::string("a\0b\0", 4));
}

TEST(ArchiveBytesTest, StringSourceHandsOutItsBytesInPiecesAndThenNothing)
{
    // Five bytes are read as 2, then 3, then 0. The second read asks for 8 and gets what is left,
    // so a caller must go by the number returned.
    StringSource source("abcde");
    char buffer[8] = {};
    EXPECT_EQ(source.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    EXPECT_EQ(source.Read(buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    // Zero is how a source reports its end.
    EXPECT_EQ(source.Read(buffer, 8), 0u);
}

} // namespace
} // namespace vantrel
