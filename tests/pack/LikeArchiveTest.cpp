// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "pack/LikeArchive.h"

namespace vantrel {
namespace {

// Writes small archives into a temporary folder, reads them back with ReadLikeArchive and checks
// what comes out for each entry: the path it lands on, whether it is a folder entry, and the name
// field as stored. With no code page given, the page follows from the names themselves; a given
// page is used as it is. LandingKey is checked apart, on destination paths that it brings into the
// form the landings have.
TEST(LikeArchiveTest, EachEntryLandsWhereTheUnpackPutsIt)
{
    const test::TestDir dir;
    test::WriteBytes(dir / "old.snarv",
                     test::BuildArchive({{"a.txt", "a"},
                                         {"d\\b.txt", "b"},
                                         {"\\readme.txt", "r"},
                                         {"d\\", ""},
                                         {"e\\.\\f", "f"},
                                         {"g\\\\h", "h"},
                                         {"x/y", "y"},
                                         {"d\\.", "dot"},
                                         {"..\\out", "o"},
                                         {"\\", ""}}) +
                         "tail");
    const LikeArchive like = ReadLikeArchive(dir / "old.snarv", std::nullopt);
    EXPECT_EQ(like.codePage.Name(), "UTF-8");
    EXPECT_EQ(like.bytesAfterData, 4u);
    std::vector<std::optional<std::string>> landings;
    std::vector<bool> folders;
    for (const LikeEntry& entry : like.entries) {
        landings.push_back(entry.landing);
        folders.push_back(entry.folderEntry);
    }
    // A "." between separators drops out, so e\.\f lands on e/f, but as the last piece it stays a
    // name and is written %2E. A name that climbs out with ".." has no landing at all.
    EXPECT_EQ(landings, (std::vector<std::optional<std::string>>{"a.txt", "d/b.txt", "readme.txt", "d/", "e/f", "g/h",
                                                                 "x/y", "d/%2E", std::nullopt, "/"}));
    EXPECT_EQ(folders, (std::vector<bool>{false, false, false, true, false, false, false, false, false, true}));
    // The field keeps the backslash and the closing NUL, 7 + 1 = 8 bytes; without the length the
    // literal would end before the NUL.
    EXPECT_EQ(like.entries[1].nameField, std::string("d\\b.txt\0", 8));
}

TEST(LikeArchiveTest, ThePageIsTheOneGivenOrTheOneTheNamesReadIn)
{
    const test::TestDir dir;
    // ゲーム\データ.txt in CP932
    test::WriteBytes(dir / "jp.snarv", test::BuildArchive({{"\x83\x51\x81\x5B\x83\x80\\\x83\x66\x81\x5B\x83\x5E.txt", "j"}}));
    // The name starts with 0x83, which cannot begin a character in UTF-8, so that page is ruled
    // out.
    const LikeArchive found = ReadLikeArchive(dir / "jp.snarv", std::nullopt);
    EXPECT_EQ(found.codePage.Name(), "CP932");
    EXPECT_EQ(found.entries[0].landing, "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.txt");
    const LikeArchive given = ReadLikeArchive(dir / "jp.snarv", CodePage::FromName("CP1252"));
    EXPECT_EQ(given.codePage.Name(), "CP1252");
    EXPECT_NE(given.entries[0].landing, found.entries[0].landing);
}

TEST(LikeArchiveTest, KeysOfLandingsLeaveOutDotsAndEmptyPieces)
{
    const std::pair<const char*, const char*> rows[] = {
        {"./a.txt", "a.txt"}, {"./d//b", "d/b"}, {"./e/./f", "e/f"}, {"./d/", "d/"}, {"./", "/"}, {"./%2E", "%2E"},
    };
    for (const auto& [destination, key] : rows)
        EXPECT_EQ(LandingKey(destination), key) << destination;
}

} // namespace
} // namespace vantrel
