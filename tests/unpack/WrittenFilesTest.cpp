// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <unordered_map>

#include "unpack/WrittenFiles.h"

namespace vantrel {
namespace {

// Checks the table that leads from a written file's path to the stored entry it came from: how a
// path is reduced to a key, lookups among thousands of entries, and two keys with equal hashes.
// Entries go in by Add under their key. Find is given a function that makes an entry's key again,
// so that function must yield the same string that Add was given.
TEST(WrittenFilesTest, OneFileHasOneKeyHoweverItsPathIsSpelt)
{
    struct Case {
        const char* destination;
        const char* key;
    };
    // Repeated slashes become one, and "." parts and a trailing slash go, but a dot that belongs
    // to a name stays: "//t/./x" gives "/t/x", while "out/d/.a" is unchanged.
    const Case cases[] = {
        {"out/d/a.txt", "out/d/a.txt"},      {"out//d/a.txt", "out/d/a.txt"},  {"out/d/./a.txt", "out/d/a.txt"},
        {"./out/d/a.txt", "out/d/a.txt"},    {"out/d/a.txt/", "out/d/a.txt"},  {"/t//x", "/t/x"},
        {"//t/./x", "/t/x"},                 {"out/d/.a", "out/d/.a"},         {"out/d/a.", "out/d/a."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        EXPECT_EQ(WrittenFiles::SameFileKey(c.destination), c.key);
    }
}

TEST(WrittenFilesTest, FindsTheEntryWrittenToAFileAmongThousands)
{
    // Keys are made again from the entries, as an unpack makes them from the destination.
    std::deque<std::string> names;
    const auto keyOf = [](const StoredEntry& e) { return "out/" + std::string(e.folderPath) + std::string(e.Name()); };
    WrittenFiles written;
    for (int i = 0; i < 5000; ++i) {
        const std::string& name = names.emplace_back("\\f" + std::to_string(i));
        // Odd numbers go under d/ and keep the backslash in their name; even ones have nameFrom 1,
        // which skips it. So 4321 has the key "out/d/\f4321" and 1234 has "out/f1234".
        const StoredEntry entry{i % 2 ? "d/" : "", name, i % 2 ? 0u : 1u};
        ASSERT_FALSE(written.Find(keyOf(entry), keyOf)) << name;
        written.Add(keyOf(entry), entry);
    }
    const std::optional<StoredEntry> odd = written.Find("out/d/\\f4321", keyOf);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->Stored(), "d/\\f4321");
    EXPECT_EQ(odd->nameFrom, 0u);
    const std::optional<StoredEntry> even = written.Find("out/f1234", keyOf);
    ASSERT_TRUE(even);
    EXPECT_EQ(even->Stored(), "\\f1234");
    EXPECT_EQ(even->Name(), "f1234");
    EXPECT_FALSE(written.Find("out/f4321", keyOf));
}

TEST(WrittenFilesTest, TwoFilesWhoseHashesMeetAreToldApart)
{
    // Two keys with one hash, found as the table folds std::hash to 32 bits:
    // only the earlier entry's key made again tells the later file from it.
    const auto folded = [](const std::string& key) {
        const std::size_t hash = std::hash<std::string_view>{}(key);
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    };
    std::unordered_map<std::uint32_t, int> seen;
    int first = -1;
    int second = -1;
    // With 32 bits a first meeting is expected after some 80,000 keys, so two million leave ample
    // room.
    for (int i = 0; first < 0 && i < 2000000; ++i) {
        const auto [at, added] = seen.emplace(folded("out/f" + std::to_string(i)), i);
        if (!added) {
            first = at->second;
            second = i;
        }
    }
    ASSERT_GE(first, 0) << "no two keys met";
    const std::string a = "f" + std::to_string(first);
    const std::string b = "f" + std::to_string(second);
    const auto keyOf = [](const StoredEntry& e) { return "out/" + std::string(e.folderPath) + std::string(e.Name()); };
    WrittenFiles written;
    written.Add("out/" + a, StoredEntry{"", a, 0u});
    // Only a is in the table yet, and b has the same hash, so a match on the hash alone would
    // return a.
    EXPECT_FALSE(written.Find("out/" + b, keyOf)) << b << " taken for " << a;
    written.Add("out/" + b, StoredEntry{"", b, 0u});
    // The second Add must leave the first entry reachable under the hash they share.
    for (const std::string& name : {a, b}) {
        SCOPED_TRACE(name);
        const std::optional<StoredEntry> found = written.Find("out/" + name, keyOf);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Stored(), name);
    }
}

} // namespace
} // namespace vantrel
