// SPDX-License-Identifier: GPL-3.0-or-later
// unsnarv as people use its peers, one command line a row: what it prints on
// each stream, how it exits and what stands in the target afterwards, compared
// whole. Every row failed before the command line tool learnt it, but for the
// few marked as controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "CodePageNameSets.h"
#include "ScratchTestSupport.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "WorkedExample.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// Drives unsnarv as a child process from tables of rows. RunRows gives each row a fresh work
// directory, writes the row's files there, launches the tool through RunWithInput with a pipe or a
// file as standard input, and then looks at the streams, the status, the folder out and the
// temporary directory. Archives come from BuildArchive, or from BuildRawArchive where the count or
// the sizes must disagree with the data. Tests that need a pipeline or a redirected stream go
// through /bin/sh with RunTool instead, and check the result themselves.
Input Piped(std::string bytes) { return FedPipe(std::move(bytes)); }
Input Redirected(std::string bytes) { return InputFile(std::move(bytes)); }

/// Runs unsnarv in `cwd` with `input` on its standard input; the bytes of a
/// pipe are fed while it runs, as a shell's pipeline feeds them.
ToolResult RunWithInput(std::vector<std::string> args, const fs::path& cwd, const Input& input)
{
    // The arguments are moved on, which is why they are taken by value; the input stays with the
    // row and is copied into the launch.
    Launch launch = UnsnarvLaunch(std::move(args), cwd);
    launch.in = input;
    // The limit turns a hang, such as a tool that waits for input that never ends, into a result
    // with timedOut set, which RunRows checks before anything else.
    return Run(launch, std::chrono::seconds(120));
}

/// One command line and everything it must leave behind.
struct Row {
    // Shown by SCOPED_TRACE when a check of the row fails, the only way to tell the rows of a
    // table apart.
    const char* label;
    std::map<std::string, std::string> files; ///< written into the work directory first, folders made on the way
    std::vector<std::string> args;
    // Written as {} in rows whose command line does not read standard input.
    Input input;
    // In these rows 0 stands for a run that did what was asked, 1 for one that finished but
    // skipped, missed or warned about something, and 2 for a refused command line, a damaged
    // archive, or output that could not be written.
    int status;
    std::string out;
    std::string err;
    Tree tree; ///< what stands below out/ afterwards
};

// Each row stands alone: its directory is made anew, so no row depends on the order of the table.
// The checks after the run are EXPECTs, so that one failing row shows all its differences and the
// rows after it still run.
void RunRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const TestDir work;
        // The names that may stand at the top of the work directory afterwards. out is among them
        // from the start, since an extraction may make it; whether it should have done so is left
        // to the comparison of trees.
        std::set<std::string> given{"out"};
        for (const auto& [name, bytes] : row.files) {
            // For a file at the top, such as x.snarv, the parent is the work directory itself and
            // nothing is made; for out/b.txt/keep both out and out/b.txt appear as folders before
            // the tool runs.
            fs::create_directories((work.Path() / name).parent_path());
            WriteBytes(work / name, bytes);
            // Keeps the first part of the path: out/b.txt/keep gives out. A name without a slash
            // makes find return npos, and substr then takes it whole.
            given.insert(name.substr(0, name.find('/')));
        }
        // TMPDIR must be set when these tests run, because the path is built straight from the
        // variable.
        const fs::path temporary = std::getenv("TMPDIR");
        // Taken after the row's files are written and just before the launch, so that the
        // comparison at the end covers the run of the tool alone. Another process that writes to
        // the same directory meanwhile would show up as a difference.
        const std::vector<std::string> temporaryBefore = ListTree(temporary);
        const ToolResult result = RunWithInput(row.args, work.Path(), row.input);
        // An ASSERT leaves RunRows at once and skips the rows that follow: after a timeout the
        // streams and the tree are half done, and comparing them would only bury the cause.
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.err, row.err);
        // Compares contents and folders together, so a folder too many fails a row just as a wrong
        // byte does. Rows that must not extract give an empty tree.
        EXPECT_EQ(ReadTree(work.Path() / "out"), row.tree);
        // Nothing beside the target, nothing left in the temporary directory.
        for (const auto& entry : fs::directory_iterator(work.Path())) {
            // Only the top level is walked here; what lies below out has been compared already.
            const std::string name = entry.path().filename();
            EXPECT_TRUE(given.contains(name)) << name;
        }
        EXPECT_EQ(ListTree(temporary), temporaryBefore);
    }
}

// The directory takes 4 bytes for the count and 9 plus the length of the name for each entry: 4 +
// (9 + 5) for a.txt + (9 + 7) for d\b.txt = 34. With 3 and 2 stored bytes behind it the archive is
// 39 bytes long, and the cuts further down count on that.
const std::string kWorked = WorkedExample();
// Bound by reference, so the text is read when a test uses it and not while the constants of this
// file are being initialised.
const std::string& kWorkedTable = kWorkedExampleTable;
// A key that ends in a slash is a folder and has an empty value. Folders have to be listed too, or
// the comparison with what ReadTree finds fails.
const Tree kWorkedTree = {{"a.txt", "abc"}, {"d/", ""}, {"d/b.txt", "de"}};

// Byte i is the low 8 bits of i * 131 + i / 7; for i = 7 that is 918, which leaves 150. The second
// term stretches the period to 7 * 256 = 1792 bytes. No power of two is a multiple of that, so a
// copy that drops or doubles a block of such a size yields different data.
std::string Big(std::size_t n)
{
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 131 + i / 7);
    return bytes;
}

// Every row but the last names the archive as '-', before or after the options. Messages and
// listings must then say "standard input" where the file name would stand, and a pipe and a
// redirected file must give the same listing.
TEST(UnsnarvCommandTable, StandardInputIsReadWholeWhateverItIs)
{
    // More than a pipe holds at once, so that the copy has to wait for the feeder.
    const std::string big = Big(3 << 20);
    // The second, small file lies behind the 3 MiB of the first, so it comes out right only if the
    // whole pipe has been read.
    const std::string bigArchive = BuildArchive({{"big.bin", big}, {"d\\small.txt", "s"}});
    // The damaged archive announces 2 entries but holds one. Its 4 + 14 + 5 = 23 bytes are just
    // above the 4 + 2 * 9 = 22 that two entries need at least, so it passes for an archive and
    // fails only in the directory, inside entry 1 counted from 0. With fewer data bytes the other
    // message would be due.
    RunRows({
        {"an archive piped to -l", {}, {"-l", "-"}, Piped(kWorked), 0, "Archive: standard input\n" + kWorkedTable, "", {}},
        {"an archive redirected from a file to -l", {}, {"-l", "-"}, Redirected(kWorked), 0,
         "Archive: standard input\n" + kWorkedTable, "", {}},
        {"an archive piped to an extraction", {}, {"-", "-d", "out"}, Piped(kWorked), 0, "out/a.txt\nout/d/b.txt\n",
         "", kWorkedTree},
        {"a big archive piped, byte for byte", {}, {"-q", "-d", "out", "-"}, Piped(bigArchive), 0, "", "",
         {{"big.bin", big}, {"d/", ""}, {"d/small.txt", "s"}}},
        {"a text piped", {}, {"-l", "-"}, Piped("hello, world\n"), 2, "",
         "unsnarv: \"standard input\" is not a snarv archive (or is damaged).\n"
         "Its first 4 bytes announce 1,819,043,176 entries, which take at least 16,371,388,588 bytes; the file has 13.\n",
         {}},
        {"a damaged archive piped names standard input", {}, {"-d", "out", "-"},
         Piped(BuildRawArchive(2, {RawEntryFor("a.txt", 3)}, "abcde")), 2, "",
         "unsnarv: \"standard input\" is damaged: the directory ends inside entry 1 of 2.\n", {}},
        // A control: a pipe named by a path is refused, never read as empty.
        {"a pipe named /dev/stdin", {}, {"-l", "/dev/stdin"}, Piped(kWorked), 2, "",
         "unsnarv: Could not open \"/dev/stdin\": it is not a regular file.\n", {}},
    });
}

// Crosses three files that are no archives with a listing, a JSON listing and an extraction. None
// of the three may have begun its output, not even a heading, by the time the file is refused.
TEST(UnsnarvCommandTable, WhatIsNoArchiveLeavesStandardOutputEmpty)
{
    // The first four bytes, "hell", read as a little-endian number are 0x6C6C6568 = 1,819,043,176.
    // An entry takes at least 9 bytes, so the directory would need 4 + 9 * 1,819,043,176 =
    // 16,371,388,588 bytes, against the 13 of the text.
    const std::string detailText =
        "Its first 4 bytes announce 1,819,043,176 entries, which take at least 16,371,388,588 bytes; the file has 13.\n";
    // The length 8 is given because the literal holds zero bytes, at the first of which a plain
    // conversion would stop. The total is 8 + 100 = 108 bytes, as the message says, and 0x04034B50
    // is the count of 67,324,752.
    const std::string zip = std::string("PK\x03\x04\x14\x00\x00\x00", 8) + std::string(100, '\0');
    const std::string detailZip =
        "Its first 4 bytes announce 67,324,752 entries, which take at least 605,922,772 bytes; the file has 108.\n";
    std::vector<Row> rows;
    // The first command spells out its type because the type of the list is deduced from it; the
    // bare braces after it take that type over.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"-l"}, {"--json"}, {"-d", "out"}}) {
        rows.push_back({"a text", {{"notes.txt", "hello, world\n"}}, command, {}, 2, "",
                        "unsnarv: \"notes.txt\" is not a snarv archive (or is damaged).\n" + detailText, {}});
        rows.push_back({"a zip file", {{"a.zip", zip}}, command, {}, 2, "",
                        "unsnarv: \"a.zip\" is not a snarv archive (or is damaged).\n" + detailZip, {}});
        // Three bytes are one short of the count itself, so there is no number to report and the
        // message differs from that of the other two files.
        rows.push_back({"three bytes", {{"x.snarv", "abc"}}, command, {}, 2, "",
                        "unsnarv: \"x.snarv\" is not a snarv archive (or is damaged).\n"
                        "The file is too short to hold the entry count.\n",
                        {}});
    }
    // The name of the archive is added last, so that the commands above can be shared by all
    // files. This needs exactly one file in each row: its key is both what is written and what is
    // passed to the tool.
    for (Row& row : rows)
        row.args.push_back(row.files.begin()->first);
    RunRows(rows);
}

// Separates trouble with one target, after which the run goes on and counts the losses, from
// trouble with the archive, which ends the run where it is met. Both exit with 2, so the tree and
// the printed paths tell them apart: c.txt is there in the first case and absent in the second.
TEST(UnsnarvCommandTable, AFileThatCannotBeWrittenIsNamedAndTheRestIsWritten)
{
    const std::string three = BuildArchive({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    // One byte more than the 255 that common Linux file systems allow for a name.
    const std::string refused(256, 'n');
    // When the target folder itself cannot be made, one line reports it, yet both files count as
    // lost: 2 of 2. In the damaged archive the data "ab" gives a.txt its byte and leaves b.txt one
    // of five, so the run stops there. An old b.txt must survive that, hence the new bytes may not
    // go straight over it. A record that is only a folder makes that folder if it is empty, and is
    // skipped with status 1 if it holds bytes.
    RunRows({
        {"a directory in the way", {{"x.snarv", three}, {"out/b.txt/keep", "kept"}}, {"-d", "out", "x.snarv"}, {}, 2,
         "out/a.txt\nout/c.txt\n",
         "unsnarv: Could not create \"out/b.txt\": Is a directory.\nunsnarv: 1 of 3 files could not be written\n",
         {{"a.txt", "a"}, {"b.txt/", ""}, {"b.txt/keep", "kept"}, {"c.txt", "c"}}},
        {"a name the file system refuses", {{"x.snarv", BuildArchive({{"a.txt", "a"}, {refused, "r"}, {"c.txt", "c"}})}},
         {"-d", "out", "x.snarv"}, {}, 2, "out/a.txt\nout/c.txt\n",
         "unsnarv: Could not create \"out/" + refused + "\": File name too long.\n"
         "unsnarv: 1 of 3 files could not be written\n",
         {{"a.txt", "a"}, {"c.txt", "c"}}},
        {"a target below a plain file", {{"x.snarv", BuildArchive({{"d\\a.txt", "a"}, {"b.txt", "b"}})}},
         {"-q", "-d", "x.snarv/out", "x.snarv"}, {}, 2, "",
         "unsnarv: Could not create folder \"x.snarv/out\": Not a directory.\n"
         "unsnarv: 2 of 2 files could not be written\n",
         {}},
        // A control: the archive itself is no file to go on after, and ends the run at once.
        {"stored data that ends early", {{"x.snarv", BuildRawArchive(3, {RawEntryFor("a.txt", 1), RawEntryFor("b.txt", 5),
                                                                        RawEntryFor("c.txt", 1)}, "ab")}},
         {"-d", "out", "x.snarv"}, {}, 2, "out/a.txt\n",
         "unsnarv: \"x.snarv\" is damaged: the stored file \"b.txt\" ends after 1 of its 5 bytes.\n",
         {{"a.txt", "a"}}},
        {"stored data that ends early over an old file, which keeps its bytes",
         {{"x.snarv", BuildRawArchive(3, {RawEntryFor("a.txt", 1), RawEntryFor("b.txt", 5), RawEntryFor("c.txt", 1)},
                                      "ab")},
          {"out/b.txt", "old b"}},
         {"-d", "out", "x.snarv"}, {}, 2, "out/a.txt\n",
         "unsnarv: \"x.snarv\" is damaged: the stored file \"b.txt\" ends after 1 of its 5 bytes.\n",
         {{"a.txt", "a"}, {"b.txt", "old b"}}},
        // Numbered as -l numbers it. Its bytes were once dropped without a word.
        {"a record without a file name that holds bytes",
         {{"x.snarv", BuildArchive({{"a.txt", "a"}, {"full\\", "four"}, {"empty\\", ""}})}},
         {"-d", "out", "x.snarv"}, {}, 1, "out/a.txt\nout/empty/\n",
         "unsnarv: skipped entry 1, \"full\\\", holds 4 bytes but has no file name\n",
         {{"a.txt", "a"}, {"empty/", ""}}},
    });
}

// Covers what happens when a target exists already, either from before the run or because an
// earlier entry of the same run wrote it. Files kept under -n leave the status at 0; an entry
// skipped because a different stored name took its place raises it to 1.
TEST(UnsnarvCommandTable, NoClobberAndKeepBoth)
{
    const std::string two = BuildArchive({{"a.txt", "new a"}, {"d\\b.txt", "new b"}});
    // Shared by the rows for -n and -k, so that the two options are seen to treat the same old
    // file differently.
    const std::map<std::string, std::string> oldA = {{"x.snarv", two}, {"out/a.txt", "old a"}};
    // Two stored names for out/x y, and the same stored name twice.
    const std::string meeting = BuildArchive({{"x y", "1"}, {"\\x y", "2"}, {"x y", "3"}});
    // The number goes before the extension, as in "a (2).txt", and to the end where there is none,
    // as in "x y (2)"; counting starts at 2 and passes over names in use. Under -n the three
    // entries that meet at "x y" end in three ways: the first is written, the second has another
    // stored name and is skipped with a line of its own, the third repeats the first name and only
    // counts as kept. So 2 of 3 were not written, 1 skipped and 1 kept. A directory at the name
    // counts as being there too.
    RunRows({
        {"-n leaves the file that is there and says so at the end", oldA, {"-n", "-d", "out", "x.snarv"}, {}, 0,
         "out/d/b.txt\n", "unsnarv: 1 of 2 files was already there and kept\n",
         {{"a.txt", "old a"}, {"d/", ""}, {"d/b.txt", "new b"}}},
        {"--no-clobber where nothing is there", {{"x.snarv", two}}, {"--no-clobber", "-q", "-d", "out", "x.snarv"}, {},
         0, "", "", {{"a.txt", "new a"}, {"d/", ""}, {"d/b.txt", "new b"}}},
        {"-n with a directory at a name", {{"x.snarv", two}, {"out/a.txt/keep", "k"}}, {"-nq", "-d", "out", "x.snarv"},
         {}, 0, "", "unsnarv: 1 of 2 files was already there and kept\n",
         {{"a.txt/", ""}, {"a.txt/keep", "k"}, {"d/", ""}, {"d/b.txt", "new b"}}},
        {"-k writes the new file beside the old one", oldA, {"-k", "-d", "out", "x.snarv"}, {}, 0,
         "out/a (2).txt\nout/d/b.txt\n", "",
         {{"a.txt", "old a"}, {"a (2).txt", "new a"}, {"d/", ""}, {"d/b.txt", "new b"}}},
        {"-k takes the next free number",
         {{"x.snarv", two}, {"out/a.txt", "old a"}, {"out/a (2).txt", "older a"}}, {"--keep-both", "-d", "out", "x.snarv"},
         {}, 0, "out/a (3).txt\nout/d/b.txt\n", "",
         {{"a.txt", "old a"}, {"a (2).txt", "older a"}, {"a (3).txt", "new a"}, {"d/", ""}, {"d/b.txt", "new b"}}},
        {"-k keeps every stored name that meets at one file", {{"x.snarv", meeting}}, {"-k", "-d", "out", "x.snarv"}, {},
         0, "out/x y\nout/x y (2)\nout/x y (3)\n", "", {{"x y", "1"}, {"x y (2)", "2"}, {"x y (3)", "3"}}},
        {"-n still names two stored names for one file", {{"x.snarv", meeting}}, {"-n", "-d", "out", "x.snarv"}, {}, 1,
         "out/x y\n",
         "unsnarv: skipped \"\\x y\": \"x y\" was written to \"out/x y\" already\n"
         "unsnarv: 2 of 3 files were not written: 1 skipped, 1 already there and kept\n",
         {{"x y", "1"}}},
        {"-n and -k together", {{"x.snarv", two}}, {"-n", "-k", "x.snarv"}, {}, 2, "",
         "unsnarv: -n and -k exclude each other\nTry 'unsnarv --help' for more information.\n", {}},
    });
}

// The viewer's folder example, with neighbours that a folder must leave out.
const std::string kTown = BuildArchive({
    {"art\\maps\\town\\y.txt", "yy\n"},
    {"art\\maps\\town\\inn\\x.txt", "x"},
    {"art\\maps\\townhall\\z.txt", "z"},
    {"art\\maps\\w.png", "w"},
    {"Art\\maps\\town\\c.txt", "case"},
    {"\\readme.txt", "r"},
    {"top.txt", ""},
});

TEST(UnsnarvCommandTable, PatternsFoldersAndExcludes)
{
    const std::map<std::string, std::string> town = {{"x.snarv", kTown}};
    // Data start 183 is 4 bytes for the count, 7 * 9 for the entries and 116 for the seven names.
    // The heading describes the whole archive and so stays the same when a pattern picks only some
    // of its files.
    const std::string header = "Archive: x.snarv\n"
                               "Entries: 7, data start: 183\n"
                               "Code page: UTF-8 (automatic)\n"
                               "\n"
                               "    Number     Position         Size  Stored path\n"
                               "----------  -----------  -----------  -----------\n";
    // The same line as the last one of the header, needed again below the rows, before the total.
    const std::string rule = "----------  -----------  -----------  -----------\n";
    // A star runs across folder separators, so art\* reaches down to art\maps\town\y.txt. A folder
    // must match whole parts of the path: art/maps/town leaves out townhall, which merely begins
    // alike. A listing keeps the entry numbers and positions of the archive, so its last rows are
    // 5 and 6, and the total adds only the listed sizes: 3 + 1 + 1 + 1 + 0 = 6. A pattern that
    // finds nothing sets status 1 even where another one found its file and that file was written.
    RunRows({
        {"a pattern takes files under their whole paths", town, {"-d", "out", "x.snarv", "*.png"}, {}, 0,
         "out/art/maps/w.png\n", "", {{"art/", ""}, {"art/maps/", ""}, {"art/maps/w.png", "w"}}},
        {"patterns and excludes", town, {"-d", "out", "x.snarv", "art\\*", "-x", "*.png", "--exclude=*\\inn\\*"}, {}, 0,
         "out/art/maps/town/y.txt\nout/art/maps/townhall/z.txt\n", "",
         {{"art/", ""}, {"art/maps/", ""}, {"art/maps/town/", ""}, {"art/maps/town/y.txt", "yy\n"},
          {"art/maps/townhall/", ""}, {"art/maps/townhall/z.txt", "z"}}},
        {"options bundled, a value after the last letter", town, {"-qd", "out", "x.snarv", "art/maps/townhall/"}, {}, 0,
         "", "", {{"townhall/", ""}, {"townhall/z.txt", "z"}}},
        {"a folder typed with slashes", town, {"-d", "out", "x.snarv", "art/maps/town"}, {}, 0,
         "out/town/y.txt\nout/town/inn/x.txt\n", "",
         {{"town/", ""}, {"town/inn/", ""}, {"town/inn/x.txt", "x"}, {"town/y.txt", "yy\n"}}},
        {"two folders and a path", town, {"-d", "out", "x.snarv", "art\\maps\\town\\inn", "Art/maps/", "\\readme.txt"}, {},
         0, "out/inn/x.txt\nout/maps/town/c.txt\nout/readme.txt\n", "",
         {{"inn/", ""}, {"inn/x.txt", "x"}, {"maps/", ""}, {"maps/town/", ""}, {"maps/town/c.txt", "case"},
          {"readme.txt", "r"}}},
        {"only an exclude", town, {"-q", "-d", "out", "x.snarv", "-x", "art\\", "-xArt\\"}, {}, 0, "", "",
         {{"readme.txt", "r"}, {"top.txt", ""}}},
        {"a listing of a pattern and an exclude", town, {"-l", "x.snarv", "*.txt", "-x", "Art\\*"}, {}, 0,
         header + "         0            0            3  art\\maps\\town\\y.txt\n"
                  "         1            3            1  art\\maps\\town\\inn\\x.txt\n"
                  "         2            4            1  art\\maps\\townhall\\z.txt\n"
                  "         5           10            1  \\readme.txt\n"
                  "         6           11            0  top.txt\n" +
             rule + "                                   6  5 files\n",
         "", {}},
        {"a folder that is not there names the nearest", town, {"-d", "out", "x.snarv", "art\\maps\\tow"}, {}, 1, "",
         "unsnarv: \"x.snarv\" holds no file or folder \"art\\maps\\tow\"; the nearest folders are "
         "\"art\\maps\\town\\\", \"art\\maps\\townhall\\\", \"Art\\maps\\town\\\"\n",
         {}},
        {"a pattern that matches nothing, beside one that does", town, {"-q", "-d", "out", "x.snarv", "*.gif", "top.txt"},
         {}, 1, "", "unsnarv: \"x.snarv\" holds nothing that matches \"*.gif\"\n", {{"top.txt", ""}}},
        {"a folder in a listing that is not there", town, {"-l", "x.snarv", "ART/"}, {}, 1,
         header + rule + "                                   0  0 files\n",
         "unsnarv: \"x.snarv\" holds no folder \"ART/\"; the nearest folders are \"Art\\\", \"art\\\"\n", {}},
    });
}

// Arguments arrive as UTF-8 while the stored names may be in another code page, so the two have to
// be brought together before they are compared. The rows do this for UTF-8 names, for CP932 when
// asked for, and for CP932 when chosen from the names.
TEST(UnsnarvCommandTable, FoldersTypedInUtf8)
{
    // U+30BD is 0x83 0x5C in CP932: its trail byte is a backslash.
    const std::string so932 = "\x83\x5C";
    // The same character in UTF-8, as a user types it and as the extracted file is named. In CP932
    // a search for the bare byte 0x5C would cut the stored name so\so.txt into 0x83, nothing, 0x83
    // and .txt, four parts instead of two.
    const std::string so = "\xE3\x82\xBD";
    const std::string utf8 = BuildArchive({{"d\xC3\xA9p\xC3\xB4t\\\xC3\xA9t\xC3\xA9\\a.txt", "a"}, {"d\xC3\xA9p\xC3\xB4t\\b.txt", "b"}});
    // The Japanese names of an archive, each file holding its number: among
    // them \u30BD\u30D5\u30C8\\\u8868\u793A\u8A2D\u5B9A.ini (17) and two maps.
    std::vector<StoredFile> names;
    // The size is read before the name is added, so each file holds its own index, counted from 0.
    // The content 17 further down identifies a file by it.
    for (const std::string& name : NameSetLabelled("Japanese").Encoded())
        names.push_back({name, std::to_string(names.size())});
    const std::string japanese = BuildArchive(names);
    // Kept as a variable because it runs three times: under each of the two locales and once more
    // in the environment the tests were started with. Only the last folder typed is kept in the
    // target; the one above it is dropped.
    const Row utf8Folder = {"a UTF-8 folder with a slash", {{"x.snarv", utf8}},
                            {"-d", "out", "x.snarv", "d\xC3\xA9p\xC3\xB4t/\xC3\xA9t\xC3\xA9"}, {}, 0,
                            "out/\xC3\xA9t\xC3\xA9/a.txt\n", "",
                            {{"\xC3\xA9t\xC3\xA9/", ""}, {"\xC3\xA9t\xC3\xA9/a.txt", "a"}}};
    // Under the C locale, or one that is not installed, what is typed beyond
    // ASCII is read as UTF-8 as well.
    for (const char* locale : {"C", "xx_XX.UTF-8"}) {
        SCOPED_TRACE(locale);
        // In force before RunRows launches the tool and for this turn of the loop only. The
        // expected row is the same for both values, so the locale must make no difference.
        const ScopedEnv lcAll("LC_ALL", locale);
        RunRows({utf8Folder});
    }
    // In the listing, data start 38 is 4 + 2 * 9 for the count and the entries, plus 9 and 7 bytes
    // for the names: the CP932 form of so takes 2 bytes where UTF-8 takes 3, so the stored bytes
    // are what counts. The exclude in the last row removes one of the two maps that the pattern
    // finds.
    RunRows({
        utf8Folder,
        {"a CP932 folder typed as the listing shows it", {{"x.snarv", BuildArchive({{so932 + "\\" + so932 + ".txt", "s"},
                                                                                   {"b\\c.txt", "c"}})}},
         {"-O", "CP932", "-d", "out", "x.snarv", so + "/"}, {}, 0, "out/" + so + "/" + so + ".txt\n", "",
         {{so + "/", ""}, {so + "/" + so + ".txt", "s"}}},
        // The folder above the one typed stays out; its trail byte 0x5C is no separator.
        {"a CP932 folder two levels deep", {{"x.snarv", BuildArchive({{so932 + "\\" + so932 + "\\a.txt", "a"}})}},
         {"-O", "CP932", "-d", "out", "x.snarv", so + "/" + so + "/"}, {}, 0, "out/" + so + "/a.txt\n", "",
         {{so + "/", ""}, {so + "/a.txt", "a"}}},
        {"a CP932 name typed as the listing shows it, in a pattern", {{"x.snarv", BuildArchive({{so932 + "\\" + so932 + ".txt", "s"},
                                                                                               {"b\\c.txt", "c"}})}},
         {"-O", "CP932", "-l", "x.snarv", "*" + so + ".txt"}, {}, 0,
         "Archive: x.snarv\nEntries: 2, data start: 38\nCode page: Japanese, CP932\n\n    Number     Position         Size  Stored path\n"
         "----------  -----------  -----------  -----------\n"
         "         0            0            1  " + so + "\\" + so + ".txt\n"
         "----------  -----------  -----------  -----------\n"
         "                                   1  1 file\n",
         "", {}},
        // Without -O the names choose CP932; what is typed is matched in the
        // page they chose, not in the one a single name would suggest.
        {"under auto, a CP932 folder typed as the listing shows it", {{"x.snarv", japanese}},
         {"-d", "out", "x.snarv", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/"}, {}, 0,
         "out/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/\xE8\xA1\xA8\xE7\xA4\xBA\xE8\xA8\xAD\xE5\xAE\x9A.ini\n", "",
         {{"\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/", ""},
          {"\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/\xE8\xA1\xA8\xE7\xA4\xBA\xE8\xA8\xAD\xE5\xAE\x9A.ini", "17"}}},
        {"under auto, a CP932 pattern and exclude in -1", {{"x.snarv", japanese}},
         {"-1", "x.snarv", "\xE3\x83\x9E\xE3\x83\x83\xE3\x83\x97/*", "-x", "*\xE6\xA3\xAE*"}, {}, 0,
         "\xE3\x83\x9E\xE3\x83\x83\xE3\x83\x97/\xE5\x9F\x8E\xE4\xB8\x8B\xE7\x94\xBA.map\n", "", {}},
    });
}

// With -p standard output carries the stored bytes and nothing else: no names, no separators, no
// newline at the end. The expected strings are therefore plain concatenations, and each error goes
// to standard error alone.
TEST(UnsnarvCommandTable, PrintingToStandardOutput)
{
    const std::string big = Big(3 << 20);
    const std::string files = BuildArchive({{"a.bin", big}, {"d\\", ""}, {"d\\b.txt", std::string("b\0b", 3)}, {"c.txt", "c"}});
    const std::map<std::string, std::string> archive = {{"x.snarv", files}};
    // Files come out in the order of the archive and not of the arguments: c.txt is asked for
    // first but follows b.txt. Cutting 2 bytes from the archive removes c.txt's only byte and the
    // last of b.txt, so the two bytes that remain of b.txt are printed before the run fails. A
    // file with a negative size likewise fails only when its turn comes, after the byte of the
    // file before it is out.
    RunRows({
        {"every file, byte for byte", archive, {"-p", "x.snarv"}, {}, 0, big + std::string("b\0b", 3) + "c", "", {}},
        {"chosen files in the directory's order", archive, {"--to-stdout", "x.snarv", "c.txt", "d/"}, {}, 0,
         std::string("b\0b", 3) + "c", "", {}},
        {"an exclude", archive, {"-p", "x.snarv", "-x", "*.bin"}, {}, 0, std::string("b\0b", 3) + "c", "", {}},
        {"from a pipe", {}, {"-p", "-", "*.txt"}, Piped(files), 0, std::string("b\0b", 3) + "c", "", {}},
        {"stored data that ends early keeps what was there", {{"x.snarv", files.substr(0, files.size() - 2)}},
         {"-p", "x.snarv", "*.txt"}, {}, 2, std::string("b\0", 2),
         "unsnarv: \"x.snarv\" is damaged: the stored file \"d\\b.txt\" ends after 2 of its 3 bytes.\n", {}},
        {"a negative size", {{"x.snarv", BuildRawArchive(2, {RawEntryFor("a", 1), RawEntryFor("b", -1)}, "a")}},
         {"-p", "x.snarv"}, {}, 2, "a", "unsnarv: \"x.snarv\" is damaged: the stored file \"b\" has a negative size (-1).\n",
         {}},
        {"a negative size in no folder", {{"x.snarv", BuildRawArchive(2, {RawEntryFor("\\a", 1), RawEntryFor("\\b", -1)}, "a")}},
         {"-p", "x.snarv"}, {}, 2, "a",
         "unsnarv: \"x.snarv\" is damaged: the stored file \"\\b\" has a negative size (-1).\n", {}},
        {"no archive", {{"x.snarv", "hello, world\n"}}, {"-p", "x.snarv"}, {}, 2, "",
         "unsnarv: \"x.snarv\" is not a snarv archive (or is damaged).\nIts first 4 bytes announce 1,819,043,176 entries, "
         "which take at least 16,371,388,588 bytes; the file has 13.\n",
         {}},
        {"-p and -d", archive, {"-p", "-d", "out", "x.snarv"}, {}, 2, "",
         "unsnarv: -d, -n and -k belong to extraction, not to -p\nTry 'unsnarv --help' for more information.\n", {}},
    });
}

// Standard output as a pipe, where the kernel cannot copy from the archive.
TEST(UnsnarvCommandTable, PrintingIntoAPipe)
{
    // 1 MiB is more than a Linux pipe holds by default, so the tool has to go on after writes that
    // took only part of the data or had to wait for cat.
    const std::string big = Big(1 << 20);
    const TestDir work;
    WriteBytes(work / "x.snarv", BuildArchive({{"a.bin", big}, {"b.txt", "b"}}));
    // The path is put in single quotes, so that the shell keeps it in one piece if it holds a
    // blank.
    const ToolResult result =
        RunTool("/bin/sh", {"-c", std::string("'") + UnsnarvPath() + "' -p x.snarv | cat"}, work.Path(),
                std::chrono::seconds(120));
    // The status of a pipeline is that of its last command, here cat. A failure of unsnarv itself
    // would show in the checks of standard error and of the output.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Compared inside EXPECT_TRUE, with only the size printed, because EXPECT_EQ would pour the
    // whole megabyte into the log on a failure.
    EXPECT_TRUE(result.out == big + "b") << result.out.size();
}

// Standard output on a full device: every command that writes there says so
// once and fails, whether its output goes out in pieces or in one copy.
TEST(UnsnarvCommandTable, AFullOrClosedStandardStreamIsOneLineAndExitTwo)
{
    const TestDir work;
    WriteBytes(work / "x.snarv", kWorked);
    // One command for each way of writing: the listings, the verdict of -t, the file contents of
    // -p and the paths an extraction prints. They share a work directory, which only the last one
    // adds to.
    for (const char* command : {"-l x.snarv", "-1 x.snarv", "--json x.snarv", "-t x.snarv", "-p x.snarv", "-d out x.snarv"}) {
        SCOPED_TRACE(command);
        // Opening /dev/full succeeds and every write to it fails for lack of space, so the error
        // appears only when buffered output is flushed. A tool that left the flush to the end of
        // the process without checking it would exit with 0. There is no pipe here, so the status
        // is that of unsnarv.
        const ToolResult result =
            RunTool("/bin/sh", {"-c", std::string("'") + UnsnarvPath() + "' " + command + " >/dev/full"}, work.Path(),
                    std::chrono::seconds(120));
        EXPECT_EQ(result.status, 2);
        // The whole of standard error is compared, so a second report of the same failure, for
        // example from a later flush, does not pass.
        EXPECT_EQ(result.err, "unsnarv: Could not write to \"standard output\": No space left on device.\n");
    }
    // The other two streams: a full standard error leaves the status to tell,
    // and '-' with standard input closed names it.
    const std::string unsnarv = std::string("'") + UnsnarvPath() + "'";
    // The archive does not exist, so the tool has something to report and nowhere to put it.
    // Failing to write the message must neither change the status nor send the text to standard
    // output.
    const ToolResult fullErr =
        RunTool("/bin/sh", {"-c", unsnarv + " -l missing.snarv 2>/dev/full"}, work.Path(), std::chrono::seconds(120));
    EXPECT_EQ(fullErr.status, 2);
    EXPECT_EQ(fullErr.out, "");
    // The shell starts the tool with descriptor 0 closed. The next file a process opens then gets
    // that number, so the exact message also shows that nothing else was read in the place of
    // standard input.
    const ToolResult closedIn = RunTool("/bin/sh", {"-c", unsnarv + " -l - <&-"}, work.Path(), std::chrono::seconds(120));
    EXPECT_EQ(closedIn.status, 2);
    EXPECT_EQ(closedIn.out, "");
    EXPECT_EQ(closedIn.err, "unsnarv: Could not read from \"standard input\": Bad file descriptor.\n");
}

// A damaged archive ends -t with status 2 at the first damaged file among those chosen, and -l or
// --json with a warning and status 1, because their listing could still be made. Files that were
// not chosen play no part in the verdict of -t.
TEST(UnsnarvCommandTable, TestingAnArchive)
{
    const std::string notArchive =
        "unsnarv: \"x.snarv\" is not a snarv archive (or is damaged).\nIts first 4 bytes announce 1,819,043,176 entries, "
        "which take at least 16,371,388,588 bytes; the file has 13.\n";
    // a.txt lies at 34..36 and b.txt at 37..38 of the worked example.
    const std::string cut = kWorked.substr(0, 36);
    // Positions add up in 32 bits with a sign. The directory takes 4 + 2 * 10 = 24 bytes, so b
    // begins at 24 + 2,147,483,647 = 2,147,483,671, which is past the limit and wraps to
    // -2,147,483,625, the offset in the expected message.
    const std::string wrapped = BuildRawArchive(2, {RawEntryFor("a", INT32_MAX), RawEntryFor("b", 1)}, "b");
    // A file of no bytes at all counts as an archive without entries, although one of three bytes
    // is refused. The cut to 38 bytes takes only the last byte of b.txt, so a test of a.txt alone
    // still finds nothing wrong. In the last row the warning covers the whole archive even though
    // the operand chose no file from it, and the line about the operand follows.
    RunRows({
        {"a good archive", {{"x.snarv", kWorked}}, {"-t", "x.snarv"}, {}, 0, "No errors found in 2 files.\n", "", {}},
        {"a good archive, quietly", {{"x.snarv", kWorked}}, {"-tq", "x.snarv"}, {}, 0, "", "", {}},
        {"an empty one", {{"x.snarv", ""}}, {"--test", "x.snarv"}, {}, 0, "No errors found in 0 files.\n", "", {}},
        {"a cut archive names its first damaged file", {{"x.snarv", cut}}, {"-t", "x.snarv"}, {}, 2, "",
         "unsnarv: \"x.snarv\" is damaged: the stored file \"a.txt\" ends 1 byte past the end of the file.\n", {}},
        {"a cut archive, where the chosen file is whole", {{"x.snarv", kWorked.substr(0, 38)}},
         {"-t", "x.snarv", "a.txt"}, {}, 0, "No errors found in 1 file.\n", "", {}},
        {"a damaged directory", {{"x.snarv", BuildRawArchive(2, {RawEntryFor("a.txt", 3)}, "abcde")}},
         {"-t", "x.snarv"}, {}, 2, "", "unsnarv: \"x.snarv\" is damaged: the directory ends inside entry 1 of 2.\n", {}},
        {"a negative size", {{"x.snarv", BuildRawArchive(2, {RawEntryFor("a", 1), RawEntryFor("b", -1)}, "a")}},
         {"-t", "x.snarv"}, {}, 2, "",
         "unsnarv: \"x.snarv\" is damaged: the stored file \"b\" has a negative size (-1).\n", {}},
        {"a position past 2 GiB", {{"x.snarv", wrapped}}, {"-t", "x.snarv", "b"}, {}, 2, "",
         "unsnarv: \"x.snarv\" is damaged: the stored file \"b\" begins before the start of the file (at offset "
         "-2,147,483,625).\n",
         {}},
        {"a negative size in no folder", {{"x.snarv", BuildRawArchive(1, {RawEntryFor("\\b", -1)}, "")}},
         {"-t", "x.snarv"}, {}, 2, "",
         "unsnarv: \"x.snarv\" is damaged: the stored file \"\\b\" has a negative size (-1).\n", {}},
        {"no archive", {{"x.snarv", "hello, world\n"}}, {"-t", "x.snarv"}, {}, 2, "", notArchive, {}},
        {"-l of a cut archive warns after the table", {{"x.snarv", cut}}, {"-l", "x.snarv"}, {}, 1,
         "Archive: x.snarv\n" + kWorkedTable,
         "unsnarv: \"x.snarv\": the file ends 3 bytes before its last stored file ends; run unsnarv -t\n", {}},
        {"--json of a negative size warns", {{"x.snarv", BuildRawArchive(1, {RawEntryFor("b", -1)}, "")}},
         {"--json", "x.snarv", "nothing"}, {}, 1,
         "{\n  \"archive\": \"x.snarv\",\n  \"entries\": 1,\n  \"dataStart\": 14,\n  \"codePage\": \"UTF-8\",\n  \"folders\": [\n    \"\"\n  ],\n"
         "  \"files\": []\n}\n",
         "unsnarv: \"x.snarv\": 1 stored file does not lie within the file; run unsnarv -t\n"
         "unsnarv: \"x.snarv\" holds no file or folder \"nothing\"; it holds no folders\n",
         {}},
    });

    // The folders of the records come and go in no order; -t chooses what an
    // extraction would, folder by folder.
    const std::string shuffled = BuildArchive({{"a\\1.txt", "1"}, {"b\\1.txt", "2"}, {"a\\2.txt", "3"},
                                               {"a\\b\\3.txt", "4"}, {"b\\2.txt", "5"}, {"4.txt", "6"}});
    // A stored name that is a pattern too: once the stored names are known it
    // takes its own file alone, not a1.txt.
    const std::string bracketed = BuildArchive({{"a1.txt", "1"}, {"a[1].txt", "2"}});
    // Under auto the Japanese names choose CP932, where \x83\x5C is one
    // character: the last backslash byte of the last name is no separator, so
    // its file lies in the folder of that character. The archive lacks that
    // file's last byte.
    const std::string so932 = "\x83\x5C";
    const std::string so = "\xE3\x82\xBD";
    // The whole Japanese set is needed for the choice of the code page. With the last name alone
    // there might be too little to go by, and its 0x5C bytes could be taken for separators.
    std::vector<StoredFile> japanese;
    for (const std::string& name : NameSetLabelled("Japanese").Encoded())
        japanese.push_back({name, std::to_string(japanese.size())});
    // Added last on purpose: its single byte then closes the archive and is the one that the cut
    // below removes.
    japanese.push_back({so932 + "\\" + so932 + ".txt", "s"});
    std::string japaneseCut = BuildArchive(japanese);
    // Only the file added last is damaged by this; the named set before it stays whole, so a
    // folder from that set must still pass.
    japaneseCut.pop_back();
    const std::string soft = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/"; // ソフト/, which holds file 17
    // a/ takes 1.txt, 2.txt and b\3.txt, 3 files that do not lie next to each other in the
    // archive. In the second row b/ and a/b/ hold three files, and the exclude leaves b\1.txt and
    // a\b\3.txt. The last two rows use one archive and differ only in the folder, which decides
    // whether the damaged file is tested at all.
    RunRows({
        {"a folder among shuffled ones", {{"x.snarv", shuffled}}, {"-t", "x.snarv", "a/"}, {}, 0,
         "No errors found in 3 files.\n", "", {}},
        {"two folders among shuffled ones, one excluded below", {{"x.snarv", shuffled}},
         {"-t", "x.snarv", "b/", "a/b/", "-x", "*2.txt"}, {}, 0, "No errors found in 2 files.\n", "", {}},
        {"a stored name that is a pattern too", {{"x.snarv", bracketed}}, {"-t", "x.snarv", "a[1].txt"}, {}, 0,
         "No errors found in 1 file.\n", "", {}},
        {"under auto, a CP932 folder before the cut file", {{"x.snarv", japaneseCut}}, {"-t", "x.snarv", soft}, {}, 0,
         "No errors found in 1 file.\n", "", {}},
        {"under auto, the cut file in a folder a trail byte hides", {{"x.snarv", japaneseCut}},
         {"-t", "x.snarv", so + "/"}, {}, 2, "",
         "unsnarv: \"x.snarv\" is damaged: the stored file \"" + so + "\\" + so +
             ".txt\" ends 1 byte past the end of the file.\n",
         {}},
    });
}

// 20,000 stored paths of about 70 bytes: 1.4 MiB of -1's lines, which go
// through the output's buffer one at a time.
std::vector<StoredFile> ManyNameFiles()
{
    std::vector<StoredFile> files;
    // The index at the end makes each name unique, and the letter changes from line to line, so
    // that a line lost, doubled or moved where the buffer is emptied shows up. The names have 68
    // to 72 bytes.
    for (int i = 0; i < 20000; ++i)
        files.push_back({"folder\\" + std::string(60, static_cast<char>('a' + i % 26)) + std::to_string(i), ""});
    return files;
}
std::string ManyNames() { return BuildArchive(ManyNameFiles()); }
// Builds the lines from the same files as the archive, so the two cannot drift apart. -1 prints a
// slash where the name stores a backslash, so the 7 bytes of the stored folder are cut off and
// written anew.
std::string ManyNamesListed()
{
    std::string lines;
    for (const StoredFile& file : ManyNameFiles())
        lines += "folder/" + file.storedName.substr(7) + "\n";
    return lines;
}

// Pins the wording for one and for many. The noun follows the total and the verb follows the first
// number: "1 of 2 files was", "1 of 1 file was", "2 of 2 files were". The other rows hold the long
// options to the results of the short ones.
TEST(UnsnarvCommandTable, LongSpellingsRepeatsAndTheWordsForOneOrMany)
{
    const std::string one = BuildArchive({{"a.txt", "new"}});
    const std::string noFile = "unsnarv: \"x.snarv\" holds no file or folder \"nothing\"; it holds no folders\n";
    // In the archive with the size -100, b begins at 1 and c at 1 - 100 = -99, and the total is 1
    // - 100 + 1 = -98. The data starts at 34, so c would begin at -65 in the file; together with
    // b, whose size is negative, that makes the 2 files of the warning. The long names are checked
    // in both listings, because one of 2 MiB does not fit the buffer even when it is empty and
    // needs a path of its own.
    RunRows({
        {"--list", {{"x.snarv", kWorked}}, {"--list", "x.snarv"}, {}, 0, "Archive: x.snarv\n" + kWorkedTable, "", {}},
        {"--quiet and --directory=", {{"x.snarv", kWorked}}, {"--quiet", "--directory=out", "x.snarv"}, {}, 0, "", "",
         kWorkedTree},
        {"--directory and its value apart", {{"x.snarv", kWorked}}, {"--directory", "out", "x.snarv"}, {}, 0,
         "out/a.txt\nout/d/b.txt\n", "", kWorkedTree},
        {"-n twice, one file already there", {{"x.snarv", one}, {"out/a.txt", "old"}}, {"-n", "-n", "-d", "out", "x.snarv"},
         {}, 0, "", "unsnarv: 1 of 1 file was already there and kept\n", {{"a.txt", "old"}}},
        {"-n where every file is there", {{"x.snarv", kWorked}, {"out/a.txt", "old a"}, {"out/d/b.txt", "old b"}},
         {"-nq", "-d", "out", "x.snarv"}, {}, 0, "", "unsnarv: 2 of 2 files were already there and kept\n",
         {{"a.txt", "old a"}, {"d/", ""}, {"d/b.txt", "old b"}}},
        {"-t of a name that is not there", {{"x.snarv", one}}, {"-t", "x.snarv", "nothing"}, {}, 1,
         "No errors found in 0 files.\n", noFile, {}},
        {"-p of a name that is not there", {{"x.snarv", one}}, {"-p", "x.snarv", "nothing"}, {}, 1, "", noFile, {}},
        // Sizes add up to positions: the size -100 puts c before the start of the file.
        {"-l of a negative size and position",
         {{"x.snarv", BuildRawArchive(3, {RawEntryFor("a", 1), RawEntryFor("b", -100), RawEntryFor("c", 1)}, "ac")}},
         {"-l", "x.snarv"}, {}, 1,
         "Archive: x.snarv\nEntries: 3, data start: 34\nCode page: UTF-8 (automatic)\n\n"
         "    Number     Position         Size  Stored path\n"
         "----------  -----------  -----------  -----------\n"
         "         0            0            1  a\n"
         "         1            1         -100  b\n"
         "         2          -99            1  c\n"
         "----------  -----------  -----------  -----------\n"
         "                                 -98  3 files\n",
         "unsnarv: \"x.snarv\": 2 stored files do not lie within the file; run unsnarv -t\n", {}},
        // Longer than the output's buffer of 1 MiB, in one piece and in a row.
        {"-1 of a name of 2 MiB", {{"x.snarv", BuildArchive({{std::string(2 << 20, 'n'), "x"}})}}, {"-1", "x.snarv"}, {},
         0, std::string(2 << 20, 'n') + "\n", "", {}},
        {"-l of a name of 2 MiB", {{"x.snarv", BuildArchive({{std::string(2 << 20, 'n'), "x"}})}}, {"-l", "x.snarv"}, {},
         0,
         "Archive: x.snarv\nEntries: 1, data start: " + std::to_string(4 + 9 + (2 << 20)) + // the count, an entry
             "\nCode page: UTF-8 (automatic)\n\n    Number     Position         Size  Stored path\n"
             "----------  -----------  -----------  -----------\n"
             "         0            0            1  " + std::string(2 << 20, 'n') + "\n"
             "----------  -----------  -----------  -----------\n"
             "                                   1  1 file\n",
         "", {}},
        {"-1 of more than the buffer holds, a line at a time", {{"x.snarv", ManyNames()}}, {"-1", "x.snarv"}, {}, 0,
         ManyNamesListed(), "", {}},
        {"-l of an archive one byte short", {{"x.snarv", kWorked.substr(0, kWorked.size() - 1)}}, {"-l", "x.snarv"}, {},
         1, "Archive: x.snarv\n" + kWorkedTable,
         "unsnarv: \"x.snarv\": the file ends 1 byte before its last stored file ends; run unsnarv -t\n", {}},
    });
    // Help wins over the version, in either order.
    const TestDir work;
    // The output of this run is the yardstick for the two below, so the test does not have to
    // repeat the text of the help.
    const ToolResult help = RunUnsnarv({"--help"}, work.Path(), std::chrono::seconds(120));
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: unsnarv")) << help.out;
    for (const std::vector<std::string>& both :
         {std::vector<std::string>{"--help", "--version"}, {"--version", "--help"}}) {
        SCOPED_TRACE(both[0] + " " + both[1]);
        const ToolResult result = RunUnsnarv(both, work.Path(), std::chrono::seconds(120));
        EXPECT_EQ(result.status, 0);
        // The output must be the help and nothing more: a version line before or after it would
        // make the strings differ.
        EXPECT_EQ(result.out, help.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST(UnsnarvCommandTable, NamesOnlyAndJson)
{
    const std::string so932 = "\x83\x5C";
    const std::string so = "\xE3\x82\xBD";
    // One name whose trail bytes are backslashes and one with a control character. The names take
    // 9 and 8 bytes, which gives the data start 4 + 2 * 9 + 17 = 39.
    const std::string cp932 = BuildArchive({{so932 + "\\" + so932 + ".txt", "s"}, {"b\\c\x01.txt", "c"}});
    // On a damaged directory -1 has already printed a.txt when it meets the gap, so standard
    // output is not empty although the status is 2. On a file that is no archive it prints
    // nothing. The code page typed as cp932 comes back as CP932 in the JSON.
    RunRows({
        {"-1 lists the stored paths", {{"x.snarv", kTown}}, {"-1", "x.snarv"}, {}, 0,
         "art/maps/town/y.txt\nart/maps/town/inn/x.txt\nart/maps/townhall/z.txt\nart/maps/w.png\n"
         "Art/maps/town/c.txt\n/readme.txt\ntop.txt\n",
         "", {}},
        {"-l1 with a pattern", {{"x.snarv", kTown}}, {"-l1", "x.snarv", "*.png", "top.txt"}, {}, 0,
         "art/maps/w.png\ntop.txt\n", "", {}},
        {"--names-only decoded, controls hidden", {{"x.snarv", cp932}}, {"--names-only", "-O", "CP932", "x.snarv"}, {}, 0,
         so + "/" + so + ".txt\nb/c?.txt\n", "", {}},
        {"-1 of a damaged directory: what was read", {{"x.snarv", BuildRawArchive(2, {RawEntryFor("a.txt", 3)}, "abcde")}},
         {"-1", "x.snarv"}, {}, 2, "a.txt\n", "unsnarv: \"x.snarv\" is damaged: the directory ends inside entry 1 of 2.\n",
         {}},
        {"-1 of no archive", {{"x.snarv", "abc"}}, {"-1", "x.snarv"}, {}, 2, "",
         "unsnarv: \"x.snarv\" is not a snarv archive (or is damaged).\nThe file is too short to hold the entry count.\n",
         {}},
        {"--json names the code page and every file's whole path", {{"x.snarv", cp932}}, {"--json", "-O", "cp932", "x.snarv"},
         {}, 0,
         "{\n  \"archive\": \"x.snarv\",\n  \"entries\": 2,\n  \"dataStart\": 39,\n  \"codePage\": \"CP932\",\n"
         "  \"folders\": [\n    \"" + so + "\\\\\",\n    \"b\\\\\"\n  ],\n"
         "  \"files\": [\n"
         "    {\"number\": 0, \"path\": \"" + so + "\\\\" + so + ".txt\", \"name\": \"" + so +
             ".txt\", \"folder\": \"" + so + "\\\\\", \"size\": 1, \"position\": 0},\n"
         "    {\"number\": 1, \"path\": \"b\\\\c\\u0001.txt\", \"name\": \"c\\u0001.txt\", \"folder\": \"b\\\\\", "
         "\"size\": 1, \"position\": 1}\n  ]\n}\n",
         "", {}},
        {"-1 and --json", {{"x.snarv", kTown}}, {"-1", "--json", "x.snarv"}, {}, 2, "",
         "unsnarv: -1 and --json are two forms of a listing: choose one\nTry 'unsnarv --help' for more information.\n", {}},
    });
}


// Names that a shell, xargs or a pattern would take for something else: a
// space, the wildcards, a control character, a CP932 name whose trail bytes
// are backslashes, a folder path, a name in no folder; and beside each, a name
// that the wildcards would match.
const std::string kSo932 = "\x83\x5C";
const std::string kSo = "\xE3\x82\xBD";
// Each file holds one character of its own, so the output of -p tells exactly which files were
// chosen, how often and in which order. A change to the list has to keep the contents distinct,
// and the data start of 231 and the entry numbers in the rows below depend on it.
std::vector<StoredFile> XargsFiles()
{
    return {
        {"a b.txt", "1"},   {"st*r.txt", "2"},  {"stXr.txt", "3"},  {"q?.txt", "4"},
        {"qQ.txt", "5"},    {"br[1].txt", "6"}, {"br1.txt", "7"},   {"sub\\x y\\z.txt", "8"},
        {kSo932 + "\\" + kSo932 + ".txt", "9"}, {"c\x01.txt", "A"}, {"cX.txt", "B"},
        {"\\top.txt", "C"}, {"d", "D"},         {"d\\e.txt", "E"},
    };
}
// What -p prints when every file is chosen once: 123456789ABCDE, in the order of the archive.
std::string XargsAll()
{
    std::string all;
    for (const StoredFile& file : XargsFiles())
        all += file.content;
    return all;
}

// Whatever -1 or -0 prints must, when typed again as an operand, choose the file it came from. An
// operand is therefore looked up as a stored path first, in its stored or its printed form, and
// counts as a folder or a pattern only when no file has that path.
TEST(UnsnarvCommandTable, NamesOnlyLinesAreOperandsAgain)
{
    const std::map<std::string, std::string> archive = {{"x.snarv", BuildArchive(XargsFiles())}};
    // Ends each name with a zero byte, the last one included. The character is appended as a char,
    // since a string literal "\0" would count as empty here.
    const auto Nul = [](const std::vector<std::string>& names) {
        std::string nul;
        for (const std::string& name : names)
            nul += name + '\0';
        return nul;
    };
    std::vector<std::string> stored;
    for (const StoredFile& file : XargsFiles())
        stored.push_back(file.storedName);
    const std::string nul = Nul(stored);
    // As a pattern br[1].txt would match br1.txt and give 7; as a stored path it gives 6. c?.txt
    // is what -1 prints for the name with the control character, so it yields A alone and not
    // cX.txt as well. d is both a file and a folder, and the file comes first. st?r.txt is
    // nobody's path and so stays a pattern, which finds 2 and 3. The same rule holds for excludes:
    // st* without the file st*r.txt leaves 3.
    RunRows({
        {"-1 puts '/' between folders, in the page asked for", archive, {"-1", "-O", "CP932", "x.snarv"}, {}, 0,
         "a b.txt\nst*r.txt\nstXr.txt\nq?.txt\nqQ.txt\nbr[1].txt\nbr1.txt\nsub/x y/z.txt\n" + kSo + "/" + kSo +
             ".txt\nc?.txt\ncX.txt\n/top.txt\nd\nd/e.txt\n",
         "", {}},
        {"-0 puts out the stored names byte for byte", archive, {"-0", "x.snarv"}, {}, 0, nul, "", {}},
        {"--null with a pattern", archive, {"--null", "x.snarv", "*.txt", "-x", "*X*"}, {}, 0,
         Nul({"a b.txt", "st*r.txt", "q?.txt", "qQ.txt", "br[1].txt", "br1.txt", "sub\\x y\\z.txt",
              kSo932 + "\\" + kSo932 + ".txt", "c\x01.txt", "\\top.txt", "d\\e.txt"}),
         "", {}},
        {"-0 and --json", archive, {"-0", "--json", "x.snarv"}, {}, 2, "",
         "unsnarv: -0 and --json are two forms of a listing: choose one\nTry 'unsnarv --help' for more information.\n",
         {}},
        {"a stored path with a star takes itself alone", archive, {"-p", "x.snarv", "st*r.txt"}, {}, 0, "2", "", {}},
        {"a stored path with a question mark", archive, {"-p", "x.snarv", "q?.txt"}, {}, 0, "4", "", {}},
        {"a stored path with a set takes itself, not what the set matches", archive, {"-p", "x.snarv", "br[1].txt"}, {},
         0, "6", "", {}},
        {"a hidden control as -1 shows it", archive, {"-p", "x.snarv", "c?.txt"}, {}, 0, "A", "", {}},
        {"a file and a folder of one name: the file alone", archive, {"-p", "x.snarv", "d"}, {}, 0, "D", "", {}},
        {"a stored path as -1 shows it, in a folder", archive, {"-p", "x.snarv", "sub/x y/z.txt"}, {}, 0, "8", "", {}},
        {"the CP932 path as -1 shows it", archive, {"-p", "-O", "CP932", "x.snarv", kSo + "/" + kSo + ".txt"}, {}, 0,
         "9", "", {}},
        {"the CP932 path as -0 gives it", archive, {"-p", "-O", "CP932", "x.snarv", kSo932 + "\\" + kSo932 + ".txt"}, {},
         0, "9", "", {}},
        {"an exclude that is a stored path leaves out that file alone", archive,
         {"-p", "x.snarv", "st*", "-x", "st*r.txt"}, {}, 0, "3", "", {}},
        {"extraction of a stored path with a star", archive, {"-d", "out", "x.snarv", "st*r.txt"}, {}, 0,
         "out/st*r.txt\n", "", {{"st*r.txt", "2"}}},
        {"-1 of a stored path with a set", archive, {"-1", "x.snarv", "br[1].txt"}, {}, 0, "br[1].txt\n", "", {}},
        {"-l of a stored path with a star", archive, {"-l", "x.snarv", "st*r.txt"}, {}, 0,
         "Archive: x.snarv\nEntries: 14, data start: 231\nCode page: Japanese, CP932 (automatic)\n\n"
         "    Number     Position         Size  Stored path\n"
         "----------  -----------  -----------  -----------\n"
         "         1            1            1  st*r.txt\n"
         "----------  -----------  -----------  -----------\n"
         "                                   1  1 file\n",
         "", {}},
        {"--json of a stored path with a question mark", archive, {"--json", "x.snarv", "q?.txt", "nothing*"}, {}, 1,
         "{\n  \"archive\": \"x.snarv\",\n  \"entries\": 14,\n  \"dataStart\": 231,\n  \"codePage\": \"CP932\",\n"
         "  \"folders\": [\n    \"\",\n    \"sub\\\\x y\\\\\",\n    \"" + kSo + "\\\\\",\n    \"d\\\\\"\n  ],\n"
         "  \"files\": [\n    {\"number\": 3, \"path\": \"q?.txt\", \"name\": \"q?.txt\", \"folder\": \"\", \"size\": 1, "
         "\"position\": 3}\n  ]\n}\n",
         "unsnarv: \"x.snarv\" holds nothing that matches \"nothing*\"\n", {}},
        // Controls: what is no stored path is a pattern, as it always was.
        {"a pattern that is no stored path", archive, {"-p", "x.snarv", "st?r.txt"}, {}, 0, "23", "", {}},
        {"a folder is still a folder", archive, {"-p", "x.snarv", "sub"}, {}, 0, "8", "", {}},
        {"-1 and -0 together are -0", archive, {"-10", "x.snarv", "d"}, {}, 0, std::string("d\0", 2), "", {}},
        {"-0 and -p", archive, {"-0", "-p", "x.snarv"}, {}, 2, "",
         "unsnarv: -l, -p and -t exclude each other: choose one\nTry 'unsnarv --help' for more information.\n", {}},
        // -1 lists an empty folder's own entry as "e/": its line chose something.
        {"-p of an empty folder's own entry", {{"x.snarv", BuildArchive({{"e\\", ""}, {"a", "1"}})}},
         {"-p", "x.snarv", "e/"}, {}, 0, "", "", {}},
        {"--null takes no value", archive, {"--null=yes", "x.snarv"}, {}, 2, "",
         "unsnarv: option --null takes no value\nTry 'unsnarv --help' for more information.\n", {}},
    });
}

// The lines through xargs, as people use them: every listed file is chosen,
// each once, and nothing else.
TEST(UnsnarvCommandTable, NamesOnlyThroughXargs)
{
    const TestDir work;
    WriteBytes(work / "x.snarv", BuildArchive(XargsFiles()));
    const std::string unsnarv = std::string("'") + UnsnarvPath() + "'";
    // A shell command and the exact standard output expected from it; run below adds the leading
    // unsnarv, so the command begins with that tool's arguments.
    struct Pipeline {
        std::string command; ///< U stands for unsnarv
        std::string out;
    };
    // With -d or -0 xargs splits at newlines or zero bytes alone; otherwise it would also split at
    // the blank in "a b.txt". With -n 1 the tool runs once for each name and must give the same
    // bytes as a single run with all of them. The last command extracts into out, which the end of
    // the test reads, and then tests all 14 files, d\e.txt included.
    const Pipeline pipelines[] = {
        {"-1 x.snarv | xargs -d '\\n' U -p x.snarv", XargsAll()},
        {"-0 x.snarv | xargs -0 U -p x.snarv", XargsAll()},
        {"-O CP932 -1 x.snarv | xargs -d '\\n' U -O CP932 -p x.snarv", XargsAll()},
        {"-O CP932 -0 x.snarv | xargs -0 U -O CP932 -p x.snarv", XargsAll()},
        {"-1 x.snarv 'st*' | xargs -d '\\n' U -p x.snarv", "23"},
        {"-1 x.snarv | grep -F '[' | xargs -d '\\n' U -p x.snarv", "6"},
        {"-O CP932 -1 x.snarv | grep -F '" + kSo + "' | xargs -d '\\n' U -O CP932 -p x.snarv", "9"},
        {"-0 x.snarv | grep -z -F '?' | xargs -0 U -p x.snarv", "4"},
        {"-1 x.snarv | xargs -d '\\n' -n 1 U -p x.snarv", XargsAll()},
        {"-0 x.snarv | xargs -0 -n 1 U -p x.snarv", XargsAll()},
        // The file d and the folder d cannot both be written: the folder stays out.
        {"-1 x.snarv -x d/ | xargs -d '\\n' U -d out -q x.snarv && U -1 x.snarv | xargs -d '\\n' U -t x.snarv",
         "No errors found in 14 files.\n"},
    };
    // Standard error is shared by every command of the pipeline, so requiring it to be empty also
    // covers the first unsnarv, whose status the shell drops.
    const auto run = [&](const Pipeline& pipeline) {
        std::string command = pipeline.command;
        // The blanks on both sides keep the search away from the U of UTF-8. Only the letter
        // itself is replaced, so the blanks stay in place, and the search goes on from there until
        // no U is left.
        for (std::size_t at = 0; (at = command.find(" U ", at)) != std::string::npos;)
            command.replace(at + 1, 1, unsnarv);
        // Put in front after the replacement, because the first command has no U to stand for it.
        command = unsnarv + " " + command;
        SCOPED_TRACE(command);
        const ToolResult result = RunTool("/bin/sh", {"-c", command}, work.Path(), std::chrono::seconds(120));
        // This is the status of the last xargs, which is not 0 when one of the runs it started
        // failed.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, pipeline.out);
    };
    for (const Pipeline& pipeline : pipelines)
        run(pipeline);
    // Bytes that do not decode: -1 shows them as U+FFFD, so its line takes every
    // name shown alike; -0's bytes take their own file alone.
    WriteBytes(work / "y.snarv", BuildArchive({{"caf\xE9.txt", "1"}, {"caf\xE8.txt", "2"}, {"caf?.txt", "3"}}));
    // The first two names each hold a byte that is not valid UTF-8, so -1 prints the same line for
    // both, and that line chooses 1 and 2 together. Given one at a time, the three lines yield 12,
    // 12 and 3, since caf?.txt is a stored path and not a pattern. grep runs in the C locale
    // because it has to find a single byte that is no character in UTF-8.
    const Pipeline undecodable[] = {
        {"-O UTF-8 -0 y.snarv | LC_ALL=C grep -z -F '\xE8' | xargs -0 U -O UTF-8 -p y.snarv", "2"},
        {"-O UTF-8 -0 y.snarv | xargs -0 -n 1 U -O UTF-8 -p y.snarv", "123"},
        {"-O UTF-8 -1 y.snarv | head -n 1 | xargs -d '\\n' U -O UTF-8 -p y.snarv", "12"},
        {"-O UTF-8 -1 y.snarv | xargs -d '\\n' -n 1 U -O UTF-8 -p y.snarv", "12123"},
    };
    for (const Pipeline& pipeline : undecodable)
        run(pipeline);
    // Every file extracted once, where its stored path says.
    const Tree extracted = {{"a b.txt", "1"}, {"br1.txt", "7"},       {"br[1].txt", "6"},   {"c\x01.txt", "A"},
                            {"cX.txt", "B"},  {"d", "D"},             {"q?.txt", "4"},      {"qQ.txt", "5"},
                            {"st*r.txt", "2"}, {"stXr.txt", "3"},     {"sub/", ""},         {"sub/x y/", ""},
                            {"sub/x y/z.txt", "8"}, {"top.txt", "C"}, {kSo + "/", ""},      {kSo + "/" + kSo + ".txt", "9"}};
    // Reads what the last of the pipelines wrote, so it has to come after that loop. d is a file
    // here, as the folder of that name was excluded, and the name \top.txt has lost its leading
    // backslash.
    EXPECT_EQ(ReadTree(work.Path() / "out"), extracted);
}

} // namespace
} // namespace vantrel::test
