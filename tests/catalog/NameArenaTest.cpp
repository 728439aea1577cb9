// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog's names, kept in a few large blocks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/NameArena.h"

namespace vantrel {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string Pattern(std::size_t length, char seed)
{
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(seed + static_cast<char>(i % 61));
    return text;
}

TEST(NameArenaTest, GivesBackEveryNameAsAddedWhereverItLies)
{
    // Lengths around the block's size: names that fit the rest of a block, one
    // that starts a new block, one of exactly a block and longer ones that get
    // their own; NUL and high bytes are bytes like any other.
    const std::vector<std::size_t> lengths = {0,        1,       15,      kMiB - 40, 39,      2,
                                              kMiB,     kMiB + 1, 3,      5 * kMiB,  kMiB - 1, 0,
                                              kMiB / 2, kMiB / 2, kMiB / 2};
    NameArena arena;
    std::vector<std::string> names;
    std::vector<NameRef> refs;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        names.push_back(Pattern(lengths[k], static_cast<char>(k * 7)));
        if (k == 4)
            names.back() += std::string("\0\xFF\x80", 3);
        refs.push_back(arena.Add(names.back()));
    }
    std::vector<const char*> where;
    for (std::size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(refs[k].length, names[k].size());
        EXPECT_EQ(arena.View(refs[k]), names[k]);
        where.push_back(arena.View(refs[k]).data());
    }
    // Names added later never move the earlier ones.
    for (int k = 0; k < 100'000; ++k)
        arena.Add("file" + std::to_string(k) + ".dat");
    for (std::size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(arena.View(refs[k]), names[k]);
        if (!names[k].empty()) {
            EXPECT_EQ(arena.View(refs[k]).data(), where[k]);
        }
    }
    EXPECT_EQ(arena.View(NameRef{}), "");
}

TEST(NameArenaTest, AMillionShortNamesTakeTheirBytesAndNoMore)
{
    NameArena arena;
    std::vector<NameRef> refs;
    for (int k = 0; k < 1'000'000; ++k)
        refs.push_back(arena.Add("file" + std::to_string(1'000'000 + k) + ".dat"));
    for (int k : {0, 1, 65'535, 65'536, 999'999})
        EXPECT_EQ(arena.View(refs[static_cast<std::size_t>(k)]), "file" + std::to_string(1'000'000 + k) + ".dat");
    // Fifteen bytes a name, in blocks of 1 MiB: fifteen blocks, filled in order.
    EXPECT_EQ(refs.back().at >> 20, 14u);
}

TEST(NameArenaTest, ClearForgetsAndStartsAgain)
{
    NameArena arena;
    arena.Add(Pattern(kMiB - 1, 'a'));
    arena.Add(Pattern(2 * kMiB, 'b'));
    arena.Clear();
    const NameRef ref = arena.Add("again");
    EXPECT_EQ(ref.at, 0u);
    EXPECT_EQ(arena.View(ref), "again");
    NameArena moved = std::move(arena);
    EXPECT_EQ(moved.View(ref), "again");
}

} // namespace
} // namespace vantrel
