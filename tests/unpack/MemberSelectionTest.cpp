// SPDX-License-Identifier: GPL-3.0-or-later
// What unsnarv's operands and -x patterns choose from an archive, and where
// each chosen record lands, record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "unpack/MemberSelection.h"

namespace vantrel {
namespace {

class MemberSelectionTest : public testing::Test {
protected:
    void Load(const std::vector<test::StoredFile>& files, const CodePage& codePage)
    {
        test::WriteBytes(m_archive, test::BuildArchive(files));
        File file = File::OpenForReading(m_archive);
        LoadStream in(file);
        ReadDirectory(in, m_catalog, codePage);
    }

    /// Each chosen record as "<its stored name> -> <the part of it that lands>".
    std::vector<std::string> Chosen(MemberSelection& selection)
    {
        std::vector<std::string> chosen;
        for (const FileRecord& record : m_catalog.m_fileList) {
            const std::string* folder = m_catalog.FolderPathOf(record);
            const std::optional<std::size_t> landing = selection.Landing(m_catalog.NameOf(record), folder);
            const std::string stored = (folder ? *folder : std::string()) + std::string(m_catalog.NameOf(record));
            if (landing)
                chosen.push_back(stored + " -> " + stored.substr(*landing));
            // The stored name as the reader hands it over is chosen alike.
            EXPECT_EQ(selection.LandingOfStored(stored), landing) << stored;
        }
        return chosen;
    }

    test::TestDir m_dir;
    std::string m_archive = m_dir / "a.snarv";
    Catalog m_catalog;
};

const std::vector<test::StoredFile> kTown = {
    {"art\\maps\\town\\y.txt", "y"},   {"art\\maps\\town\\inn\\x.txt", "x"}, {"art\\maps\\townhall\\z.txt", "z"},
    {"art\\maps\\w.png", "w"},         {"Art\\maps\\town\\c.txt", "c"},      {"\\readme.txt", "r"},
    {"top.txt", "t"},                  {"\\docs\\a.txt", "a"},               {"art/maps\\v.txt", "v"},
};

TEST_F(MemberSelectionTest, OperandsAndExcludesOverTheStoredPaths)
{
    Load(kTown, CodePage::Auto());
    struct Case {
        std::vector<std::string> includes;
        std::vector<std::string> excludes;
        std::vector<std::string> chosen;
    };
    const std::vector<std::string> town = {"art\\maps\\town\\y.txt -> town\\y.txt",
                                           "art\\maps\\town\\inn\\x.txt -> town\\inn\\x.txt"};
    const Case cases[] = {
        // A folder, with or without its separator, with either separator: it
        // lands below its own name, as the window's folder command writes it.
        {{"art\\maps\\town"}, {}, town},
        {{"art\\maps\\town\\"}, {}, town},
        {{"art/maps/town"}, {}, town},
        {{"art\\maps\\town\\inn"}, {}, {"art\\maps\\town\\inn\\x.txt -> inn\\x.txt"}},
        // Its stored '/' is a separator too: the folder art/maps\ lies in art.
        {{"art\\maps\\"},
         {},
         {"art\\maps\\town\\y.txt -> maps\\town\\y.txt", "art\\maps\\town\\inn\\x.txt -> maps\\town\\inn\\x.txt",
          "art\\maps\\townhall\\z.txt -> maps\\townhall\\z.txt", "art\\maps\\w.png -> maps\\w.png",
          "art/maps\\v.txt -> maps\\v.txt"}},
        {{"\\docs"}, {}, {"\\docs\\a.txt -> docs\\a.txt"}},
        // Paths, and records without a folder, which only paths and patterns take.
        {{"top.txt"}, {}, {"top.txt -> top.txt"}},
        {{"\\readme.txt"}, {}, {"\\readme.txt -> \\readme.txt"}},
        {{"readme.txt"}, {}, {}},
        // Patterns: a star crosses separators; whole paths land.
        {{"*.png"}, {}, {"art\\maps\\w.png -> art\\maps\\w.png"}},
        {{"*\\inn\\*"}, {}, {"art\\maps\\town\\inn\\x.txt -> art\\maps\\town\\inn\\x.txt"}},
        // A folder with wildcards is the shortest leading folder they match.
        {{"art\\maps\\t*\\"},
         {},
         {"art\\maps\\town\\y.txt -> town\\y.txt", "art\\maps\\town\\inn\\x.txt -> town\\inn\\x.txt",
          "art\\maps\\townhall\\z.txt -> townhall\\z.txt"}},
        {{"*\\inn\\"}, {}, {"art\\maps\\town\\inn\\x.txt -> inn\\x.txt"}},
        // Letter case counts; a folder at the top lands under its own name.
        {{"Art\\"}, {}, {"Art\\maps\\town\\c.txt -> Art\\maps\\town\\c.txt"}},
        // Excludes, patterns and folders alike.
        {{}, {"*.txt"}, {"art\\maps\\w.png -> art\\maps\\w.png"}},
        {{"art\\maps"}, {"art\\maps\\town", "*.png", "*v*"}, {"art\\maps\\townhall\\z.txt -> maps\\townhall\\z.txt"}},
        // The first operand that takes a record says where it lands.
        {{"art\\maps\\town", "art\\maps", "*.png"},
         {"*v.txt"},
         {town[0], town[1], "art\\maps\\townhall\\z.txt -> maps\\townhall\\z.txt", "art\\maps\\w.png -> maps\\w.png"}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& i : c.includes)
            label += " [" + i + "]";
        for (const std::string& x : c.excludes)
            label += " -x [" + x + "]";
        SCOPED_TRACE(label);
        MemberSelection selection(c.includes, c.excludes, CodePage::Auto(), CodePage::FromName("UTF-8"));
        EXPECT_EQ(Chosen(selection), c.chosen);
    }
    // A folder whose name holds a wildcard character is typed with it in a set.
    Load({{"a*b\\s.txt", "s"}, {"axb\\t.txt", "t"}, {"a*b\\c\\u.txt", "u"}}, CodePage::Auto());
    MemberSelection star({"a[*]b\\"}, {}, CodePage::Auto(), CodePage::FromName("UTF-8"));
    EXPECT_EQ(Chosen(star), (std::vector<std::string>{"a*b\\s.txt -> a*b\\s.txt", "a*b\\c\\u.txt -> a*b\\c\\u.txt"}));
    MemberSelection wild({"a*b\\"}, {}, CodePage::Auto(), CodePage::FromName("UTF-8"));
    EXPECT_EQ(Chosen(wild).size(), 3u);

    Load(kTown, CodePage::Auto());
    MemberSelection all({}, {}, CodePage::Auto(), CodePage::FromName("UTF-8"));
    EXPECT_TRUE(all.ChoosesAll());
    EXPECT_EQ(Chosen(all).size(), kTown.size());
}

// What is typed on the terminal matches names as the listing shows them, as
// well as by their stored bytes.
TEST_F(MemberSelectionTest, TypedNamesMatchDecodedNamesAndStoredBytes)
{
    // U+30BD, 0x83 0x5C in CP932, whose trail byte is a backslash.
    const std::string so932 = "\x83\x5C";
    const std::string soUtf8 = "\xE3\x82\xBD";
    Load({{so932 + "\\" + so932 + ".txt", "s"}, {"caf\xC3\xA9\\x.txt", "x"}}, CodePage::FromName("CP932"));
    struct Case {
        const char* label;
        std::string typed;
        const char* terminal;
        std::vector<std::string> chosen;
    };
    const std::string soChosen = so932 + "\\" + so932 + ".txt -> " + so932 + "\\" + so932 + ".txt";
    const Case cases[] = {
        {"the folder typed in UTF-8", soUtf8, "UTF-8", {soChosen}},
        {"a pattern typed in UTF-8", soUtf8 + "/*.txt", "UTF-8", {soChosen}},
        {"the stored bytes", so932, "UTF-8", {soChosen}},
        {"the folder typed in the terminal's CP932", so932, "CP932", {soChosen}},
        {"a character that is not there", "\xE3\x82\xBE", "UTF-8", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemberSelection selection({c.typed}, {}, CodePage::FromName("CP932"), CodePage::FromName(c.terminal));
        EXPECT_EQ(Chosen(selection), c.chosen);
    }

    // Under auto a UTF-8 name shows as UTF-8; a terminal in Latin-1 types its é as one byte.
    Load({{"caf\xC3\xA9\\x.txt", "x"}, {"d\\caf\xE9.txt", "y"}}, CodePage::Auto());
    MemberSelection latin1({"caf\xE9"}, {}, CodePage::Auto(), CodePage::FromName("ISO-8859-1"));
    EXPECT_EQ(Chosen(latin1), (std::vector<std::string>{"caf\xC3\xA9\\x.txt -> caf\xC3\xA9\\x.txt"}));
    // A CP1252 name under auto shows as CP1252, and the UTF-8 typed é matches it.
    MemberSelection utf8({"*caf\xC3\xA9.txt"}, {}, CodePage::Auto(), CodePage::FromName("UTF-8"));
    EXPECT_EQ(Chosen(utf8), (std::vector<std::string>{"d\\caf\xE9.txt -> d\\caf\xE9.txt"}));
}

TEST_F(MemberSelectionTest, AnOperandThatTakesNothingIsToldWithTheNearestFolders)
{
    Load(kTown, CodePage::Auto());
    MemberSelection selection({"art\\maps\\tow", "ART\\", "*.gif", "top.txt", "\\docs\\", "zzz"}, {"top.txt"},
                              CodePage::Auto(), CodePage::FromName("UTF-8"));
    Chosen(selection);
    const std::vector<MemberSelection::Unmatched> unmatched = selection.UnmatchedOperands();
    ASSERT_EQ(unmatched.size(), 4u);
    EXPECT_EQ(unmatched[0].shown, "art\\maps\\tow");
    EXPECT_TRUE(unmatched[0].folder && unmatched[0].path && !unmatched[0].wildcards);
    // Letter case aside first, then with it, then the shorter.
    EXPECT_EQ(unmatched[0].nearest,
              (std::vector<std::string>{"art\\maps\\town\\", "art\\maps\\townhall\\", "Art\\maps\\town\\"}));
    EXPECT_EQ(unmatched[1].shown, "ART\\");
    EXPECT_TRUE(unmatched[1].folder && !unmatched[1].path);
    EXPECT_EQ(unmatched[1].nearest, (std::vector<std::string>{"Art\\", "art\\", "art/"}));
    EXPECT_EQ(unmatched[2].shown, "*.gif");
    EXPECT_TRUE(unmatched[2].wildcards && !unmatched[2].folder);
    EXPECT_TRUE(unmatched[2].nearest.empty());
    // Nothing in common: the shortest folders, none of them a lone separator.
    EXPECT_EQ(unmatched[3].shown, "zzz");
    EXPECT_EQ(unmatched[3].nearest, (std::vector<std::string>{"art\\", "Art\\", "art/"}));
}

// An operand that is exactly a stored path of a file, as unsnarv -1 lists it or
// byte for byte, takes that file alone once the archive's names are learnt.
TEST_F(MemberSelectionTest, AStoredPathTakesItsFileAlone)
{
    const std::string replacement = "\xEF\xBF\xBD";
    Load({{"st*r.txt", "1"},
          {"stXr.txt", "2"},
          {"br[1].txt", "3"},
          {"br1.txt", "4"},
          {"c\x01.txt", "5"},
          {"c?.txt", "6"},
          {"cX.txt", "7"},
          {"caf\xE9.txt", "8"},
          {"caf\xE8.txt", "9"},
          {"d", "10"},
          {"d\\e.txt", "11"},
          {"e\\", ""},
          {"e\\f.txt", "12"},
          {"\\top*.txt", "13"},
          {"\\topX.txt", "14"}},
         CodePage::FromName("UTF-8"));
    struct Case {
        const char* label;
        std::vector<std::string> includes;
        std::vector<std::string> excludes;
        std::vector<std::string> chosen;
    };
    const Case cases[] = {
        {"a star", {"st*r.txt"}, {}, {"st*r.txt -> st*r.txt"}},
        {"a set", {"br[1].txt"}, {}, {"br[1].txt -> br[1].txt"}},
        // -1 shows a control as '?': the line takes both names it stands for,
        // both listed alike, and not what '?' would match.
        {"a control as -1 shows it", {"c?.txt"}, {}, {"c\x01.txt -> c\x01.txt", "c?.txt -> c?.txt"}},
        {"the control's stored byte", {"c\x01.txt"}, {}, {"c\x01.txt -> c\x01.txt"}},
        // Bytes that do not decode show as U+FFFD, in both names alike.
        {"a name shown with a replacement character", {"caf" + replacement + ".txt"}, {},
         {"caf\xE9.txt -> caf\xE9.txt", "caf\xE8.txt -> caf\xE8.txt"}},
        {"a name's stored bytes", {"caf\xE8.txt"}, {}, {"caf\xE8.txt -> caf\xE8.txt"}},
        {"a file beside a folder of its name", {"d"}, {}, {"d -> d"}},
        {"a path in a folder, as listed", {"d/e.txt"}, {}, {"d\\e.txt -> d\\e.txt"}},
        {"a name in no folder, as listed", {"/top*.txt"}, {}, {"\\top*.txt -> \\top*.txt"}},
        // A folder's own entry is no file: its line is the folder.
        {"a folder's own entry", {"e/"}, {}, {"e\\ -> e\\", "e\\f.txt -> e\\f.txt"}},
        {"an exclude", {"st*"}, {"st*r.txt"}, {"stXr.txt -> stXr.txt"}},
        {"what is no stored path stays a pattern", {"st?r.txt"}, {}, {"st*r.txt -> st*r.txt", "stXr.txt -> stXr.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemberSelection selection(c.includes, c.excludes, CodePage::FromName("UTF-8"), CodePage::FromName("UTF-8"),
                                  [](std::string_view bytes) {
                                      std::string shown = CodePage::FromName("UTF-8").ToUtf8(bytes);
                                      std::replace(shown.begin(), shown.end(), '\x01', '?');
                                      return shown;
                                  });
        EXPECT_TRUE(selection.WantsStoredNames());
        selection.LearnStoredNames(m_catalog);
        EXPECT_EQ(Chosen(selection), c.chosen);
        EXPECT_TRUE(selection.UnmatchedOperands().empty());
    }

    // Until the names are learnt, the file is taken as well as what the pattern takes.
    MemberSelection unlearnt({"br[1].txt"}, {}, CodePage::FromName("UTF-8"), CodePage::FromName("UTF-8"));
    EXPECT_EQ(Chosen(unlearnt), (std::vector<std::string>{"br[1].txt -> br[1].txt", "br1.txt -> br1.txt"}));
    // Learnt one at a time, as a listing hands them over.
    MemberSelection learnt({"br[1].txt"}, {}, CodePage::FromName("UTF-8"), CodePage::FromName("UTF-8"));
    for (const FileRecord& record : m_catalog.m_fileList) {
        const std::string* folder = m_catalog.FolderPathOf(record);
        learnt.LearnStoredName((folder ? *folder : std::string()) + std::string(m_catalog.NameOf(record)));
    }
    EXPECT_EQ(Chosen(learnt), (std::vector<std::string>{"br[1].txt -> br[1].txt"}));
    EXPECT_FALSE(MemberSelection({}, {}, CodePage::Auto(), CodePage::FromName("UTF-8")).WantsStoredNames());
}

// The lines of unsnarv -1 have '/' where the stored path has a backslash; a
// double-byte character whose trail byte is 0x5C is no backslash.
TEST(ListedPathTest, BackslashesBecomeSlashes)
{
    EXPECT_EQ(ListedPath("art\\maps\\w.png"), "art/maps/w.png");
    EXPECT_EQ(ListedPath("\\readme.txt"), "/readme.txt");
    EXPECT_EQ(ListedPath("d\\"), "d/");
    EXPECT_EQ(ListedPath(CodePage::FromName("CP932").ToUtf8("\x83\x5C\\\x83\x5C.txt")), "\xE3\x82\xBD/\xE3\x82\xBD.txt");
}

} // namespace
} // namespace vantrel
