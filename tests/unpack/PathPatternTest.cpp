// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "encodings/CodePage.h"
#include "unpack/PathPattern.h"

namespace vantrel {
namespace {

TEST(PathPatternTest, WildcardsOverStoredPaths)
{
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        // A star crosses separators, as in unzip.
        {"*.png", "art\\maps\\town.png", true},
        {"*.png", "town.png.txt", false},
        {"art\\*", "art\\maps\\town.png", true},
        {"art\\*", "artwork\\x", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*", "a", true},
        {"*a*a*b", "xaayaab", true},
        {"*a*a*b", "xaayaac", false},
        {"**b", "ab", true},
        // Either separator for either.
        {"art/maps/town.png", "art\\maps\\town.png", true},
        {"art\\maps\\town.png", "art/maps\\town.png", true},
        {"art?maps", "art\\maps", true},
        // Letter case counts, as in the folder paths.
        {"Art\\*", "art\\x", false},
        {"?", "a", true},
        {"?", "", false},
        {"??", "a", false},
        {"a?c", "abc", true},
        // Sets and ranges.
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[b-d]x", "ax", false},
        {"[!a-c]x", "dx", true},
        {"[^a-c]x", "ax", false},
        {"[]]", "]", true},
        {"[!]]", "]", false},
        {"[a-]", "-", true},
        {"[*]", "*", true},
        {"[*]", "x", false},
        {"[?]x", "?x", true},
        {"[\\\\]", "/", true},
        // A '[' without its ']' stands for itself.
        {"a[b", "a[b", true},
        {"a[b", "ab", false},
        {"[", "[", true},
        // A long name against many stars: bounded work, and the right answer.
        {"*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", false},
    };
    const CodePage automatic = CodePage::Auto();
    const CharCut cut = CharCut::ByCodePage(automatic);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.path);
        EXPECT_EQ(MatchesPathPattern(c.pattern, c.path, cut), c.matches);
    }
    const std::string longName(200000, 'a');
    EXPECT_FALSE(MatchesPathPattern("*a*a*a*a*b", longName, cut));
    EXPECT_TRUE(MatchesPathPattern("*a*a*a*a*", longName, cut));
}

TEST(PathPatternTest, CharactersAreCutAsTheirCodePageOrUtf8CutsThem)
{
    struct Case {
        const char* label;
        std::string pattern;
        std::string path;
        bool cp932; ///< cut as CP932, else as UTF-8
        bool matches;
    };
    const Case cases[] = {
        // 0x83 0x5C is one character in CP932: its trail byte is no separator.
        {"a trail byte is no separator", "?\\*", "\x83\x5C", true, false},
        {"a double-byte character is one", "?", "\x83\x5C", true, true},
        {"the same bytes as single bytes", "?\\*", "\x83\x5C", false, true},
        {"a trail byte that is '['", "\x83[x", "\x83[x", true, true},
        {"a set of double-byte characters", "[\x83\x5C\x83\x5D]", "\x83\x5D", true, true},
        {"a trail byte is no '*'", std::string("\x81*"), std::string("\x81*"), true, true},
        {"a trail byte is no '*' to match others", std::string("\x81*"), std::string("\x81*zz"), true, false},
        // UTF-8: '?' takes a whole character.
        {"one UTF-8 character", "caf?", "caf\xC3\xA9", false, true},
        {"not two of it", "caf??", "caf\xC3\xA9", false, false},
        {"a UTF-8 range", "[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", false, true},
        {"a byte that is no UTF-8 counts alone", "a?b", "a\xFF" "b", false, true},
    };
    const CodePage cp932 = CodePage::FromName("CP932");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CharCut cut = c.cp932 ? CharCut::ByCodePage(cp932) : CharCut::Utf8();
        EXPECT_EQ(MatchesPathPattern(c.pattern, c.path, cut), c.matches);
    }
}

TEST(PathPatternTest, WildcardsAndPrefixes)
{
    const CharCut utf8 = CharCut::Utf8();
    const CodePage cp932 = CodePage::FromName("CP932");
    const CodePage automatic = CodePage::Auto();
    EXPECT_TRUE(HasWildcards("*.png", utf8));
    EXPECT_TRUE(HasWildcards("a?", utf8));
    EXPECT_TRUE(HasWildcards("[ab]", utf8));
    EXPECT_FALSE(HasWildcards("art\\maps\\", utf8));
    // CP932's 0x81 0x5B holds a '[' only as its trail byte.
    EXPECT_FALSE(HasWildcards("\x81[", CharCut::ByCodePage(cp932)));
    EXPECT_TRUE(HasWildcards("\x81[", utf8));

    EXPECT_TRUE(StartsWithPath("art\\maps\\town\\", "art/maps/", utf8));
    EXPECT_TRUE(StartsWithPath("art\\maps\\", "art\\maps\\", utf8));
    EXPECT_FALSE(StartsWithPath("art\\map", "art\\maps\\", utf8));
    EXPECT_FALSE(StartsWithPath("Art\\maps\\", "art\\", utf8));
    // A trail byte 0x5C is no separator to stand for a '/'.
    EXPECT_FALSE(StartsWithPath("\x83\x5C", "\x83/", CharCut::ByCodePage(cp932)));
    EXPECT_TRUE(StartsWithPath("\x83\x5C", "\x83/", CharCut::ByCodePage(automatic)));
}

} // namespace
} // namespace vantrel
