// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "WorkedExample.h"

namespace vantrel::test {
namespace {

// Runs unsnarv's listing as a separate process over small archives built in memory, and checks the
// exit status, standard output and standard error against expected text. The helper below writes
// the bytes as x.snarv into the test's own directory and starts the tool there with that bare
// name, so messages can be compared without a path in front. Builder functions make well-formed or
// deliberately broken directories; the cases then cover table and JSON output, code pages, hidden
// characters and damage. The statuses seen are 0 for a whole archive, 1 for missing file data and
// 2 for damage or no archive.
ToolResult ListIn(const TestDir& dir, const std::string& bytes, std::vector<std::string> args)
{
    WriteBytes(dir / "x.snarv", bytes);
    args.push_back("x.snarv");
    return RunUnsnarv(args, dir.Path());
}

// The last character must be the newline and the only one: "a\nb" has one newline but fails, and
// so does an empty text, whose back() is never reached because the emptiness test comes first.
bool IsOneLine(const std::string& text)
{
    return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

TEST(UnsnarvListing, WorkedExampleAsTableAndAsJson)
{
    const std::string table = "Archive: x.snarv\n" + kWorkedExampleTable;
    // The numbers follow from the layout: 4 bytes of count, then 9 bytes plus the name for each
    // entry, so 4 + (9 + 5) + (9 + 7) = 34 for dataStart. Positions count from there, so b.txt
    // starts at 3, after the 3 bytes of a.txt. Each stored backslash is doubled by JSON and once
    // more by the C++ literal.
    const std::string json =
        "{\n"
        "  \"archive\": \"x.snarv\",\n"
        "  \"entries\": 2,\n"
        "  \"dataStart\": 34,\n"
        "  \"codePage\": \"UTF-8\",\n"
        "  \"folders\": [\n"
        "    \"\",\n"
        "    \"d\\\\\"\n"
        "  ],\n"
        "  \"files\": [\n"
        "    {\"number\": 0, \"path\": \"a.txt\", \"name\": \"a.txt\", \"folder\": \"\", \"size\": 3, \"position\": 0},\n"
        "    {\"number\": 1, \"path\": \"d\\\\b.txt\", \"name\": \"b.txt\", \"folder\": \"d\\\\\", \"size\": 2, "
        "\"position\": 3}\n"
        "  ]\n"
        "}\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-l"}, table}, {{"-l", "--json"}, json}};
    for (const auto& [options, expected] : cases) {
        // back() needs at least one option in each row; it names the option that tells the two
        // rows apart.
        SCOPED_TRACE(options.back());
        const TestDir dir;
        const ToolResult result = ListIn(dir, WorkedExample(), options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, expected);
    }
}

TEST(UnsnarvListing, EmptyDirectories)
{
    struct Case {
        const char* label;
        std::string bytes;
        const char* header;
    };
    // The header repeats the count as it was stored, even -5, while the footer counts the files
    // listed, which is 0 in each row. Data starts at 4 once a count has been read, and at 0 when
    // there was none to read.
    const Case cases[] = {
        {"count 0", Le32(0), "Entries: 0, data start: 4\n"},
        {"negative count", Le32(-5), "Entries: -5, data start: 4\n"},
        // As in the viewer, a file of zero bytes opens as nothing at all.
        {"zero bytes", "", "Entries: 0, data start: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        const ToolResult table = ListIn(dir, c.bytes, {"-l"});
        EXPECT_EQ(table.status, 0);
        EXPECT_NE(table.out.find(c.header), std::string::npos) << table.out;
        EXPECT_NE(table.out.find("  0 files\n"), std::string::npos) << table.out;

        // Here --json stands without -l and must list all the same.
        const ToolResult json = ListIn(dir, c.bytes, {"--json"});
        EXPECT_EQ(json.status, 0);
        EXPECT_NE(json.out.find("  \"folders\": [],\n  \"files\": []\n}\n"), std::string::npos) << json.out;
    }
}

TEST(UnsnarvListing, RecordWithoutFolderAndSixtyFourBitTotal)
{
    const TestDir dir;
    // A leading backslash with nothing before it gives no folder: the name keeps the backslash and
    // the JSON folder is null. A name without any backslash, such as big.bin, belongs to the
    // folder "" instead. Both sizes are the largest a signed 32-bit field holds.
    const std::string bytes =
        BuildRawArchive(2, {RawEntryFor("\\readme.txt", INT_MAX), RawEntryFor("big.bin", INT_MAX)});

    // The directory is whole, the data is not there: listed, with the warning.
    const std::string warning =
        "unsnarv: \"x.snarv\": the file ends 2,147,483,647 bytes before its last stored file ends; run unsnarv -t\n";
    const ToolResult table = ListIn(dir, bytes, {"-l"});
    EXPECT_EQ(table.status, 1);
    EXPECT_EQ(table.err, warning);
    EXPECT_NE(table.out.find("         0            0   2147483647  \\readme.txt\n"), std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("         1   2147483647   2147483647  big.bin\n"), std::string::npos);
    // The sum 2 * 2147483647 = 4294967294 does not fit a signed 32-bit integer, so a total kept in
    // one would show here.
    EXPECT_NE(table.out.find("  4294967294  2 files\n"), std::string::npos) << table.out;

    const ToolResult json = ListIn(dir, bytes, {"-l", "--json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.err, warning);
    EXPECT_NE(json.out.find("{\"number\": 0, \"path\": \"\\\\readme.txt\", \"name\": \"\\\\readme.txt\", \"folder\": null, "
                            "\"size\": 2147483647, \"position\": 0}"),
              std::string::npos)
        << json.out;
    // The single "" comes from big.bin; the entry whose folder is null adds nothing to the list.
    EXPECT_NE(json.out.find("  \"folders\": [\n    \"\"\n  ],"), std::string::npos) << json.out;
}

TEST(UnsnarvListing, ControlCharactersAreEscapedInJsonAndHiddenInTheTable)
{
    const TestDir dir;
    const std::string bytes = BuildArchive({{"d\"q\\n\"a\x01\x1f\t\n\x7f\xc2\x9b.txt", "x"}});

    const ToolResult json = ListIn(dir, bytes, {"-l", "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"name\": \"n\\\"a\\u0001\\u001f\\u0009\\u000a\x7f\xc2\x9b.txt\", "
                            "\"folder\": \"d\\\"q\\\\\""),
              std::string::npos)
        << json.out;

    // A stored name must not be able to send escape sequences to the terminal.
    const ToolResult table = ListIn(dir, bytes, {"-l"});
    // One '?' stands for each character, not each byte: six characters in seven bytes give six
    // marks. The newline must be among them, or one row would break into two.
    EXPECT_NE(table.out.find("  d\"q\\n\"a??????.txt\n"), std::string::npos) << table.out;
}

TEST(UnsnarvListing, BidirectionalControlsAreHiddenInTheTable)
{
    // "\xE2\x80\xAE" (U+202E) would show "evil\u202Etxt.exe" as "evilexe.txt".
    const char* const controls[] = {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xD8\x9C", "\xE2\x80\xAA", "\xE2\x80\xAB",
                                    "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA7",
                                    "\xE2\x81\xA8", "\xE2\x81\xA9"};
    for (const char* control : controls) {
        // The control would be invisible or reorder the trace itself, so it is printed with its
        // bytes escaped.
        SCOPED_TRACE(testing::PrintToString(std::string(control)));
        const TestDir dir;
        // The control stands in the folder and in the file name, so both parts are checked. The
        // pieces are joined at run time because a hex escape in a literal swallows hex digits
        // after it: "\x8E" directly followed by d would read as one longer escape.
        const std::string name = std::string("f") + control + "d\\evil" + control + "txt.exe";
        const ToolResult table = ListIn(dir, BuildArchive({{name, "x"}}), {"-l"});
        EXPECT_EQ(table.status, 0) << table.err;
        EXPECT_NE(table.out.find("  f?d\\evil?txt.exe\n"), std::string::npos) << table.out;
        EXPECT_EQ(table.out.find(control), std::string::npos) << table.out;
    }
    // Their neighbours in the code space are ordinary characters.
    const TestDir dir;
    // One character from just outside each range: U+2010 after U+200F, U+202F after U+202E, U+2065
    // before U+2066 and U+061B before U+061C. A range that is one too wide would turn one of them
    // into '?'.
    const ToolResult table = ListIn(dir, BuildArchive({{"\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5\xD8\x9B", "x"}}), {"-l"});
    EXPECT_NE(table.out.find("  \xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5\xD8\x9B\n"), std::string::npos) << table.out;
}

TEST(UnsnarvListing, CodePagesDecideSplitAndDisplay)
{
    // 0x83 0x5C is one character in CP932 (U+30BD); as single bytes, 0x5C is a backslash.
    const std::string bytes = BuildArchive({{"\x83\x5C\\\x83\x5C.txt", "x"}});
    struct Case {
        std::vector<std::string> options;
        const char* file;
    };
    // The first three rows also cover the three ways to give the option and show that the page's
    // name is matched without regard to case. In UTF-8 a lone 0x83 is invalid and comes out as
    // U+FFFD.
    const Case cases[] = {
        {{"-O", "CP932"}, "\"name\": \"\xE3\x82\xBD.txt\", \"folder\": \"\xE3\x82\xBD\\\\\""},
        {{"--codepage=cp932"}, "\"name\": \"\xE3\x82\xBD.txt\", \"folder\": \"\xE3\x82\xBD\\\\\""},
        {{"--codepage", "Cp932"}, "\"name\": \"\xE3\x82\xBD.txt\", \"folder\": \"\xE3\x82\xBD\\\\\""},
        // Not UTF-8; auto chooses CP932, in which both pieces read as kana.
        {{}, "\"name\": \"\xE3\x82\xBD.txt\", \"folder\": \"\xE3\x82\xBD\\\\\""},
        // In CP1252 0x83 is U+0192, and both 0x5C are backslashes.
        {{"-O", "CP1252"}, "\"name\": \".txt\", \"folder\": \"\xC6\x92\\\\\\\\\xC6\x92\\\\\""},
        {{"-O", "UTF-8"}, "\"name\": \".txt\", \"folder\": \"\xEF\xBF\xBD\\\\\\\\\xEF\xBF\xBD\\\\\""},
    };
    for (const Case& c : cases) {
        // The row for automatic choice has no options, and back() on an empty vector is undefined.
        SCOPED_TRACE(c.options.empty() ? "auto" : c.options.back());
        const TestDir dir;
        std::vector<std::string> args = c.options;
        args.push_back("--json");
        const ToolResult result = ListIn(dir, bytes, args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.file), std::string::npos) << result.out;
    }
}

TEST(UnsnarvListing, DamagedArchivesListWhatWasReadAndFail)
{
    const RawEntry first = RawEntryFor("a.txt", 3);
    struct Case {
        const char* label;
        std::string bytes;
        const char* cause;
        bool firstListed;
    };
    // Each count fits into its file, so that the file is read as an archive's.
    const Case cases[] = {
        {"directory ends early", BuildRawArchive(2, {first}, "abcde"), "entry 1 of 2", true},
        {"name length with the top bit set", BuildRawArchive(2, {first, RawEntry{1, INT_MIN, "b"}}),
         "name length", true},
        {"name runs past the end", BuildRawArchive(2, {first, RawEntry{1, 1000, "bcd"}}), "end of the file",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        const ToolResult table = ListIn(dir, c.bytes, {"-l"});
        EXPECT_EQ(table.status, 2);
        EXPECT_TRUE(IsOneLine(table.err)) << table.err;
        EXPECT_NE(table.err.find("\"x.snarv\""), std::string::npos) << table.err;
        EXPECT_NE(table.err.find(c.cause), std::string::npos) << table.err;
        // Damage in entry 1 comes after a good entry 0, so the table has already begun and keeps
        // its heading and first row.
        EXPECT_EQ(table.out.starts_with("Archive: x.snarv\n"), true) << table.out;
        EXPECT_EQ(table.out.find("0            0            3  a.txt\n") != std::string::npos, c.firstListed)
            << table.out;

        const ToolResult json = ListIn(dir, c.bytes, {"--json"});
        EXPECT_EQ(json.status, 2);
        EXPECT_TRUE(IsOneLine(json.err)) << json.err;
        // The JSON must be closed even after damage, so that a program reading it still gets a
        // complete document.
        EXPECT_TRUE(json.out.ends_with("]\n}\n")) << json.out;
        EXPECT_EQ(json.out.find("\"name\": \"a.txt\"") != std::string::npos, c.firstListed) << json.out;
    }
}

// The table goes out while the directory is read, so a damage must still leave
// exactly the table of what came before it: the header's numbers as far as the
// directory was read, every row before the damage, the footer over those rows.
TEST(UnsnarvListing, DamagedTableIsExactlyWhatWasRead)
{
    const RawEntry first = RawEntryFor("a.txt", 3);
    // 0x83 shows as U+0192 in CP1252, 0x01 as '?': the row that is split and decoded.
    const RawEntry second = RawEntryFor("d\\\x83\\\x01.txt", 2);
    const std::string head = "Archive: x.snarv\n";
    const std::string page = "Code page: Western, CP1252\n";
    const std::string columns = "\n    Number     Position         Size  Stored path\n"
                                "----------  -----------  -----------  -----------\n";
    const std::string rule = "----------  -----------  -----------  -----------\n";
    const std::string firstRow = "         0            0            3  a.txt\n";
    struct Case {
        const char* label;
        std::string bytes;
        std::string out;
        const char* err;
    };
    // The data start is how far reading got. In the first row it is 4 + 14 + 18 = 36, since the
    // remaining "abc" cannot fill entry 2's size field. In the others it is 18 + 8 = 26: entry 1's
    // size and length were read, its name was not. The footer sums only the rows shown: 3 + 2 = 5,
    // or 3 alone.
    const Case cases[] = {
        {"directory ends early", BuildRawArchive(3, {first, second}, "abc"),
         head + "Entries: 3, data start: 36\n" + page + columns + firstRow +
             "         1            3            2  d\\\xC6\x92\\?.txt\n" + rule +
             "                                   5  2 files\n",
         "unsnarv: \"x.snarv\" is damaged: the directory ends inside entry 2 of 3.\n"},
        {"name length with the top bit set", BuildRawArchive(2, {first, RawEntry{1, INT_MIN, "b"}}),
         head + "Entries: 2, data start: 26\n" + page + columns + firstRow + rule +
             "                                   3  1 file\n",
         "unsnarv: \"x.snarv\" is damaged: entry 1 of 2 has the impossible name length -2147483648.\n"},
        {"name runs past the end", BuildRawArchive(2, {first, RawEntry{1, 1000, "bcd"}}),
         head + "Entries: 2, data start: 26\n" + page + columns + firstRow + rule +
             "                                   3  1 file\n",
         "unsnarv: \"x.snarv\" is damaged: the name of entry 1 of 2 (1000 bytes) runs past the end of the "
         "file.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        // Naming the page fixes both the heading's page line and how 0x83 is shown, whatever the
        // automatic choice would be.
        const ToolResult table = ListIn(dir, c.bytes, {"-l", "-O", "CP1252"});
        EXPECT_EQ(table.status, 2);
        EXPECT_EQ(table.out, c.out);
        EXPECT_EQ(table.err, c.err);
    }
}

// The format has no signature; a file whose first bytes announce a directory
// that cannot be there is no archive, and nothing of it is shown as one.
TEST(UnsnarvListing, AFileThatIsNoArchiveGetsNoTableAndTwoLines)
{
    struct Case {
        const char* label;
        std::string bytes;
        const char* detail;
    };
    // The least size is 4 + 9 * count: "PK\3\4" read as a little-endian number is 67,324,752,
    // which needs 605,922,772 bytes. The zip row passes an explicit length because its bytes
    // contain NULs. The last row has the same bad length as a damaged archive above, but in entry
    // 0, so no good entry speaks for an archive.
    const Case cases[] = {
        {"shorter than the count", "\x02\x00", "The file is too short to hold the entry count."},
        {"a zip file's first bytes", std::string("PK\x03\x04\x14\x00\x00\x00", 8) + std::string(100, '\0'),
         "Its first 4 bytes announce 67,324,752 entries, which take at least 605,922,772 bytes; the file has 108."},
        {"a text", "hello, world\n",
         "Its first 4 bytes announce 1,819,043,176 entries, which take at least 16,371,388,588 bytes; the file has 13."},
        {"a first name past the end", BuildRawArchive(1, {RawEntry{1, 1000, "bcd"}}),
         "The name of entry 0 of 1 (1000 bytes) runs past the end of the file."},
    };
    for (const Case& c : cases) {
        for (const char* option : {"-l", "--json"}) {
            SCOPED_TRACE(std::string(c.label) + " " + option);
            const TestDir dir;
            const ToolResult result = ListIn(dir, c.bytes, {option});
            EXPECT_EQ(result.status, 2);
            // Not even the "Archive:" heading or an opening brace may go out before the file is
            // judged.
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, std::string("unsnarv: \"x.snarv\" is not a snarv archive (or is damaged).\n") +
                                      c.detail + "\n");
        }
    }
}

TEST(UnsnarvListing, MissingArchiveIsOneLineAndNothingElse)
{
    const TestDir dir;
    for (const char* option : {"-l", "--json"}) {
        SCOPED_TRACE(option);
        const ToolResult result = RunUnsnarv({option, "missing.snarv"}, dir.Path());
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(IsOneLine(result.err)) << result.err;
        EXPECT_NE(result.err.find("missing.snarv"), std::string::npos) << result.err;
    }
}

} // namespace
} // namespace vantrel::test
