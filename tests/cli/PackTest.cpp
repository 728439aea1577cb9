// SPDX-License-Identifier: GPL-3.0-or-later
// snarv, the packer, run as a user runs it: what it stores, in which order,
// what it refuses, what it leaves standing, and the promise that an unpacked
// archive packs again to the same bytes.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "SkipReasons.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// Runs the packer as a separate process on small trees and judges it by exit status, messages and
// the bytes of the archive it leaves. The helper below starts it in the test's directory, so
// relative paths in arguments and messages mean places there. Results are checked either against
// bytes from the archive builder or as a list of names and sizes that Directory reads back in this
// process. Repack goes the whole way round, unpacking with unsnarv and packing again with --like,
// and keeps both archives for comparison.
ToolResult Snarv(const std::vector<std::string>& args, const fs::path& workDir)
{
    return RunTool(SNARV_PATH, args, workDir, std::chrono::seconds(60));
}

/// An entry as it stands in an archive.
struct Stored {
    // The raw stored bytes, not decoded: a name packed in CP932 is compared in CP932.
    std::string name;
    std::int32_t size = 0;
    friend bool operator==(const Stored&, const Stored&) = default;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Stored.
// Printing the name through PrintToString escapes bytes that are not printable, which names in old
// code pages often contain.
void PrintTo(const Stored& s, std::ostream* os) { *os << testing::PrintToString(s.name) << " (" << s.size << ")"; }

// Reads the archive through the same visitor that the program's own directory reader offers,
// collecting entries in stored order. The order is part of what the tests compare, so nothing is
// sorted here.
std::vector<Stored> Directory(const fs::path& archive)
{
    struct Collect final : DirectoryVisitor {
        // The name is copied into a string the collector owns, so the list can be returned after
        // the stream and the file are gone.
        void Entry(const DirectoryEntry& entry) override { entries.push_back({std::string(entry.storedName), entry.nSize}); }
        std::vector<Stored> entries;
    } collect;
    File file = File::OpenForReading(archive.string());
    LoadStream in(file);
    // VisitDirectory wants a place for both numbers; only the entries matter here.
    std::int32_t count = 0, dataStart = 0;
    VisitDirectory(in, count, dataStart, collect);
    return collect.entries;
}

void MakeFile(const fs::path& path, const std::string& bytes)
{
    // The path must have a parent, which is created with all folders above it; folders already
    // there are no error.
    fs::create_directories(path.parent_path());
    WriteBytes(path, bytes);
}

/// unsnarv -O page -d dir old, then snarv --like old -C dir new .: the promise.
struct Repack {
    // Lives as long as the Repack, so the tests can still read both archives after the constructor
    // has run the two tools.
    TestDir dir;
    ToolResult unpacked;
    ToolResult packed;

    // The page is given to unsnarv only. The packer has to work it out from the old archive,
    // unless `extra` names it. Neither status is checked here; the tests do that, unpacking first.
    Repack(const std::string& archive, const std::string& page, const std::vector<std::string>& extra = {})
    {
        WriteBytes(dir / "old.snarv", archive);
        unpacked = RunUnsnarv({"-q", "-O", page, "-d", "tree", "old.snarv"}, dir.Path());
        fs::create_directories(dir.Path() / "tree"); // an archive of no files makes none
        std::vector<std::string> args = {"-q", "--like", "old.snarv", "-C", "tree"};
        // The extra options go in before the new archive's name and the path, so that the last two
        // arguments stay the operands.
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"new.snarv", "."});
        packed = Snarv(args, dir.Path());
    }
    std::string Old() const { return ReadBytes(dir / "old.snarv"); }
    std::string New() const { return ReadBytes(dir / "new.snarv"); }
};

// An entry whose name field is given byte for byte, including the last byte, where a NUL usually
// stands. The length recorded is one less than the field: "nonul" has 5 bytes, gets length 4, and
// its last letter takes the NUL's place. The field must not be empty, or the length would come out
// as -1.
RawEntry Field(std::int32_t size, std::string field)
{
    // Braced initializers are evaluated from left to right, so the size is read before the string
    // is moved from.
    return {size, static_cast<std::int32_t>(field.size() - 1), std::move(field)};
}

TEST(PackTest, AnUnpackedArchivePacksLikeItToTheSameBytes)
{
    struct Row {
        const char* label;
        std::string page; // as unsnarv -O is given it
        std::string archive;
        std::vector<std::string> snarvArgs = {}; // where the page Automatic finds is not the one unpacked in
    };
    const std::string kana = "\x83\x51\x81\x5B\x83\x80"; // ゲーム in CP932
    // Each row holds something that a walk over the unpacked tree alone could not give back: the
    // order of entries, folder entries beside files, bytes after a NUL, or names that unsnarv has
    // to change on disk. "100%41.txt", for one, must be told apart from an escape that unsnarv
    // wrote itself. Names with NULs inside are built with an explicit length, since a plain
    // literal would end at the first one.
    const Row rows[] = {
        {"the worked example", "auto", BuildArchive({{"a.txt", "abc"}, {"d\\b.txt", "de"}})},
        {"an order no walk gives", "auto",
         BuildArchive({{"z.txt", "z"}, {"b\\y.txt", "y"}, {"a.txt", "a"}, {"b\\a\\x.txt", "x"}, {"B.txt", "B"}})},
        {"folder entries, empty folders and folder entries of full folders", "auto",
         BuildArchive({{"e\\", ""}, {"d\\f.txt", "f"}, {"d\\", ""}, {"e\\g\\", ""}, {"h\\i\\j\\", ""}})},
        {"a folder entry between the files of its folder", "auto",
         BuildArchive({{"d\\a", "1"}, {"d\\", ""}, {"d\\b", "2"}})},
        {"name fields with bytes after their NUL, and one without a NUL", "auto",
         BuildRawArchive(3,
                         {Field(1, std::string("a.txt\0junk", 10)), Field(0, std::string("d\\\0\xFF", 4)),
                          Field(2, std::string("d\\b.txt\0\0", 9)), },
                         "122") + ""},
        {"a name field without a NUL", "auto", BuildRawArchive(2, {Field(1, "nonul"), RawEntryFor("x", 1)}, "ab")},
        {"Japanese names in CP932", "CP932",
         BuildArchive({{kana + "\\" + kana + ".txt", "j"}, {"\x83\x5C\\\x95\x5C.txt", "so-hyo"}, {"a.txt", "a"}})},
        {"Western names in CP1252", "CP1252", BuildArchive({{"caf\xE9\\men\xFC.txt", "m"}, {"\xC0.txt", "A"}})},
        {"Korean names in CP949", "CP949", BuildArchive({{"\xB0\xA1\\\xB3\xAA.txt", "k"}})},
        {"bytes that do not decode, and '%' before hex digits", "UTF-8",
         BuildArchive({{"caf\xE9.txt", "1"}, {"100%41.txt", "2"}, {"%25\\%E9", "3"}, {"x\\\xFF\xFE", "4"}}),
         {"-O", "UTF-8"}},
        {"a file name that is a dot", "auto", BuildArchive({{"d\\.", "dot"}, {"d\\..x", "dots"}})},
        {"a name without a folder, a forward slash, a doubled backslash, a dot folder", "auto",
         BuildArchive({{"\\readme.txt", "r"}, {"a/b.txt", "ab"}, {"c\\\\d.txt", "cd"}, {"e\\.\\f.txt", "ef"}})},
        {"a name that ends with a backslash at the top", "auto", BuildArchive({{"\\", ""}, {"a", "a"}})},
        {"empty files and an empty archive's neighbour", "auto", BuildArchive({{"empty", ""}, {"d\\empty", ""}})},
        {"no entries", "auto", BuildArchive({})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Repack repack(row.archive, row.page, row.snarvArgs);
        // Unpacking is checked first, because a failure there would show up as a confusing
        // difference in the packed bytes.
        ASSERT_EQ(repack.unpacked.status, 0) << repack.unpacked.err;
        ASSERT_EQ(repack.packed.status, 0) << repack.packed.err;
        // No warning may appear either: nothing in these rows is lost or guessed.
        EXPECT_EQ(repack.packed.err, "");
        EXPECT_EQ(repack.New(), repack.Old());
    }
}

TEST(PackTest, BytesAfterTheLastStoredFileAreDroppedWithAWord)
{
    const std::string stored = BuildArchive({{"a.txt", "abc"}, {"d\\b.txt", "de"}});
    // "trailing bytes" is 14 bytes long, the number the message must give. The loss is only
    // reported, so the status stays 0.
    const Repack repack(stored + "trailing bytes", "auto");
    ASSERT_EQ(repack.unpacked.status, 0) << repack.unpacked.err;
    EXPECT_EQ(repack.packed.status, 0);
    EXPECT_NE(repack.packed.err.find("the 14 bytes after the last stored file of \"old.snarv\" are not packed"),
              std::string::npos)
        << repack.packed.err;
    EXPECT_EQ(repack.New(), stored);
}

// With one file changed, its entry's size field and the data from that file
// on differ, and nothing else.
TEST(PackTest, AChangedFileChangesItsSizeAndTheDataFromItOn)
{
    // The changed file is neither first nor last, so there is unchanged data on both sides of it,
    // and a folder entry closes the directory.
    const std::vector<StoredFile> files = {{"a.txt", "aaaa"}, {"d\\b.txt", "bb"}, {"d\\c.txt", "c"}, {"e\\", ""}};
    TestDir dir;
    WriteBytes(dir / "old.snarv", BuildArchive(files));
    ASSERT_EQ(RunUnsnarv({"-q", "-d", "tree", "old.snarv"}, dir.Path()).status, 0);
    WriteBytes(dir / "tree/d/b.txt", "a longer b");
    const ToolResult packed = Snarv({"-q", "--like", "old.snarv", "-C", "tree", "new.snarv", "."}, dir.Path());
    ASSERT_EQ(packed.status, 0) << packed.err;

    std::vector<StoredFile> changed = files;
    changed[1].content = "a longer b";
    const std::string expected = BuildArchive(changed);
    const std::string old = ReadBytes(dir / "old.snarv");
    const std::string now = ReadBytes(dir / "new.snarv");
    EXPECT_EQ(now, expected);
    // Entry 1's size field: after the count, entry 0 (9 + 5 bytes), its own first 4 bytes.
    const std::size_t sizeField = 4 + 14;
    // 4 + 14 + 16 * 2 + 11 = 61. The names keep their lengths, so the data starts at the same
    // place in both archives. The old data is 4 + 2 + 1 = 7 bytes, which the next check uses to
    // confirm the sum.
    const std::size_t dataStart = 4 + (9 + 5) + (9 + 7) * 2 + (9 + 2);
    ASSERT_EQ(old.size(), dataStart + 7);
    EXPECT_EQ(now.substr(0, sizeField), old.substr(0, sizeField));
    EXPECT_NE(now.substr(sizeField, 4), old.substr(sizeField, 4));
    // The rest of the directory, from entry 1's name length at offset 22 up to the data at 61,
    // must not change. Positions are not stored in an entry, so the longer file does not alter the
    // entries after it.
    EXPECT_EQ(now.substr(sizeField + 4, dataStart - sizeField - 4), old.substr(sizeField + 4, dataStart - sizeField - 4));
    EXPECT_EQ(now.substr(dataStart, 4), "aaaa");
    // c.txt's single byte follows directly after the ten new bytes of b.txt.
    EXPECT_EQ(now.substr(dataStart + 4), "a longer bc");
}

TEST(PackTest, LikeAnArchiveKeepsItsPlacesAndAddsWhatItDoesNotHoldAfter)
{
    TestDir dir;
    // The old order is neither alphabetical nor what a walk would give, so places that were not
    // taken from this archive would show.
    WriteBytes(dir / "old.snarv", BuildArchive({{"z.txt", "z"}, {"gone.txt", "g"}, {"d\\", ""}, {"a.txt", "a"}}));
    ASSERT_EQ(RunUnsnarv({"-q", "-d", "tree", "old.snarv"}, dir.Path()).status, 0);
    fs::remove(dir.Path() / "tree/gone.txt");
    MakeFile(dir.Path() / "tree/new/b.txt", "b");
    MakeFile(dir.Path() / "tree/d/in.txt", "in");
    MakeFile(dir.Path() / "tree/0.txt", "0");
    const ToolResult packed = Snarv({"-q", "--like", "old.snarv", "-C", "tree", "new.snarv", "."}, dir.Path());
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(Directory(dir.Path() / "new.snarv"),
              (std::vector<Stored>{{"z.txt", 1}, {"d\\", 0}, {"a.txt", 1}, {"0.txt", 1}, {"d\\in.txt", 2},
                                   {"new\\b.txt", 1}}));
}

TEST(PackTest, WithoutLikeTheOrderIsDepthFirstFilesFirstInByteOrder)
{
    TestDir dir;
    const fs::path tree = dir.Path() / "tree";
    // Each file's content is its own path, so the expected sizes below are path lengths:
    // "a/y/x.txt" gives 9, and the two-byte letter makes "\xC3\xA9.txt" 6.
    for (const char* path : {"b.txt", "B.txt", "a/z.txt", "a/y/x.txt", "a/Y.txt", "_/u.txt", "\xC3\xA9.txt", "c.txt"})
        MakeFile(tree / path, path);
    fs::create_directories(tree / "empty/inner");
    fs::create_directories(tree / "a/empty");
    const ToolResult packed = Snarv({"-C", "tree", "out.snarv", "."}, dir.Path());
    ASSERT_EQ(packed.status, 0) << packed.err;
    const std::vector<Stored> expected = {
        {"B.txt", 5}, {"b.txt", 5}, {"c.txt", 5}, {"\xC3\xA9.txt", 6}, {"_\\u.txt", 7}, {"a\\Y.txt", 7},
        {"a\\z.txt", 7}, {"a\\empty\\", 0}, {"a\\y\\x.txt", 9}, {"empty\\inner\\", 0}};
    EXPECT_EQ(Directory(dir.Path() / "out.snarv"), expected);
    // The lines name what was packed, as the paths are given.
    EXPECT_EQ(packed.out.substr(0, 19), "tree/B.txt\ntree/b.t");
    // The same tree gives the same bytes.
    ASSERT_EQ(Snarv({"-q", "-C", "tree", "again.snarv", "."}, dir.Path()).status, 0);
    EXPECT_EQ(ReadBytes(dir / "again.snarv"), ReadBytes(dir / "out.snarv"));
}

TEST(PackTest, StoredNamesAreThePathsBelowTheFolderWithBackslashes)
{
    TestDir dir;
    MakeFile(dir.Path() / "top/sub/a.txt", "a");
    MakeFile(dir.Path() / "top/b.txt", "b");
    struct Row {
        const char* label;
        std::vector<std::string> args;
        std::vector<Stored> stored;
    };
    // The last row gives overlapping paths: a.txt is reached first through top/sub and keeps that
    // place, and the walk of top adds only b.txt. Dots and doubled slashes in a given path do not
    // reach the stored name.
    const Row rows[] = {
        {"a folder", {"top"}, {{"top\\b.txt", 1}, {"top\\sub\\a.txt", 1}}},
        {"a leading ./ and doubled slashes", {"./top//sub/"}, {{"top\\sub\\a.txt", 1}}},
        {"a file", {"top/sub/a.txt"}, {{"top\\sub\\a.txt", 1}}},
        {"-C", {"-C", "top", "."}, {{"b.txt", 1}, {"sub\\a.txt", 1}}},
        {"-C with a folder", {"-C", "top", "sub"}, {{"sub\\a.txt", 1}}},
        {"PATHs in the order given, a file reached twice once", {"top/sub", "top"},
         {{"top\\sub\\a.txt", 1}, {"top\\b.txt", 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<std::string> args = {"-q", "out.snarv"};
        // Rows that begin with -C have exactly three arguments: the option, its folder and the
        // path. The archive's name has to go between the folder and the path, because it is the
        // first operand.
        if (row.args[0] == "-C")
            args = {"-q", "-C", row.args[1], "out.snarv", row.args[2]};
        else
            args.insert(args.end(), row.args.begin(), row.args.end());
        const ToolResult packed = Snarv(args, dir.Path());
        ASSERT_EQ(packed.status, 0) << packed.err;
        EXPECT_EQ(Directory(dir.Path() / "out.snarv"), row.stored);
    }
}

TEST(PackTest, APathThatLeavesTheFolderIsRefused)
{
    TestDir dir;
    MakeFile(dir.Path() / "a/x.txt", "x");
    // "a/../a" and "a/.." are refused although they end up inside the working folder, so any ".."
    // is enough. The empty path is refused too.
    for (const char* path : {"/etc/hostname", "../a", "a/../a", "a/..", ""}) {
        SCOPED_TRACE(path);
        const ToolResult packed = Snarv({"out.snarv", path}, dir.Path());
        EXPECT_EQ(packed.status, 2);
        EXPECT_NE(packed.err.find("snarv: "), std::string::npos) << packed.err;
        EXPECT_FALSE(fs::exists(dir.Path() / "out.snarv"));
    }
}

TEST(PackTest, NamesComeBackInTheirCodePage)
{
    TestDir dir;
    MakeFile(dir.Path() / "t/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0/\xE8\xA1\xA8.txt", "j"); // ゲーム/表.txt
    // On disk "%83" stands for the byte 0x83, which begins a two-byte character in CP932 but has
    // no second byte here. The packer must turn it back into that byte.
    MakeFile(dir.Path() / "t/ab%83", "a lone lead byte, as unsnarv writes it");
    const ToolResult packed = Snarv({"-q", "-O", "CP932", "-C", "t", "out.snarv", "."}, dir.Path());
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "") << "no warning where the page is given";
    // The file at the top comes before the folder. Its 38 bytes are the length of the text written
    // above, and its name is three bytes long, not the five it has on disk.
    EXPECT_EQ(Directory(dir.Path() / "out.snarv"),
              (std::vector<Stored>{{"ab\x83", 38}, {"\x83\x51\x81\x5B\x83\x80\\\x95\x5C.txt", 1}}));
    // And unsnarv reads them back to the same tree, Japanese found by itself.
    const ToolResult back = RunUnsnarv({"-q", "-d", "back", "out.snarv"}, dir.Path());
    ASSERT_EQ(back.status, 0) << back.err;
    // Comparing whole trees covers both names and contents, including the "ab%83" that unsnarv
    // must write the same way again.
    EXPECT_EQ(ReadTree(dir.Path() / "back"), ReadTree(dir.Path() / "t"));
}

TEST(PackTest, NamesBeyondAsciiWithoutAPageAreUtf8WithAWarning)
{
    TestDir dir;
    MakeFile(dir.Path() / "t/caf\xC3\xA9.txt", "c");
    const ToolResult packed = Snarv({"-q", "-C", "t", "out.snarv", "."}, dir.Path());
    EXPECT_EQ(packed.status, 0);
    // The warning has to say both which page was used and which option chooses another; the pack
    // itself succeeds.
    EXPECT_NE(packed.err.find("UTF-8"), std::string::npos) << packed.err;
    EXPECT_NE(packed.err.find("-O"), std::string::npos) << packed.err;
    EXPECT_EQ(Directory(dir.Path() / "out.snarv"), (std::vector<Stored>{{"caf\xC3\xA9.txt", 1}}));
    MakeFile(dir.Path() / "u/plain.txt", "p");
    // Names of plain ASCII read the same in either case, so the same command without a page stays
    // silent.
    EXPECT_EQ(Snarv({"-q", "-C", "u", "plain.snarv", "."}, dir.Path()).err, "");
}

TEST(PackTest, ANameThePageCannotHoldIsRefusedAndNothingIsWritten)
{
    struct Row {
        const char* label;
        const char* page;
        std::string name;
        const char* saying;
    };
    // The first two rows fail because the page lacks the character. The third fails in any page: a
    // backslash is legal in a Linux file name, but in a stored name it separates folders, so the
    // file would come back as b.txt in a folder a.
    const Row rows[] = {
        {"an accented letter in CP932", "CP932", "caf\xC3\xA9.txt", "CP932 has no character"},
        {"kanji in CP1252", "CP1252", "\xE8\xA1\xA8.txt", "CP1252 has no character"},
        {"a backslash", "UTF-8", "a\\b.txt", "backslash"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TestDir dir;
        // A file that could be stored stands beside the bad one, so the test also shows that one
        // refused name stops the whole pack.
        MakeFile(dir.Path() / "t/fine.txt", "fine");
        MakeFile(dir.Path() / "t" / row.name, "x");
        WriteBytes(dir / "out.snarv", "what stood there");
        const ToolResult packed = Snarv({"-O", row.page, "-C", "t", "out.snarv", "."}, dir.Path());
        EXPECT_EQ(packed.status, 2);
        EXPECT_NE(packed.err.find("\"t/" + row.name + "\" cannot be stored"), std::string::npos) << packed.err;
        EXPECT_NE(packed.err.find(row.saying), std::string::npos) << packed.err;
        EXPECT_NE(packed.err.find("nothing was written"), std::string::npos) << packed.err;
        EXPECT_EQ(ReadBytes(dir / "out.snarv"), "what stood there");
        // No line for fine.txt either, since printed lines name what was packed.
        EXPECT_EQ(packed.out, "");
        std::vector<std::string> top;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
            top.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order. It does return names that start with a dot, so
        // a leftover temporary file would make the list longer.
        std::sort(top.begin(), top.end());
        EXPECT_EQ(top, (std::vector<std::string>{"out.snarv", "t"})) << "nothing is left under a hidden name";
    }
}

TEST(PackTest, AFolderWhoseNameThePageCannotHoldIsToldOnce)
{
    TestDir dir;
    for (const char* path : {"t/\xE8\xA1\xA8/a.txt", "t/\xE8\xA1\xA8/b.txt", "t/\xE8\xA1\xA8/sub/c.txt", "t/fine.txt"})
        MakeFile(dir.Path() / path, "x");
    // Three files lie below the folder, one of them a level deeper, yet the whole of standard
    // error is compared and holds one line for the folder and one for the archive.
    const ToolResult packed = Snarv({"-O", "CP1252", "out.snarv", "t"}, dir.Path());
    EXPECT_EQ(packed.status, 2);
    EXPECT_EQ(packed.err, "snarv: \"t/\xE8\xA1\xA8/\" cannot be stored, nor anything in it: CP1252 has no character "
                          "\"\xE8\xA1\xA8\" (U+8868)\nsnarv: nothing was written to \"out.snarv\"\n");
    EXPECT_FALSE(fs::exists(dir.Path() / "out.snarv"));
}

TEST(PackTest, AnArchiveItReplacesKeepsItsPermissions)
{
    TestDir dir;
    MakeFile(dir.Path() / "t/a.txt", "a");
    WriteBytes(dir / "private.snarv", "old");
    // 0600 is narrower than what a new file usually gets, so an archive that was replaced without
    // carrying the mode over would show up as readable by others.
    fs::permissions(dir.Path() / "private.snarv", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Snarv({"-q", "-C", "t", "private.snarv", "."}, dir.Path()).status, 0);
    // The mask removes the file type and keeps the permission bits together with set-user-ID,
    // set-group-ID and sticky.
    EXPECT_EQ(ModeOf(dir.Path() / "private.snarv") & 07777, 0600u);
    EXPECT_EQ(Directory(dir.Path() / "private.snarv"), (std::vector<Stored>{{"a.txt", 1}}));
}

TEST(PackTest, AnArchivePackedLikeItselfReplacesItself)
{
    TestDir dir;
    WriteBytes(dir / "game.snarv", BuildArchive({{"z.txt", "z"}, {"a.txt", "a"}}));
    ASSERT_EQ(RunUnsnarv({"-q", "-d", "tree", "game.snarv"}, dir.Path()).status, 0);
    WriteBytes(dir / "tree/a.txt", "changed");
    // The same file is the model and the target, so its directory must have been read before the
    // new archive takes its name. The result keeps z.txt ahead of a.txt, which only the old
    // archive could have told.
    const ToolResult packed = Snarv({"-q", "--like", "game.snarv", "-C", "tree", "game.snarv", "."}, dir.Path());
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(ReadBytes(dir / "game.snarv"), BuildArchive({{"z.txt", "z"}, {"a.txt", "changed"}}));
}

TEST(PackTest, TwoFilesForOneStoredNameAreRefused)
{
    TestDir dir;
    // "%41" is left alone when it is read back, while "%25" before two hex digits becomes "%". So
    // "100%41" stays as it is and "100%2541" turns into "100%41" as well. Storing both would give
    // two entries with one name.
    MakeFile(dir.Path() / "t/100%41", "literal");
    MakeFile(dir.Path() / "t/100%2541", "escaped percent");
    const ToolResult packed = Snarv({"-C", "t", "out.snarv", "."}, dir.Path());
    EXPECT_EQ(packed.status, 2);
    EXPECT_NE(packed.err.find("would both be stored as \"100%41\""), std::string::npos) << packed.err;
    EXPECT_FALSE(fs::exists(dir.Path() / "out.snarv"));
}

TEST(PackTest, ANewFileThatMeetsANameTakenFromTheOldArchiveIsRefused)
{
    TestDir dir;
    // "a%41" comes from the old archive's a%41; "a%2541", new, reads back to the same bytes.
    WriteBytes(dir / "old.snarv", BuildArchive({{"a%41", "old"}}));
    ASSERT_EQ(RunUnsnarv({"-q", "-d", "tree", "old.snarv"}, dir.Path()).status, 0);
    ASSERT_TRUE(fs::exists(dir.Path() / "tree/a%2541"));
    // Unlike the test above, the two files reach the name by different ways: one takes its place
    // from the old archive, the other is added as new. The check for duplicates has to cover both
    // groups together.
    MakeFile(dir.Path() / "tree/a%41", "new");
    const ToolResult packed = Snarv({"-q", "--like", "old.snarv", "-C", "tree", "new.snarv", "."}, dir.Path());
    EXPECT_EQ(packed.status, 2);
    EXPECT_NE(packed.err.find("would both be stored as \"a%41\""), std::string::npos) << packed.err;
    EXPECT_FALSE(fs::exists(dir.Path() / "new.snarv"));
}

TEST(PackTest, LinksAndSpecialFilesBelowAPathAreSkippedAndAPathThatIsALinkIsFollowed)
{
    TestDir dir;
    MakeFile(dir.Path() / "real/in.txt", "in");
    MakeFile(dir.Path() / "t/a.txt", "a");
    // A link's target is resolved from the folder the link is in, so "a.txt" is t/a.txt and
    // "../real" is the folder beside t. The three links point to a file, a folder and nothing.
    fs::create_symlink("a.txt", dir.Path() / "t/link.txt");
    fs::create_symlink("../real", dir.Path() / "t/dirlink");
    fs::create_symlink("nowhere", dir.Path() / "t/dangling");
    // Opening a FIFO for reading waits for a writer that never comes, so the packer has to
    // recognise it before opening it that way.
    ASSERT_EQ(::mkfifo((dir / "t/fifo").c_str(), 0600), 0);
    fs::create_symlink("real", dir.Path() / "followed");
    const ToolResult packed = Snarv({"-q", "out.snarv", "t", "followed"}, dir.Path());
    // 1 and not 2: the archive was written, but something was left out.
    EXPECT_EQ(packed.status, 1) << packed.err;
    for (const char* name : {"t/link.txt", "t/dirlink", "t/dangling"})
        EXPECT_NE(packed.err.find(std::string("\"") + name + "\" is a symbolic link"), std::string::npos)
            << name << "\n" << packed.err;
    EXPECT_NE(packed.err.find("\"t/fifo\" is not a regular file"), std::string::npos) << packed.err;
    // The link given as a path is followed and its files are stored under the link's own name, not
    // under "real".
    EXPECT_EQ(Directory(dir.Path() / "out.snarv"), (std::vector<Stored>{{"t\\a.txt", 1}, {"followed\\in.txt", 2}}));
}

TEST(PackTest, TheArchiveIsNeverPackedIntoItself)
{
    TestDir dir;
    MakeFile(dir.Path() / "t/a.txt", "a");
    // The first run makes it inside the tree; the second finds it there.
    ASSERT_EQ(Snarv({"-q", "-C", "t", "t/self.snarv", "."}, dir.Path()).status, 0);
    const ToolResult again = Snarv({"-q", "-C", "t", "t/self.snarv", "."}, dir.Path());
    // Leaving the archive out of its own contents does not count as a skipped file, so the status
    // is 0 and not 1 as for links.
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("\"t/self.snarv\" is the archive being written"), std::string::npos) << again.err;
    EXPECT_EQ(Directory(dir.Path() / "t/self.snarv"), (std::vector<Stored>{{"a.txt", 1}}));
    // Known by what it is, not by its name: another name for it is left out too.
    ASSERT_EQ(::link((dir / "t/self.snarv").c_str(), (dir / "t/other-name").c_str()), 0);
    EXPECT_EQ(Snarv({"-q", "-C", "t", "t/self.snarv", "."}, dir.Path()).status, 0);
    EXPECT_EQ(Directory(dir.Path() / "t/self.snarv"), (std::vector<Stored>{{"a.txt", 1}}));
    // Named as a PATH, it is an error, and the archive stays as it was.
    const std::string before = ReadBytes(dir / "t/self.snarv");
    const ToolResult named = Snarv({"-q", "t/self.snarv", "t/self.snarv"}, dir.Path());
    // Found during a walk the archive is just left out, but asked for by name it cannot be given,
    // so the run fails.
    EXPECT_EQ(named.status, 2);
    EXPECT_NE(named.err.find("is the archive being written"), std::string::npos) << named.err;
    EXPECT_EQ(ReadBytes(dir / "t/self.snarv"), before);
}

TEST(PackTest, WhatStandsAtTheArchivesNameIsReplacedNeverWrittenThrough)
{
    TestDir dir;
    MakeFile(dir.Path() / "t/a.txt", "a");
    WriteBytes(dir / "target", "the link's target");
    // Writing through the link would change "target"; opening the FIFO for writing would wait for
    // a reader until the time limit.
    fs::create_symlink("target", dir.Path() / "link.snarv");
    ASSERT_EQ(::mkfifo((dir / "fifo.snarv").c_str(), 0600), 0);
    for (const char* name : {"link.snarv", "fifo.snarv"}) {
        SCOPED_TRACE(name);
        const ToolResult packed = Snarv({"-q", "-C", "t", name, "."}, dir.Path());
        ASSERT_EQ(packed.status, 0) << packed.err;
        EXPECT_TRUE(S_ISREG(ModeOf(dir.Path() / name)));
        EXPECT_EQ(Directory(dir.Path() / name), (std::vector<Stored>{{"a.txt", 1}}));
    }
    // A run that followed the link would also leave a readable archive behind that name, so the
    // target's own bytes are what prove the link was replaced.
    EXPECT_EQ(ReadBytes(dir / "target"), "the link's target");
    fs::create_directory(dir.Path() / "dir.snarv");
    // A directory cannot be replaced by a file in the same way, so this is an error that must name
    // it.
    const ToolResult onDirectory = Snarv({"-q", "-C", "t", "dir.snarv", "."}, dir.Path());
    EXPECT_EQ(onDirectory.status, 2);
    EXPECT_NE(onDirectory.err.find("dir.snarv"), std::string::npos) << onDirectory.err;
}

TEST(PackTest, APackThatFailsLeavesTheArchiveThatStoodThereAsItWas)
{
    TestDir dir;
    MakeFile(dir.Path() / "t/big.bin", std::string(200000, 'b'));
    WriteBytes(dir / "out.snarv", "the old archive");
    // Started by hand because the Snarv helper has no way to pass a limit on file size.
    Launch launch;
    launch.program = SNARV_PATH;
    launch.args = {"-q", "-C", "t", "out.snarv", "."};
    launch.workDir = dir.Path();
    // The file holds 200,000 bytes, so the limit is met in the middle of its data, after writing
    // has begun.
    launch.fileSizeLimit = 100000; // the write fails as a full disk would make it
    const ToolResult packed = test::Run(launch, std::chrono::seconds(60));
    EXPECT_EQ(packed.status, 2) << packed.err;
    EXPECT_NE(packed.err.find("snarv: "), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "out.snarv"), "the old archive");
    // The full listing also shows a partly written file under any other name, which reading
    // out.snarv alone would miss.
    EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{"out.snarv", "t/", "t/big.bin"}))
        << "nothing is left under a hidden name";
}

// A file that gives more than its size said (as /proc's files all do, which
// say 0) fails the pack: nothing is written, and the archive there stays.
TEST(PackTest, AFileThatChangesItsSizeWhileItIsPackedFailsThePack)
{
    TestDir dir;
    WriteBytes(dir / "out.snarv", "the old archive");
    // In the packer /proc/self is its own process, so status always exists and can be read. It
    // reports size 0 but delivers text, which makes the mismatch certain without a race between
    // two programs. The target is given as an absolute path.
    const ToolResult packed = Snarv({"-q", "-C", "/proc/self", fs::absolute(dir.Path() / "out.snarv").string(), "status"},
                                    dir.Path());
    EXPECT_EQ(packed.status, 2);
    EXPECT_NE(packed.err.find("\"/proc/self/status\" changed its size while it was being packed"), std::string::npos)
        << packed.err;
    EXPECT_EQ(ReadBytes(dir / "out.snarv"), "the old archive");
    EXPECT_EQ(ListTree(dir.Path()), (std::vector<std::string>{"out.snarv"}));
}

TEST(PackTest, AnArchiveIsNotWrittenToATerminal)
{
    // The helper returns a reason when no pseudo terminal can be had, and an empty string when the
    // test can run.
    if (!WhyNoPseudoTerminal().empty())
        GTEST_SKIP() << WhyNoPseudoTerminal();
    TestDir dir;
    MakeFile(dir.Path() / "t/a.txt", "a");
    Launch launch;
    launch.program = SNARV_PATH;
    launch.args = {"-C", "t", "-", "."};
    launch.workDir = dir.Path();
    // The arguments are those that work when the output is not a terminal; only where standard
    // output leads differs.
    launch.out = TerminalOutput();
    const ToolResult packed = test::Run(launch, std::chrono::seconds(60));
    EXPECT_EQ(packed.status, 2);
    EXPECT_NE(packed.err.find("standard output is a terminal"), std::string::npos) << packed.err;
}

TEST(PackTest, LimitsOfTheFormatAreErrorsThatNameTheFile)
{
    struct Row {
        const char* label;
        std::vector<std::pair<const char*, off_t>> files; // sparse, so they cost nothing
        const char* saying;
    };
    // 1 << 31 is 2,147,483,648, one byte more than a stored size can hold. In the second row each
    // file is small enough: a has 2,147,483,548 bytes, so b still starts at a position that fits,
    // but 200 bytes more end at 2,147,483,748, past the limit. The message therefore has to name
    // b.
    const Row rows[] = {
        {"a file over 2,147,483,647 bytes", {{"big", off_t{1} << 31}},
         "\"t/big\" holds 2,147,483,648 bytes; a stored file holds at most 2,147,483,647"},
        {"data that would end past the positions", {{"a", (off_t{1} << 31) - 100}, {"b", 200}},
         "with \"t/b\" the data would end at offset"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TestDir dir;
        fs::create_directory(dir.Path() / "t");
        for (const auto& [name, size] : row.files) {
            WriteBytes(dir.Path() / "t" / name, "");
            // truncate extends the empty file to the wanted size without writing data, so the file
            // system need not store the two gigabytes.
            ASSERT_EQ(::truncate((dir.Path() / "t" / name).c_str(), size), 0);
        }
        const ToolResult packed = Snarv({"-q", "out.snarv", "t"}, dir.Path());
        EXPECT_EQ(packed.status, 2);
        EXPECT_NE(packed.err.find(row.saying), std::string::npos) << packed.err;
        EXPECT_FALSE(fs::exists(dir.Path() / "out.snarv"));
    }
}

TEST(PackTest, AnArchiveOfDashGoesToStandardOutput)
{
    TestDir dir;
    MakeFile(dir.Path() / "t/a.txt", "abc");
    const ToolResult packed = Snarv({"-C", "t", "-", "."}, dir.Path());
    ASSERT_EQ(packed.status, 0) << packed.err;
    // Exact equality matters here: -q is not given, and a line naming a packed file would end up
    // inside the archive if it went to the same stream.
    EXPECT_EQ(packed.out, BuildArchive({{"a.txt", "abc"}}));
}

TEST(PackTest, HelpVersionAndUsageErrors)
{
    TestDir dir;
    const ToolResult help = Snarv({"--help"}, dir.Path());
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(help.out.rfind("Usage: snarv ", 0), 0u) << help.out;
    const ToolResult version = Snarv({"--version"}, dir.Path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("snarv (VantrelExplorer) ", 0), 0u) << version.out;
    struct Row {
        std::vector<std::string> args;
        const char* saying;
    };
    // A page can be refused for different reasons, each with its own message: "auto" is no page to
    // write in, UTF-7 is known but not usable, and the last is not known at all. A missing --like
    // archive is an error as well, not a reason to pack without a model.
    const Row rows[] = {
        {{}, "no archive given"},
        {{"x.snarv"}, "no PATH given"},
        {{"--bogus", "x.snarv", "."}, "unknown option --bogus"},
        {{"-O", "auto", "x.snarv", "."}, "-O auto"},
        {{"-O", "UTF-7", "x.snarv", "."}, "cannot be used"},
        {{"-O", "no-such-page", "x.snarv", "."}, "unknown code page"},
        {{"--like", "missing.snarv", "x.snarv", "."}, "missing.snarv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.saying);
        const ToolResult result = Snarv(row.args, dir.Path());
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(row.saying), std::string::npos) << result.err;
        // Each of these mistakes must be found before anything is created under the archive's
        // name.
        EXPECT_FALSE(fs::exists(dir.Path() / "x.snarv"));
    }
}

} // namespace
} // namespace vantrel::test
