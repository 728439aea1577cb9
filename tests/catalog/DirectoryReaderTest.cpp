// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "catalog/DirectoryReader.h"

namespace vantrel {
namespace {

using test::BuildArchive;
using test::BuildRawArchive;
using test::Le32;
using test::RawEntry;
using test::RawEntryFor;

/// Reads `bytes` as an archive through a stream with a deliberately odd buffer
/// size; returns the FormatError message, empty when the load succeeded.
class DirectoryReaderTest : public ::testing::TestWithParam<std::size_t> {
protected:
    std::string Load(std::string_view bytes, const CodePage& codePage = CodePage::Auto())
    {
        test::WriteBytes(m_path, bytes);
        File file = File::OpenForReading(m_path);
        LoadStream in(file, GetParam());
        m_notAnArchive = false;
        m_detail.clear();
        try {
            ReadDirectory(in, m_catalog, codePage);
        } catch (const FormatError& e) {
            EXPECT_EQ(e.Path(), m_path);
            m_notAnArchive = e.IsNotAnArchive();
            m_detail = e.Detail();
            EXPECT_EQ(e.Headline() + (m_detail.empty() ? "" : "\n" + m_detail), e.what());
            return e.what();
        }
        return {};
    }
    /// Every record as "number folder|name size position".
    std::vector<std::string> Records() const
    {
        std::vector<std::string> records;
        for (std::size_t k = 0; k < m_catalog.m_fileList.size(); ++k) {
            const FileRecord& r = m_catalog.m_fileList[k];
            records.push_back(std::to_string(m_catalog.NumberOf(r)) + " " + FolderOf(k) + "|" + std::string(m_catalog.NameOf(r)) + " " +
                              std::to_string(r.nSize) + " " + std::to_string(r.nPosition));
        }
        return records;
    }
    std::string FolderOf(std::size_t k) const
    {
        const std::string* folder = m_catalog.FolderPathOf(m_catalog.m_fileList.at(k));
        return folder ? *folder : "<none>";
    }

    test::TestDir m_dir;
    std::string m_path = m_dir / "a.snarv";
    Catalog m_catalog;
    bool m_notAnArchive = false; ///< of the last Load's error
    std::string m_detail;        ///< of the last Load's error
};

TEST_P(DirectoryReaderTest, WorkedExampleLoadsToTheValue)
{
    const std::string bytes = BuildArchive({{"a.txt", "abc"}, {"d\\b.txt", "de"}});
    ASSERT_EQ(bytes.size(), 39u);
    EXPECT_EQ(bytes.substr(0, 12), Le32(2) + Le32(3) + Le32(5));
    ASSERT_EQ(Load(bytes), "");
    EXPECT_EQ(m_catalog.m_nFileCount, 2);
    EXPECT_EQ(m_catalog.m_nDataStart, 34);
    EXPECT_EQ(m_catalog.m_folderList, (std::deque<std::string>{"", "d\\"}));
    ASSERT_EQ(m_catalog.m_fileList.size(), 2u);
    const FileRecord& a = m_catalog.m_fileList[0];
    EXPECT_EQ(m_catalog.NameOf(a), "a.txt");
    EXPECT_EQ(a.posFolder, FolderPos(0));
    EXPECT_EQ(a.nSize, 3);
    EXPECT_EQ(a.nPosition, 0);
    const FileRecord& b = m_catalog.m_fileList[1];
    EXPECT_EQ(m_catalog.NameOf(b), "b.txt");
    EXPECT_EQ(b.posFolder, FolderPos(1));
    EXPECT_EQ(b.nSize, 2);
    EXPECT_EQ(b.nPosition, 3);
}

TEST_P(DirectoryReaderTest, OddButWellFormedDirectories)
{
    // Counts of zero and below give an empty catalog and keep the stored count.
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(Load(Le32(count) + "trailing bytes"), "");
        EXPECT_EQ(m_catalog.m_nFileCount, count);
        EXPECT_EQ(m_catalog.m_nDataStart, 4);
        EXPECT_TRUE(m_catalog.m_fileList.empty());
        EXPECT_TRUE(m_catalog.m_folderList.empty());
    }

    // An empty name at the top level; the next entry starts 9 bytes after it.
    ASSERT_EQ(Load(BuildRawArchive(2, {RawEntryFor("", 0), RawEntryFor("x\\y", 1)}, "z")), "");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[0]), "");
    EXPECT_EQ(FolderOf(0), "");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[1]), "y");
    EXPECT_EQ(FolderOf(1), "x\\");
    EXPECT_EQ(m_catalog.m_nDataStart, 4 + 9 + 12);

    // A NUL inside the field ends the name; the field is still skipped whole.
    ASSERT_EQ(Load(BuildRawArchive(2, {{7, 6, std::string("ab\0cd\\e\0", 7)}, RawEntryFor("next", 1)})), "");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[0]), "ab");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[1]), "next");
    EXPECT_EQ(m_catalog.m_fileList[1].nPosition, 7);
    EXPECT_EQ(m_catalog.m_nDataStart, 4 + 15 + 13);

    // A field without any NUL gives all its bytes.
    ASSERT_EQ(Load(BuildRawArchive(1, {{0, 2, "abc"}})), "");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[0]), "abc");

    // Leading, trailing and doubled backslashes, and a folderless name.
    ASSERT_EQ(Load(BuildArchive({{"\\readme.txt", ""}, {"\\docs\\a.txt", ""}, {"docs\\", ""},
                                 {"a\\\\b", ""}, {"docs\\z", ""}})),
              "");
    EXPECT_EQ(FolderOf(0), "<none>");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[0]), "\\readme.txt");
    EXPECT_EQ(FolderOf(1), "\\docs\\");
    EXPECT_EQ(FolderOf(2), "docs\\");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[2]), "");
    EXPECT_EQ(FolderOf(3), "a\\\\");
    EXPECT_EQ(m_catalog.m_fileList[4].posFolder, m_catalog.m_fileList[2].posFolder);
    EXPECT_EQ(m_catalog.m_folderList, (std::deque<std::string>{"\\docs\\", "docs\\", "a\\\\"}));
}

TEST_P(DirectoryReaderTest, PositionsAddUpAndWrapAround)
{
    ASSERT_EQ(Load(BuildRawArchive(4, {RawEntryFor("a", INT32_MAX), RawEntryFor("b", 2), RawEntryFor("c", -5),
                                       RawEntryFor("d", 0)})),
              "");
    const auto& files = m_catalog.m_fileList;
    EXPECT_EQ(files[0].nPosition, 0);
    EXPECT_EQ(files[1].nPosition, INT32_MAX);
    EXPECT_EQ(files[2].nPosition, INT32_MIN + 1);
    EXPECT_EQ(files[3].nPosition, INT32_MAX - 3);
    EXPECT_EQ(files[2].nSize, -5);
}

TEST_P(DirectoryReaderTest, CodePageDecidesWhereTheFolderEnds)
{
    ASSERT_EQ(Load(BuildArchive({{"\x83\x5C\\\x83\x5C.txt", "x"}}), CodePage::FromName("CP932")), "");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[0]), "\x83\x5C.txt");
    EXPECT_EQ(FolderOf(0), "\x83\x5C\\");
}

TEST_P(DirectoryReaderTest, DamagedDirectoriesFailCleanlyAndKeepWhatWasRead)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string message; // a part of it
        std::size_t recordsKept;
    };
    const Case cases[] = {
        // Each count fits into its file (9 bytes an entry), so that it is read
        // as an archive's, and the damage comes after the first entry.
        {"ends inside the second entry",
         BuildRawArchive(2, {RawEntryFor("ok\\1.txt", 1)}) + Le32(5) + "\x01", "is damaged: the directory ends inside entry 1 of 2.", 1},
        {"name length with the top bit set",
         BuildRawArchive(2, {RawEntryFor("ok\\1.txt", 1), {1, -2, "x"}}), "entry 1 of 2 has the impossible name length -2", 1},
        {"a later name runs past the end",
         BuildRawArchive(2, {RawEntryFor("ok\\1.txt", 1), {1, 100, "short"}}),
         "is damaged: the name of entry 1 of 2 (100 bytes) runs past the end of the file.", 1},
        {"impossible first name length", BuildRawArchive(1, {{1, -1, "12345"}}), "entry 0 of 1 has the impossible name length -1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = Load(c.bytes);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_TRUE(message.starts_with("\"" + m_path + "\" is damaged: ")) << message;
        EXPECT_FALSE(m_notAnArchive);
        EXPECT_EQ(m_catalog.m_fileList.size(), c.recordsKept);
    }
}

// The format has no signature: a file is known to be none by a directory that
// cannot be there. Nothing of it reaches the catalog.
TEST_P(DirectoryReaderTest, AFileThatCannotHoldItsDirectoryIsNoArchive)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string detail; // the second line
    };
    const Case cases[] = {
        {"shorter than the count", std::string("\x01\x00", 2), "The file is too short to hold the entry count."},
        {"a count and nothing more", Le32(3), "Its first 4 bytes announce 3 entries, which take at least 31 bytes; the file has 4."},
        {"one entry short of its count", BuildRawArchive(2, {RawEntryFor("a", 0)}),
         "Its first 4 bytes announce 2 entries, which take at least 22 bytes; the file has 14."},
        {"one entry announced, 12 bytes", Le32(1) + "12345678", "Its first 4 bytes announce 1 entry, which takes at least 13 bytes; the file has 12."},
        {"the count of a zip file's first bytes", std::string("PK\x03\x04", 4) + std::string(60, 'z'),
         "Its first 4 bytes announce 67,324,752 entries, which take at least 605,922,772 bytes; the file has 64."},
        {"a text", "hello, world\n", "Its first 4 bytes announce 1,819,043,176 entries, which take at least 16,371,388,588 bytes; the file has 13."},
        {"a huge count", BuildRawArchive(INT32_MAX, {RawEntryFor("a", 0)}), "announce 2,147,483,647 entries"},
        {"the first name runs past the end", BuildRawArchive(1, {{1, 100, "short"}}),
         "The name of entry 0 of 1 (100 bytes) runs past the end of the file."},
        {"a huge first name length", BuildRawArchive(1, {{1, INT32_MAX, "tiny"}}), "runs past the end of the file."},
        {"the first terminator missing at the very end", BuildRawArchive(1, {{0, 3, "abcdefg"}}).substr(0, 15),
         "The name of entry 0 of 1 (3 bytes) runs past the end of the file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = Load(c.bytes);
        const std::string headline = "\"" + m_path + "\" is not a snarv archive (or is damaged).";
        EXPECT_TRUE(message.starts_with(headline + "\n")) << message;
        EXPECT_NE(message.find(c.detail), std::string::npos) << message;
        EXPECT_TRUE(m_notAnArchive);
        EXPECT_EQ(m_detail, message.substr(headline.size() + 1));
        EXPECT_TRUE(m_catalog.m_fileList.empty());
    }
    // Counts of 0 and below are empty directories, whatever follows.
    EXPECT_EQ(Load(Le32(-1) + "not much"), "");
    EXPECT_EQ(Load(Le32(0)), "");
}

/// Everything a catalog holds, to compare two readings of one archive.
std::vector<std::string> Contents(const Catalog& catalog)
{
    std::vector<std::string> lines = {std::to_string(catalog.m_nFileCount) + " " +
                                      std::to_string(catalog.m_nDataStart)};
    for (const std::string& folder : catalog.m_folderList)
        lines.push_back("folder " + folder);
    for (const FileRecord& r : catalog.m_fileList)
        lines.push_back(std::to_string(catalog.NumberOf(r)) + " " + std::to_string(r.nSize) + " " +
                        std::to_string(r.nPosition) + " " +
                        (r.posFolder ? std::to_string(*r.posFolder) : std::string("none")) + " " +
                        std::string(catalog.NameOf(r)));
    return lines;
}

// Under Automatic the names are split before the page is known, and again where
// the chosen page splits elsewhere: the catalog must be exactly what reading in
// that page from the start gives, folder order included.
TEST_P(DirectoryReaderTest, AutomaticReadsAsTheChosenPageReads)
{
    // CP932 names (kana, which choose CP932) whose byte 0x5C is a trail byte
    // at every place that matters: ending a folder, alone in a name, after a
    // leading backslash, before the real separator, and next to ASCII names in
    // folders that first appear beside them.
    const std::string so = "\x83\x5C"; // ソ
    const std::string de = "\x83\x66\x81\x5B\x83\x5E"; // データ
    const std::vector<test::StoredFile> tables[] = {
        {{so + "\\" + so + ".txt", "x"}},
        {{"ascii\\a.txt", "1"}, {de + "\\" + so + "\\b.txt", "2"}, {de + "\\" + so + "\\c.txt", "3"},
         {"ascii\\d.txt", "4"}, {de + "\\e" + so + ".txt", "5"}, {"a" + so + ".txt", "6"},
         {"\\" + so + de + ".txt", "7"}, {"\\" + so + "\\x.txt", "8"}, {de + "\\" + so, "9"},
         {so + "\\", "10"}, {"top.txt", "11"}, {de + "\\" + so + "\\" + so + "\\y.txt", "12"},
         {"ascii\\" + so + "\\z.txt", "13"}, {so + so + so + ".txt", "14"}},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.front().storedName);
        const std::string bytes = BuildArchive(table);
        ASSERT_EQ(Load(bytes), "");
        EXPECT_EQ(m_catalog.m_codePage.Name(), "CP932");
        const std::vector<std::string> automatic = Contents(m_catalog);
        ASSERT_EQ(Load(bytes, CodePage::FromName("CP932")), "");
        EXPECT_EQ(automatic, Contents(m_catalog));
    }
    // The first table's one record: ソ.txt in the folder ソ.
    ASSERT_EQ(Load(BuildArchive(tables[0])), "");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[0]), so + ".txt");
    EXPECT_EQ(FolderOf(0), so + "\\");
}

TEST_P(DirectoryReaderTest, AutomaticOnRandomNamesReadsAsTheChosenPageReads)
{
    // Names of bytes that make and break double-byte characters around '\',
    // whatever page they choose.
    const char alphabet[] = {'\\', '\\', 'a', '.', '\x83', '\x5C', '\x81', '\xE0', '\xA4', '\xB0', '\xC9', '\xFE', '\xE9'};
    std::mt19937 random(14);
    std::map<std::string, int> chosen;
    for (int round = 0; round < 60; ++round) {
        std::vector<test::StoredFile> table;
        const int files = 1 + static_cast<int>(random() % 12);
        for (int f = 0; f < files; ++f) {
            std::string name;
            for (std::size_t n = random() % 9; n > 0; --n)
                name.push_back(alphabet[random() % sizeof alphabet]);
            table.push_back({name, "x"});
        }
        const std::string bytes = BuildArchive(table);
        ASSERT_EQ(Load(bytes), "");
        const CodePage page = m_catalog.m_codePage;
        ++chosen[page.Name()];
        const std::vector<std::string> automatic = Contents(m_catalog);
        ASSERT_EQ(Load(bytes, page), "");
        ASSERT_EQ(automatic, Contents(m_catalog)) << "round " << round << " in " << page.Name();
    }
    // The draws reach several pages, double-byte ones among them.
    EXPECT_GE(chosen.size(), 3u);
}

TEST_P(DirectoryReaderTest, AutomaticDecidesFromTheNamesBeforeADamage)
{
    // Two Japanese names, then a directory that breaks off: the records kept are
    // read in CP932, as the names before the damage choose.
    const std::string so = "\x83\x5C";
    const std::string bytes = BuildRawArchive(3, {RawEntryFor(so + "\\1.txt", 1), RawEntryFor(so + "\\2.txt", 1)}) +
                              Le32(5) + "\x01";
    EXPECT_NE(Load(bytes).find("inside entry 2 of 3"), std::string::npos);
    EXPECT_EQ(m_catalog.m_codePage.Name(), "CP932");
    ASSERT_EQ(m_catalog.m_fileList.size(), 2u);
    EXPECT_EQ(m_catalog.m_folderList, (std::deque<std::string>{so + "\\"}));
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[1]), "2.txt");
}

TEST_P(DirectoryReaderTest, AGivenPageIsTheCatalogsPage)
{
    ASSERT_EQ(Load(BuildArchive({{"\x83\x5C\\a.txt", "x"}}), CodePage::FromName("CP1252")), "");
    EXPECT_EQ(m_catalog.m_codePage.Name(), "CP1252");
    EXPECT_EQ(FolderOf(0), "\x83\\\\"); // split at the trail byte, as Windows-1252 splits it
    m_catalog.Clear();
    EXPECT_TRUE(m_catalog.m_codePage.IsAuto());
}

TEST_P(DirectoryReaderTest, ANameLongerThanTheReadersPiecesLoadsWholeOrFailsWhereItIsCut)
{
    // The reader takes a long name in pieces of 64 KiB, so that a huge name
    // length alone cannot make it reserve the memory for it.
    const std::string name = "d\\" + std::string(200000, 'n') + ".txt";
    const std::string bytes = BuildArchive({{name, "x"}, {"next", "y"}});
    ASSERT_EQ(Load(bytes), "");
    ASSERT_EQ(m_catalog.m_fileList.size(), 2u);
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[0]), name.substr(2));
    EXPECT_EQ(FolderOf(0), "d\\");
    EXPECT_EQ(m_catalog.NameOf(m_catalog.m_fileList[1]), "next");
    EXPECT_EQ(m_catalog.m_nDataStart, static_cast<std::int32_t>(4 + 9 + name.size() + 9 + 4));

    // Cut in the name's second and in its last piece: a first name that runs
    // past the end is no directory at all.
    for (const std::size_t cut : {std::size_t{12 + 100000}, std::size_t{12 + name.size()}}) {
        SCOPED_TRACE(cut);
        const std::string message = Load(std::string_view(bytes).substr(0, cut));
        EXPECT_NE(message.find("The name of entry 0 of 2 (" + std::to_string(name.size()) +
                               " bytes) runs past the end of the file"),
                  std::string::npos)
            << message;
        EXPECT_TRUE(m_notAnArchive);
        EXPECT_TRUE(m_catalog.m_fileList.empty());
    }
}

TEST_P(DirectoryReaderTest, EveryPrefixOfAnArchiveLoadsOrFailsKeepingExactlyTheEntriesBeforeTheCut)
{
    // Folders, a folderless name, an empty name, a double-byte folder name and
    // a size of 0, so that the cut falls in every kind of field.
    const std::vector<test::StoredFile> files = {
        {"readme.txt", "top"},   {"docs\\manual.txt", "manual"}, {"", ""},
        {"docs\\img\\logo.png", "png"}, {"\\none.txt", "n"}, {"\x83\x5C\\x.txt", "x"},
        {"a\\b\\c\\deep.txt", "deep"},
    };
    const std::string whole = BuildArchive(files);
    ASSERT_EQ(Load(whole), "");
    const std::vector<std::string> full = Records();
    const std::int32_t fullCount = m_catalog.m_nFileCount;
    ASSERT_EQ(full.size(), files.size());
    // Where each entry ends: 4 bytes of count, then 9 + its name length each.
    std::vector<std::size_t> entryEnd;
    std::size_t at = 4;
    for (const test::StoredFile& file : files)
        entryEnd.push_back(at += 9 + file.storedName.size());
    const std::size_t directoryEnd = entryEnd.back();
    // Below this the count's entries cannot fit even at their smallest, and
    // the first name must be whole: shorter prefixes are no archive.
    const std::size_t roomForTheCount = 4 + 9 * files.size();
    ASSERT_GT(roomForTheCount, entryEnd.front());

    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE("first " + std::to_string(cut) + " bytes");
        const std::string message = Load(std::string_view(whole).substr(0, cut));
        // Only a whole directory loads; the data area is never read.
        EXPECT_EQ(message.empty(), cut >= directoryEnd) << message;
        if (!message.empty()) {
            EXPECT_NE(message.find(m_dir / "a.snarv"), std::string::npos) << message;
        }
        const bool noArchive = cut < roomForTheCount;
        EXPECT_EQ(m_notAnArchive, noArchive) << message;
        std::size_t kept = 0;
        while (!noArchive && kept < entryEnd.size() && entryEnd[kept] <= cut)
            ++kept;
        EXPECT_EQ(Records(), std::vector<std::string>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(kept)));
        // The count as stored once it is there; the data start as far as read.
        EXPECT_EQ(m_catalog.m_nFileCount, cut >= 4 ? fullCount : 0);
        const std::size_t entryStart = kept == 0 ? 4 : entryEnd[kept - 1];
        std::size_t dataStart = cut < 4 ? 0 : entryStart;
        if (!noArchive && kept < entryEnd.size() && cut >= entryStart + 8)
            dataStart += 8; // the size and the name length of the entry that was cut
        EXPECT_EQ(m_catalog.m_nDataStart, static_cast<std::int32_t>(dataStart));
    }
}

// The records of many folders in no order, as an archive packed from a list
// has them: the reader looks a record's folder up some records later, and
// each record must still have its own folder, the list the order of first
// occurrence, and a damage keep the folders of the records before it.
TEST_P(DirectoryReaderTest, RecordsOfFoldersInAnyOrderEachGetTheirOwnFolder)
{
    std::mt19937 random(24);
    std::vector<test::StoredFile> files;
    for (int i = 0; i < 3000; ++i) {
        const auto pick = random() % 100;
        std::string folder;
        if (pick < 3)
            folder = ""; // the top level
        else if (pick < 5)
            folder = "\\"; // no folder at all
        else
            folder = "f" + std::to_string(random() % 300) + "\\"; // more folders than the reader looks ahead
        // A run of one folder, now and then longer than the look-ahead.
        const std::size_t run = random() % 20 == 0 ? 40 : 1;
        for (std::size_t k = 0; k < run; ++k)
            files.push_back({folder + "n" + std::to_string(files.size()), ""});
    }
    // The folder each record must have, and the list in order of first occurrence.
    std::vector<std::string> expected;
    std::vector<std::string> order;
    for (const test::StoredFile& file : files) {
        const std::size_t cut = file.storedName.rfind('\\');
        if (cut == 0) {
            expected.push_back("<none>");
            continue;
        }
        const std::string folder = cut == std::string::npos ? "" : file.storedName.substr(0, cut + 1);
        expected.push_back(folder);
        if (std::find(order.begin(), order.end(), folder) == order.end())
            order.push_back(folder);
    }
    const std::string whole = BuildArchive(files);
    for (const CodePage& page : {CodePage::Auto(), CodePage::FromName("CP932")}) {
        SCOPED_TRACE(page.Name());
        ASSERT_EQ(Load(whole, page), "");
        ASSERT_EQ(m_catalog.m_fileList.size(), files.size());
        for (std::size_t k = 0; k < files.size(); ++k)
            ASSERT_EQ(FolderOf(k), expected[k]) << k;
        EXPECT_EQ(std::vector<std::string>(m_catalog.m_folderList.begin(), m_catalog.m_folderList.end()), order);
        for (std::size_t f = 0; f < order.size(); ++f)
            EXPECT_EQ(m_catalog.FindFolder(order[f]), FolderPos(f)) << order[f];
    }

    // Entry 2000 has an impossible name length: the 2000 before keep their
    // folders, and the list holds theirs alone.
    std::vector<RawEntry> raw;
    for (std::size_t k = 0; k < 2000; ++k)
        raw.push_back(RawEntryFor(files[k].storedName, 0));
    raw.push_back({0, -2, ""});
    EXPECT_NE(Load(BuildRawArchive(static_cast<std::int32_t>(files.size()), raw, std::string(9 * files.size(), 'x'))), "");
    EXPECT_FALSE(m_notAnArchive);
    ASSERT_EQ(m_catalog.m_fileList.size(), 2000u);
    std::vector<std::string> before;
    for (std::size_t k = 0; k < 2000; ++k) {
        ASSERT_EQ(FolderOf(k), expected[k]) << k;
        if (expected[k] != "<none>" && std::find(before.begin(), before.end(), expected[k]) == before.end())
            before.push_back(expected[k]);
    }
    EXPECT_EQ(std::vector<std::string>(m_catalog.m_folderList.begin(), m_catalog.m_folderList.end()), before);
}

INSTANTIATE_TEST_SUITE_P(BufferSizes, DirectoryReaderTest, ::testing::Values(1, 7, 4096, 1 << 20),
                         [](const ::testing::TestParamInfo<std::size_t>& size) {
                             return "Buffer" + std::to_string(size.param);
                         });

} // namespace
} // namespace vantrel
