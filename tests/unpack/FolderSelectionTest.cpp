// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "unpack/FolderSelection.h"

namespace vantrel {
namespace {

TEST(FolderSelectionTest, PrefixIsThePartAboveTheRightClickedFolder)
{
    struct Case {
        std::string context;
        std::string page;
        std::size_t expected;
    };
    const Case cases[] = {
        {"art\\maps\\town\\", "auto", 9},
        {"town\\", "auto", 0},
        {"a\\b\\", "auto", 2},
        {"", "auto", 0},
        {"\x83\x5C\\town\\", "CP932", 3},       // the double-byte folder name is two bytes
        {"x\x83\x5C\\", "CP932", 0},            // its trail byte 0x5C is no backslash
        {"x\x83\x5C\\", "CP1252", 3},           // ... while a single-byte page sees one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context + " in " + c.page);
        EXPECT_EQ(PrefixLength(c.context, CodePage::FromName(c.page)), c.expected);
    }
}

TEST(FolderSelectionTest, FolderMatchesItselfAndWhatLiesBelowByteForByte)
{
    struct Case {
        std::string folder;
        std::string context;
        bool expected;
    };
    const Case cases[] = {
        {"art\\maps\\town\\", "art\\maps\\town\\", true},
        {"art\\maps\\town\\inn\\", "art\\maps\\town\\", true},
        {"art\\maps\\townhall\\", "art\\maps\\town\\", false},  // a sibling beginning the same way
        {"art\\maps\\", "art\\maps\\town\\", false},            // a shorter path never matches
        {"art\\maps\\tow", "art\\maps\\town\\", false},
        {"Art\\maps\\town\\", "art\\maps\\town\\", false},      // case counts
        {"art\\maps\\TOWN\\", "art\\maps\\town\\", false},
        {"", "town\\", false},                                  // the top level is in no folder
        {"town\\", "town\\", true},
        {"town\\inn\\", "town\\", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " in " + c.context);
        EXPECT_EQ(IsInFolder(c.folder, c.context), c.expected);
    }
}

} // namespace
} // namespace vantrel
