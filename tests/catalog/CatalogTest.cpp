// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "catalog/Catalog.h"
#include "catalog/StoredName.h"

namespace vantrel {
namespace {

// Tests the Catalog's folder list and the index that finds a path's position in it, then FolderPos
// and SplitStoredName, which supply a record's folder. AddFolder gives a new path the next
// position and a known one its old position, so list and index have to agree through growth,
// Clear, TakeFolders and Swap. Paths are compared byte by byte, with the closing backslash as part
// of them. The collision test passes its own hashes, so that it reaches probes that ordinary names
// would seldom cause.
TEST(CatalogTest, FoldersAreDistinctExactAndKeepTheirOrder)
{
    Catalog catalog;
    EXPECT_EQ(catalog.AddFolder("docs\\"), 0u);
    EXPECT_EQ(catalog.AddFolder("Docs\\"), 1u);
    EXPECT_EQ(catalog.AddFolder(""), 2u);
    EXPECT_EQ(catalog.AddFolder("docs\\"), 0u);
    EXPECT_EQ(catalog.m_folderList, (std::deque<std::string>{"docs\\", "Docs\\", ""}));
    EXPECT_EQ(catalog.FindFolder("Docs\\"), FolderPos(1));
    EXPECT_EQ(catalog.FindFolder("DOCS\\"), std::nullopt);
    // The backslash belongs to the path, so "docs" is another folder than "docs\" and was never
    // added.
    EXPECT_EQ(catalog.FindFolder("docs"), std::nullopt);

    catalog.m_nFileCount = 3;
    catalog.m_nDataStart = 40;
    catalog.m_fileList.push_back(FileRecord{});
    catalog.Clear();
    EXPECT_TRUE(catalog.m_fileList.empty());
    EXPECT_TRUE(catalog.m_folderList.empty());
    EXPECT_EQ(catalog.m_nFileCount, 0);
    EXPECT_EQ(catalog.m_nDataStart, 0);
    // The index has to be emptied together with the list; an entry left behind would give a
    // position that the list no longer has.
    EXPECT_EQ(catalog.FindFolder("docs\\"), std::nullopt);
    EXPECT_EQ(catalog.AddFolder("x\\"), 0u);
}

TEST(CatalogTest, TakingTheFoldersKeepsTheRecordsAndWhatTheOpenFixed)
{
    Catalog catalog;
    catalog.m_nFileCount = 2;
    catalog.m_nDataStart = 31;
    catalog.m_archiveIdentity = {1, 2, 3, 4, 5};
    catalog.m_codePage = CodePage::FromName("CP932");
    FileRecord& record = catalog.m_fileList.emplace_back();
    record.nSize = 7;
    // The text goes into m_names and the record keeps only what Add returns. NameOf needs both, so
    // the names have to survive when the folders are taken.
    record.strName = catalog.m_names.Add("a.txt");
    record.posFolder = catalog.AddFolder("docs\\");
    catalog.AddFolder("img\\");

    EXPECT_EQ(catalog.TakeFolders(), (std::deque<std::string>{"docs\\", "img\\"}));
    EXPECT_TRUE(catalog.m_folderList.empty());
    EXPECT_EQ(catalog.FindFolder("docs\\"), std::nullopt);
    EXPECT_EQ(catalog.m_nFileCount, 2);
    EXPECT_EQ(catalog.m_nDataStart, 31);
    EXPECT_EQ(catalog.m_archiveIdentity, (FileIdentity{1, 2, 3, 4, 5}));
    EXPECT_EQ(catalog.m_codePage.Name(), "CP932");
    ASSERT_EQ(catalog.m_fileList.size(), 1u);
    EXPECT_EQ(catalog.NameOf(catalog.m_fileList[0]), "a.txt");
    EXPECT_EQ(catalog.m_fileList[0].nSize, 7);
    // The folders are made again from nothing, in the order they are added.
    EXPECT_EQ(catalog.AddFolder("img\\"), 0u);
    EXPECT_EQ(catalog.AddFolder("docs\\"), 1u);
}

TEST(CatalogTest, IndexSurvivesManyFolders)
{
    Catalog catalog;
    for (int i = 0; i < 20000; ++i)
        catalog.AddFolder("folder" + std::to_string(i) + "\\");
    // Steps of 997 look at 21 folders spread over the list, from 0 to 19940.
    for (int i = 0; i < 20000; i += 997)
        EXPECT_EQ(catalog.FindFolder("folder" + std::to_string(i) + "\\"), FolderPos(i));
}

TEST(CatalogTest, TheTopLevelHoldsTheRecordsOfTheEmptyFolderAndOfNoneThatHaveANameAndNothingElse)
{
    Catalog catalog;
    const std::uint32_t top = catalog.AddFolder("");
    const std::uint32_t docs = catalog.AddFolder("docs\\");
    struct Row {
        const char* what;
        FolderPos folder;
        const char* name;
        bool topLevel;
    };
    const Row rows[] = {
        {"a file at the top", top, "readme.txt", true},
        {"a file without a folder (\\readme.txt)", std::nullopt, "\\readme.txt", true},
        {"a file in a folder", docs, "a.txt", false},
        {"a folder entry (docs\\)", docs, "", false},
        {"a lone backslash", std::nullopt, "", false},
        {"an empty name at the top", top, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FileRecord record;
        record.posFolder = row.folder;
        record.strName = catalog.m_names.Add(row.name);
        EXPECT_EQ(catalog.IsTopLevel(record), row.topLevel);
    }
}

TEST(CatalogTest, EveryClearAndSwapGivesANewStamp)
{
    Catalog a;
    Catalog b;
    // Two catalogs that are both new and empty already differ, so a stamp is not a count that each
    // one starts for itself.
    EXPECT_NE(a.Stamp(), b.Stamp());
    const std::uint64_t first = a.Stamp();
    EXPECT_EQ(a.Stamp(), first); // reading changes nothing
    a.Swap(b);
    EXPECT_NE(a.Stamp(), first);
    // The stamps are renewed, not exchanged: if b had taken over a's old stamp, someone who
    // remembered it would take b for the unchanged a.
    EXPECT_NE(b.Stamp(), first);
    EXPECT_NE(a.Stamp(), b.Stamp());
    const std::uint64_t swapped = a.Stamp();
    a.Clear();
    EXPECT_NE(a.Stamp(), swapped);
}

TEST(CatalogTest, IndexFindsEveryFolderAndNoOtherAtEverySize)
{
    // Across the sizes where the index grows (and just past them), every
    // folder added is found at its position, and paths that differ from one
    // only by a byte, a length or a prefix are not.
    for (const int count : {1, 31, 32, 33, 64, 65, 1000, 5000}) {
        SCOPED_TRACE(count);
        Catalog catalog;
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(catalog.AddFolder("set" + std::to_string(i) + "\\"), static_cast<std::uint32_t>(i));
        ASSERT_EQ(catalog.m_folderList.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const std::string path = "set" + std::to_string(i) + "\\";
            ASSERT_EQ(catalog.FindFolder(path), FolderPos(i)) << path;
            // Adding a known path returns its position and appends nothing, which the list's size
            // after the loop confirms.
            ASSERT_EQ(catalog.AddFolder(path), static_cast<std::uint32_t>(i)) << path;
            ASSERT_EQ(catalog.FindFolder(path.substr(0, path.size() - 1)), std::nullopt) << path;
            ASSERT_EQ(catalog.FindFolder(path + "\\"), std::nullopt) << path;
            ASSERT_EQ(catalog.FindFolder("Set" + path.substr(3)), std::nullopt) << path;
        }
        EXPECT_EQ(catalog.FindFolder(""), std::nullopt);
        EXPECT_EQ(catalog.FindFolder("set" + std::to_string(count) + "\\"), std::nullopt);
        EXPECT_EQ(catalog.m_folderList.size(), static_cast<std::size_t>(count));
    }
}

TEST(CatalogTest, FoldersWhoseHashesCollideAreToldApartByTheirPaths)
{
    // A hash given by the caller places every folder: the same hash for all,
    // hashes that differ only above the kept 32 bits, and hashes that fall on
    // neighbouring places, so that probes run into one another and wrap
    // around the end of the index.
    struct Row {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        std::size_t (*hashOf)(int i);
    };
    // In the second row, 1 gives 0x100000007 and 2 gives 0x200000007, which are equal in their low
    // 32 bits. The third yields just 0, 1 and 2 for 200 folders, so their runs of taken places
    // overlap. The fourth uses the five largest values, which puts its folders at the end of the
    // index.
    const Row rows[] = {
        {"one hash for all", [](int) { return std::size_t{0x9E3779B9}; }},
        {"the same low 32 bits", [](int i) { return (static_cast<std::size_t>(i) << 32) | 7u; }},
        {"neighbouring places", [](int i) { return static_cast<std::size_t>(i % 3); }},
        {"the last places, wrapping", [](int i) { return ~std::size_t{0} - static_cast<std::size_t>(i % 5); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Catalog catalog;
        for (int i = 0; i < 200; ++i) {
            const std::string path = "f" + std::to_string(i) + "\\";
            ASSERT_EQ(catalog.AddFolder(path, row.hashOf(i)), static_cast<std::uint32_t>(i)) << path;
            // The second call must pass over the other folders under this hash and stop at its own
            // path, not append it again.
            ASSERT_EQ(catalog.AddFolder(path, row.hashOf(i)), static_cast<std::uint32_t>(i)) << path;
        }
        ASSERT_EQ(catalog.m_folderList.size(), 200u);
        for (int i = 0; i < 200; ++i) {
            const std::string path = "f" + std::to_string(i) + "\\";
            EXPECT_EQ(catalog.FindFolder(path, row.hashOf(i)), FolderPos(i)) << path;
            // Absent folders under a hash that is there: a free place ends the probe.
            EXPECT_EQ(catalog.FindFolder("g" + path, row.hashOf(i)), std::nullopt) << path;
            EXPECT_EQ(catalog.FindFolder(path + "x", row.hashOf(i)), std::nullopt) << path;
        }
    }
}

TEST(CatalogTest, LookingAheadChangesNothing)
{
    // The hints are asked for on an empty index, on one that grows between
    // a hint and its lookup, for folders that are there and for absent ones.
    Catalog catalog;
    const std::size_t hash = Catalog::FolderHash("a\\");
    // The hash depends on the characters alone, so a literal and a string give the same one.
    EXPECT_EQ(hash, Catalog::FolderHash(std::string("a\\")));
    catalog.FetchPlaceAhead(hash);
    catalog.FetchPathAhead(hash);
    // A hint for an unknown folder must not create it; the list is still empty afterwards.
    EXPECT_EQ(catalog.FindFolder("a\\", hash), std::nullopt);
    EXPECT_TRUE(catalog.m_folderList.empty());
    for (int i = 0; i < 1000; ++i) {
        const std::string path = "d" + std::to_string(i) + "\\";
        const std::size_t h = Catalog::FolderHash(path);
        catalog.FetchPlaceAhead(h);
        catalog.FetchPathAhead(h);
        catalog.FetchPathAhead(Catalog::FolderHash("absent" + path));
        // The hash computed once above serves both the hints and the call. If the add makes the
        // index grow, the hints were for the old one and must do no harm.
        ASSERT_EQ(catalog.AddFolder(path, h), static_cast<std::uint32_t>(i));
        catalog.FetchPathAhead(h);
    }
    for (int i = 0; i < 1000; ++i) {
        const std::string path = "d" + std::to_string(i) + "\\";
        EXPECT_EQ(catalog.FindFolder(path), FolderPos(i)) << path;
        // A lookup that computes the hash itself and one that is given it must agree, or folders
        // added one way would be lost to the other.
        EXPECT_EQ(catalog.FindFolder(path, Catalog::FolderHash(path)), FolderPos(i)) << path;
    }
    EXPECT_EQ(catalog.m_folderList.size(), 1000u);
}

TEST(CatalogTest, SwapTakesEachIndexWithItsFolders)
{
    Catalog a;
    Catalog b;
    for (int i = 0; i < 100; ++i)
        a.AddFolder("a" + std::to_string(i) + "\\");
    b.AddFolder("only\\");
    a.Swap(b);
    EXPECT_EQ(a.FindFolder("only\\"), FolderPos(0));
    EXPECT_EQ(a.FindFolder("a0\\"), std::nullopt);
    // Position 99 is valid only in the list that came from a, which shows that the index moved
    // with it.
    EXPECT_EQ(b.FindFolder("a99\\"), FolderPos(99));
    EXPECT_EQ(b.FindFolder("only\\"), std::nullopt);
    // Each goes on growing its own list.
    EXPECT_EQ(a.AddFolder("a0\\"), 1u);
    EXPECT_EQ(b.AddFolder("only\\"), 100u);
    EXPECT_EQ(b.AddFolder("a5\\"), 5u);
}

TEST(CatalogTest, AFolderPositionIsNoneOrAPositionAsAnOptionalIs)
{
    // Four bytes: none is a value of its own, never position 0 or the largest one a list reaches.
    static_assert(sizeof(FolderPos) == 4);
    const FolderPos none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(FolderPos(std::nullopt), none);
    EXPECT_THROW((void)none.value(), std::bad_optional_access);
    EXPECT_EQ(none.value_or(7u), 7u);
    // Four bytes leave no room for a flag beside a 32-bit position, so one value has to stand for
    // none. These four, from the smallest up to 0xFFFFFFFE, must all remain positions.
    for (const std::uint32_t position : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
        SCOPED_TRACE(position);
        FolderPos pos = position;
        EXPECT_TRUE(pos);
        EXPECT_EQ(*pos, position);
        EXPECT_EQ(pos.value(), position);
        EXPECT_EQ(pos.value_or(7u), position);
        EXPECT_NE(pos, none);
        EXPECT_NE(pos, std::nullopt);
        EXPECT_EQ(pos, FolderPos(position));
        // Flipping the lowest bit gives the nearest other value, such as 1 for 0 and 0 for 1.
        EXPECT_NE(pos, FolderPos(position ^ 1u));
        pos.reset();
        EXPECT_EQ(pos, none);
    }
}

TEST(StoredNameTest, SplitsAtTheLastBackslash)
{
    struct Case {
        std::string_view stored, name;
        // None and the empty folder are different answers. With no backslash the folder is empty;
        // if the last backslash is the first byte, there is no folder and the backslash stays in
        // the name, as in "\readme.txt". Otherwise the folder runs up to and including the last
        // backslash: "a\\b.txt" with two of them gives the folder "a\\" and the name "b.txt".
        std::optional<std::string_view> folder;
    };
    const Case cases[] = {
        {"readme.txt", "readme.txt", ""},
        {"docs\\img\\logo.png", "logo.png", "docs\\img\\"},
        {"\\readme.txt", "\\readme.txt", std::nullopt},
        {"\\docs\\a.txt", "a.txt", "\\docs\\"},
        {"docs\\", "", "docs\\"},
        {"", "", ""},
        {"a/b.txt", "a/b.txt", ""},
        {"a\\\\b.txt", "b.txt", "a\\\\"},
        {"\\\\", "", "\\\\"},
        {"\\", "\\", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored));
        const StoredNameParts parts = SplitStoredName(c.stored, CodePage::Auto());
        EXPECT_EQ(parts.name, c.name);
        EXPECT_EQ(parts.folder, c.folder);
    }
}

TEST(StoredNameTest, TrailByteWithTheValueOfABackslashIsNoSeparator)
{
    const CodePage cp932 = CodePage::FromName("CP932");
    // "\x83\x5C" is one character: the name has no folder in CP932 ...
    StoredNameParts parts = SplitStoredName("\x83\x5C.txt", cp932);
    EXPECT_EQ(parts.name, "\x83\x5C.txt");
    EXPECT_EQ(parts.folder, std::optional<std::string_view>(""));
    // The bytes start 83 5C, 5C, 83 5C. The first and last 5C each belong to a lead byte 83, so
    // the one at index 2 is the separator and the folder is the first three bytes.
    parts = SplitStoredName("\x83\x5C\\\x83\x5C.txt", cp932);
    EXPECT_EQ(parts.name, "\x83\x5C.txt");
    EXPECT_EQ(parts.folder, std::optional<std::string_view>("\x83\x5C\\"));
    // ... while a single-byte page sees the backslash.
    parts = SplitStoredName("\x83\x5C.txt", CodePage::Auto());
    EXPECT_EQ(parts.name, ".txt");
    EXPECT_EQ(parts.folder, std::optional<std::string_view>("\x83\\"));
}

} // namespace
} // namespace vantrel
