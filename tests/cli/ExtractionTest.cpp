// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "TestFiles.h"
#include "ToolRun.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

std::size_t CountLines(const std::string& text)
{
    // std::count returns a signed number, so the cast lets callers compare with std::size_t
    // without mixing signs. Only newlines count: a last line left unterminated adds nothing, and
    // empty text gives 0.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The length is given because the constructor taking only a pointer would stop at the NUL and keep
// just "x". Extraction has to carry all three bytes.
const std::string kInnContent("x\0x", 3);

// The folder example of the viewer, with neighbours that a folder run must leave out.
std::string TownArchive()
{
    // The order matters, since tests compare printed lines with it: y.txt stands before inn\x.txt,
    // and top.txt and docs\a.txt come last. "townhall" begins with "town" and "Art" differs from
    // "art" only in case, so a folder match by bare prefix or without regard to case would pick up
    // too much.
    return BuildArchive({
        {"art\\maps\\town\\y.txt", "yy\n"},
        {"art\\maps\\town\\inn\\x.txt", kInnContent},
        {"art\\maps\\townhall\\z.txt", "z"},
        {"art\\maps\\w.txt", "w"},
        {"Art\\maps\\town\\c.txt", "case"},
        {"\\readme.txt", "r"},
        {"top.txt", ""},
        {"\\docs\\a.txt", "a"},
    });
}

// What the archive's art\ folder becomes on disk.
Tree ArtTree()
{
    // A key ending in '/' is a folder and has empty content. Each folder on the way needs its own
    // entry, because the tests compare whole trees for equality.
    return {{"art/", ""},
            {"art/maps/", ""},
            {"art/maps/town/", ""},
            {"art/maps/town/inn/", ""},
            {"art/maps/town/inn/x.txt", kInnContent},
            {"art/maps/town/y.txt", "yy\n"},
            {"art/maps/townhall/", ""},
            {"art/maps/townhall/z.txt", "z"},
            {"art/maps/w.txt", "w"}};
}

// One complete run of the tool in a directory of its own. Keeping `dir` as a member lets a test
// look beside the target, or run the tool again on the same archive, after the constructor has
// finished.
struct Extraction {
    TestDir dir;
    ToolResult result;
    Tree out; // what was written below dir/out

    Extraction(const std::string& archive, std::vector<std::string> args)
    {
        WriteBytes(dir / "x.snarv", archive);
        args.insert(args.begin(), "x.snarv");
        result = RunUnsnarv(args, dir.Path());
        out = ReadTree(dir.Path() / "out");
    }
};

TEST(UnsnarvExtraction, FolderIsWrittenAsTheViewerWritesIt)
{
    // Only the last part of the requested folder survives on disk: art\maps\town gives town/,
    // without art/maps/ above it. A trailing backslash in the request changes nothing, so the
    // first two cases share this tree.
    const Tree town = {
        {"town/", ""}, {"town/inn/", ""}, {"town/inn/x.txt", kInnContent}, {"town/y.txt", "yy\n"}};
    struct Case {
        const char* folder;
        Tree expected;
    };
    const Case cases[] = {
        {"art\\maps\\town\\", town},
        {"art\\maps\\town", town},
        {"art\\maps\\town\\inn", {{"inn/", ""}, {"inn/x.txt", kInnContent}}},
        {"art\\", ArtTree()},
        {"\\docs", {{"docs/", ""}, {"docs/a.txt", "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const Extraction run(TownArchive(), {c.folder, "-d", "out"});
        EXPECT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.result.err, "");
        EXPECT_EQ(run.out, c.expected);
        // Files get a printed line and the folders made for them do not. For town the tree has
        // four entries, two of them ending in '/', so two lines are due.
        EXPECT_EQ(CountLines(run.result.out), static_cast<std::size_t>(std::count_if(
                                                   c.expected.begin(), c.expected.end(),
                                                   [](const auto& e) { return !e.first.ends_with('/'); })));
    }
    const Extraction run(TownArchive(), {"art\\maps\\town", "-d", "out"});
    // The text is compared whole because a Tree says nothing about order. Lines follow the order
    // of the archive and start with the target as it was given.
    EXPECT_EQ(run.result.out, "out/town/y.txt\nout/town/inn/x.txt\n");
}

TEST(UnsnarvExtraction, WholeArchiveByteForByte)
{
    Tree expected = ArtTree();
    // The added keys include "Art/" next to "art/", so this test needs a file system that tells
    // case apart. A leading backslash in a stored name is dropped: \readme.txt lands as
    // readme.txt.
    expected.insert({
        {"Art/", ""},
        {"Art/maps/", ""},
        {"Art/maps/town/", ""},
        {"Art/maps/town/c.txt", "case"},
        {"docs/", ""},
        {"docs/a.txt", "a"},
        {"readme.txt", "r"},
        {"top.txt", ""},
    });

    const Extraction quiet(TownArchive(), {"-d", "out", "-q"});
    EXPECT_EQ(quiet.result.status, 0) << quiet.result.err;
    EXPECT_EQ(quiet.result.out, "");
    EXPECT_EQ(quiet.out, expected);

    // Without -d the current directory is the target; existing files are replaced.
    const TestDir dir;
    // The archive lies beside this folder, not in it, so that ReadTree(cwd) finds nothing but what
    // was extracted or replaced.
    const fs::path cwd = dir.Path() / "cwd";
    fs::create_directories(cwd / "art" / "maps");
    // The stored top.txt is empty and the stored w.txt is one byte, both shorter than what stands
    // here. Writing over the old bytes without cutting the file would leave a tail that the tree
    // comparison shows.
    WriteBytes(cwd / "top.txt", "older and longer");
    WriteBytes(cwd / "art" / "maps" / "w.txt", "old");
    WriteBytes(dir / "x.snarv", TownArchive());
    const ToolResult result = RunUnsnarv({"../x.snarv"}, cwd);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadTree(cwd), expected);
    EXPECT_EQ(CountLines(result.out), 8u);
    // The newline before top.txt proves that the name starts its line, with no target folder put
    // in front when -d is absent.
    EXPECT_TRUE(result.out.ends_with("\ntop.txt\ndocs/a.txt\n")) << result.out;
    EXPECT_TRUE(result.out.starts_with("art/maps/town/y.txt\n")) << result.out;
}

TEST(UnsnarvExtraction, CodePageDecidesFoldersAndFileNames)
{
    // The byte 5C is both the backslash and a possible second byte in CP932. There 83 5C is one
    // kana, so only the lone 5C in the middle separates, giving a folder and a file.
    const std::string archive = BuildArchive({{"\x83\x5C\\\x83\x5C.txt", "s"}});
    const Extraction cp932(archive, {"-O", "CP932", "-d", "out"});
    EXPECT_EQ(cp932.result.status, 0) << cp932.result.err;
    EXPECT_EQ(cp932.out, (Tree{{"\xE3\x82\xBD/", ""}, {"\xE3\x82\xBD/\xE3\x82\xBD.txt", "s"}}));

    // Automatic chooses CP932 for this name too: both pieces read as kana there.
    const Extraction automatic(archive, {"-d", "out"});
    EXPECT_EQ(automatic.result.status, 0) << automatic.result.err;
    EXPECT_EQ(automatic.out, cp932.out);

    const Extraction single(archive, {"-O", "CP1252", "-d", "out"});
    EXPECT_EQ(single.result.status, 0) << single.result.err;
    // In CP1252 the byte 83 is a letter of its own (C6 92 in UTF-8) and every 5C separates. The
    // name splits into that letter, an empty piece that is dropped, the letter again and ".txt".
    EXPECT_EQ(single.out, (Tree{{"\xC6\x92/", ""}, {"\xC6\x92/\xC6\x92/", ""}, {"\xC6\x92/\xC6\x92/.txt", "s"}}));
}

TEST(UnsnarvExtraction, BytesThatDoNotDecodeAreWrittenInHexAndShownDecoded)
{
    // Three names that would all have been "a\xEF\xBF\xBD" on disk, and the hex text itself.
    const std::string archive = BuildArchive({{"d\\a\xFF", "1"}, {"d\\a\xFE", "2"}, {"d\\a%FF", "3"},
                                              {"d\\a\xC3", "4"}, {"d\\.", "5"}});
    const Extraction run(archive, {"-O", "UTF-8", "-d", "out"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // A stored '%' is itself written as %25, so the text a%FF becomes a%25FF and cannot meet the
    // file for the byte FF, which is a%FF. A lone dot would mean the folder itself, hence %2E.
    EXPECT_EQ(run.out, (Tree{{"d/", ""}, {"d/a%FF", "1"}, {"d/a%FE", "2"}, {"d/a%25FF", "3"}, {"d/a%C3", "4"},
                             {"d/%2E", "5"}}));
    // The lines show the names as written.
    EXPECT_EQ(run.result.out, "out/d/a%FF\nout/d/a%FE\nout/d/a%25FF\nout/d/a%C3\nout/d/%2E\n");

    // The listing shows them decoded for reading.
    const ToolResult listing = RunUnsnarv({"-l", "-O", "UTF-8", "x.snarv"}, run.dir.Path());
    EXPECT_EQ(listing.status, 0) << listing.err;
    for (const char* shown : {"  d\\a\xEF\xBF\xBD\n", "  d\\a%FF\n", "  d\\.\n"})
        EXPECT_NE(listing.out.find(shown), std::string::npos) << shown << "\n" << listing.out;

    // CP932: a lead byte keeps its trail byte, '/' included, and the second
    // code of a character with two codes is not the first one's file.
    const std::string cp932 =
        BuildArchive({{"d\\\x81/x", "1"}, {"d\\\x87\x90", "2"}, {"d\\\x81\xE0", "3"}, {"d\\\xA0", "4"}});
    const Extraction japanese(cp932, {"-O", "CP932", "-d", "out"});
    EXPECT_EQ(japanese.result.status, 0) << japanese.result.err;
    // 2F is no valid second byte after 81, so both go to hex and the slash makes no folder. 87 90
    // and 81 E0 decode to the same character; only 81 E0 gets the readable name, and 87 90 stays
    // in hex.
    EXPECT_EQ(japanese.out, (Tree{{"d/", ""}, {"d/%81%2Fx", "1"}, {"d/%87%90", "2"}, {"d/\xE2\x89\x92", "3"},
                                  {"d/%A0", "4"}}));
}

TEST(UnsnarvExtraction, EntriesLeadingOutsideAreSkipped)
{
    const std::string archive = BuildArchive({
        {"..\\x.txt", "1"},
        {"a\\..\\..\\x.txt", "2"},
        {"../..\\x.txt", "3"},
        {"town\\../../x.txt", "4"},
        {"town\\..\\..\\y\\z.txt", "5"},
        {"\\..", "6"},
        {"town\\ok.txt", "ok"},
        {"ok.txt", "ok"},
    });
    struct Case {
        std::vector<std::string> args;
        Tree expected;
        std::size_t skipped;
    };
    const Case cases[] = {
        {{"-d", "out"}, {{"ok.txt", "ok"}, {"town/", ""}, {"town/ok.txt", "ok"}}, 6},
        {{"town", "-d", "out"}, {{"town/", ""}, {"town/ok.txt", "ok"}}, 2},
    };
    for (const Case& c : cases) {
        // The number of arguments tells the cases apart in a failure: 2 for the whole archive, 3
        // for the folder.
        SCOPED_TRACE(c.args.size());
        const Extraction run(archive, c.args);
        EXPECT_EQ(run.result.status, 1);
        EXPECT_EQ(run.out, c.expected);
        EXPECT_EQ(CountLines(run.result.err), c.skipped) << run.result.err;
        EXPECT_NE(run.result.err.find("skipped"), std::string::npos);
        // Nothing appeared beside the target.
        for (const std::string& entry : ListTree(run.dir.Path()))
            EXPECT_TRUE(entry == "x.snarv" || entry.starts_with("out/")) << entry;
        EXPECT_FALSE(fs::exists(run.dir.Path() / "x.txt"));
        EXPECT_FALSE(fs::exists(run.dir.Path() / "y"));
    }
}

TEST(UnsnarvExtraction, AStoredNameEndingWithABackslashMakesItsFolderAndIsPrinted)
{
    const std::string archive = BuildArchive({{"d\\", ""}, {"d\\e\\", ""}, {"d\\a.txt", "a"}, {"f\\", ""}});
    const Extraction whole(archive, {"-d", "out"});
    EXPECT_EQ(whole.result.status, 0) << whole.result.err;
    EXPECT_EQ(whole.result.err, "");
    EXPECT_EQ(whole.out, (Tree{{"d/", ""}, {"d/e/", ""}, {"d/a.txt", "a"}, {"f/", ""}}));
    // A folder stored as an entry gets a line ending in '/', unlike one made only on the way to a
    // file. d/ appears once although a.txt is also written into it.
    EXPECT_EQ(whole.result.out, "out/d/\nout/d/e/\nout/d/a.txt\nout/f/\n");

    const Extraction folder(archive, {"d\\e", "-d", "out"});
    EXPECT_EQ(folder.result.status, 0) << folder.result.err;
    EXPECT_EQ(folder.out, (Tree{{"e/", ""}}));
}

TEST(UnsnarvExtraction, TwoStoredNamesForOneFileWriteTheFirstAndNameBoth)
{
    // Four spellings of out/x y: the first is written, the others skipped; the
    // same stored name again replaces, as always.
    const std::string archive =
        BuildArchive({{"x y", "1"}, {"\\x y", "2"}, {".\\x y", "3"}, {"x y", "4"}, {"d\\\\b", "5"}, {"d\\b", "6"}});
    const Extraction run(archive, {"-d", "out"});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.out, (Tree{{"x y", "4"}, {"d/", ""}, {"d/b", "5"}}));
    EXPECT_EQ(run.result.err, "unsnarv: skipped \"\\x y\": \"x y\" was written to \"out/x y\" already\n"
                              "unsnarv: skipped \".\\x y\": \"x y\" was written to \"out/./x y\" already\n"
                              "unsnarv: skipped \"d\\b\": \"d\\\\b\" was written to \"out/d/b\" already\n");
    // "x y" is printed twice because it is written twice, content "1" and then "4". Skipped names
    // appear only among the errors.
    EXPECT_EQ(run.result.out, "out/x y\nout/x y\nout/d/b\n");
}

TEST(UnsnarvExtraction, ErrorsOfTheArchiveStopAtTheFileAndLeaveNothingOfIt)
{
    const RawEntry a = RawEntryFor("a.txt", 3);
    struct Case {
        const char* label;
        std::string archive;
        std::vector<std::string> args;
        Tree expected;
        const char* errNames; // the file the message must name
    };
    // In the first case the sizes 3, 10 and 1 meet five bytes of data: a.txt takes "abc", b.txt
    // finds two of its ten bytes and the run ends. Its folder d/ remains, but neither a partial
    // b.txt nor c.txt does.
    const Case cases[] = {
        {"data area ends early",
         BuildRawArchive(3, {a, RawEntryFor("d\\b.txt", 10), RawEntryFor("c.txt", 1)}, "abcde"),
         {"-d", "out"}, {{"a.txt", "abc"}, {"d/", ""}}, "x.snarv"},
        {"negative size", BuildRawArchive(3, {a, RawEntryFor("neg.txt", -1), RawEntryFor("c.txt", 1)}, "abcd"),
         {"-d", "out"}, {{"a.txt", "abc"}}, "x.snarv"},
        // With the directory broken off, the data area's start is unknown.
        {"damaged directory", BuildRawArchive(2, {a}, "abcde"), {"-d", "out"}, {}, "x.snarv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Extraction run(c.archive, c.args);
        EXPECT_EQ(run.result.status, 2);
        EXPECT_EQ(run.out, c.expected);
        EXPECT_EQ(CountLines(run.result.err), 1u) << run.result.err;
        EXPECT_NE(run.result.err.find(c.errNames), std::string::npos) << run.result.err;
        // A file is announced only once it is complete, so a.txt has its line where it was written
        // and the broken file has none.
        EXPECT_EQ(run.result.out, c.expected.count("a.txt") ? "out/a.txt\n" : "");
    }
}

TEST(UnsnarvExtraction, MessagesAndLinesNeverPassControlsOrStrayBytes)
{
    // 0x9B alone is a C1 control (CSI) to many terminals; an argv path in
    // Latin-1 carries such bytes as they are.
    const TestDir dir;
    const ToolResult missing = RunUnsnarv({"missing\x9B[31m.snarv", "-d", "out"}, dir.Path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("missing?[31m.snarv"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.err.find('\x9B'), std::string::npos);

    // The stored name in a warning, and the target in the lines written.
    const std::string archive = BuildArchive({{"..\\evil\xE2\x80\xAEtxt.exe\x1B", "1"}, {"ok.txt", "2"}});
    WriteBytes(dir / "x.snarv", archive);
    const ToolResult run = RunUnsnarv({"x.snarv", "-d", "out\x9B\xE2\x81\xA7"}, dir.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("skipped \"..\\evil?txt.exe?\""), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "out?" "?/ok.txt\n");
    // Only the printed text is altered; on disk the target keeps the exact bytes of the argument.
    EXPECT_EQ(ReadBytes(dir / "out\x9B\xE2\x81\xA7/ok.txt"), "2");

    const ToolResult noFolder = RunUnsnarv({"x.snarv", "d\xC2\x9B\xE2\x80\x8F", "-d", "out"}, dir.Path());
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("holds no file or folder \"d?" "?\""), std::string::npos) << noFolder.err;
}

TEST(UnsnarvExtraction, MissingArchiveAndMissingFolder)
{
    const TestDir dir;
    const ToolResult missing = RunUnsnarv({"missing.snarv", "-d", "out"}, dir.Path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("missing.snarv"), std::string::npos) << missing.err;
    // The archive is opened before the target is made, so a failed open leaves no empty folder
    // behind.
    EXPECT_FALSE(fs::exists(dir.Path() / "out"));

    // "tow" is merely the beginning of town, and "ART" matches neither art nor Art. Each request
    // must fail with status 1 and suggestions, not fall back to a similar folder.
    for (const char* folder : {"art\\maps\\tow", "ART\\", "art/maps/tow/"}) {
        SCOPED_TRACE(folder);
        const Extraction run(TownArchive(), {folder, "-d", "out"});
        EXPECT_EQ(run.result.status, 1);
        EXPECT_NE(run.result.err.find("\" holds no "), std::string::npos) << run.result.err;
        EXPECT_NE(run.result.err.find("; the nearest folders are \""), std::string::npos) << run.result.err;
        EXPECT_EQ(run.out, Tree{});
    }
}

} // namespace
} // namespace vantrel::test
