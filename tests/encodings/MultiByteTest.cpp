// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "encodings/MultiByte.h"

namespace vantrel {
namespace {

const CodePage& Cp932()
{
    static const CodePage page = CodePage::FromName("CP932");
    return page;
}

// "\x83\x5C" is one CP932 character (katakana "so") whose trail byte has the
// value of a backslash; "\x88\x2E" likewise ends in the value of a dot.
TEST(MultiByteTest, FindLastCharStepsOverDoubleByteCharacters)
{
    struct Case {
        std::string_view text;
        char c;
        std::optional<std::size_t> single, cp932;
    };
    const Case cases[] = {
        {"a\\b\\c", '\\', 3, 3},
        {"", '\\', std::nullopt, std::nullopt},
        {"abc", '\\', std::nullopt, std::nullopt},
        {"dir\\\x83\x5C", '\\', 5, 3},
        {"\x83\x5C", '\\', 1, std::nullopt},
        {"name\x88\x2E", '.', 5, std::nullopt},
        {"a.b\x88\x2E", '.', 4, 1},
        {"x\\\x83", '\\', 1, 1}, // a lone lead byte at the end is one character
        {"\x83\\", '\\', 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(FindLastChar(c.text, c.c, CodePage::Auto()), c.single);
        EXPECT_EQ(FindLastChar(c.text, c.c, Cp932()), c.cp932);
    }
}

TEST(MultiByteTest, EndsWithCharCountsCharactersNotBytes)
{
    EXPECT_TRUE(EndsWithChar("a\\", '\\', Cp932()));
    EXPECT_FALSE(EndsWithChar("a\x83\x5C", '\\', Cp932()));
    EXPECT_TRUE(EndsWithChar("a\x83\x5C", '\\', CodePage::Auto()));
    EXPECT_TRUE(EndsWithChar("\x83\x5C\\", '\\', Cp932()));
    EXPECT_FALSE(EndsWithChar("", '\\', Cp932()));
}

TEST(MultiByteTest, ParentPiecesAreFoundAtBothSeparators)
{
    struct Case {
        std::string_view text;
        bool parent;
    };
    const Case cases[] = {
        {"..", true},
        {"..\\", true},
        {"a\\..\\..\\x.txt", true},
        {"../..\\x.txt", true},
        {"a\\../x.txt", true},
        {"town\\..\\..\\x\\", true},
        {"...", false},
        {"..a", false},
        {"a..\\b", false},
        {"a\\.\\b", false},
        {"", false},
        {"docs\\img\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(HasParentPiece(c.text, CodePage::Auto()), c.parent);
        EXPECT_EQ(HasParentPiece(c.text, Cp932()), c.parent);
    }
    // ".." hidden behind a trail byte is no piece of its own in CP932.
    EXPECT_TRUE(HasParentPiece("\x83\\..", CodePage::Auto()));
    EXPECT_FALSE(HasParentPiece("\x83\\..", Cp932()));
}

TEST(MultiByteTest, SplitsAndConvertsSeparatorsOnlyOutsideCharacters)
{
    const std::vector<std::string_view> expected = {"", "a", "b", "", "c"};
    EXPECT_EQ(SplitPathPieces("\\a/b\\\\c", CodePage::Auto()), expected);
    EXPECT_EQ(BackslashesToSlashes("a\\\x83\x5C\\b", Cp932()), "a/\x83\x5C/b");
    EXPECT_EQ(BackslashesToSlashes("a\\\x83\x5C\\b", CodePage::Auto()), "a/\x83//b");
}

TEST(MultiByteTest, UpperCasesAsciiLettersOnly)
{
    EXPECT_EQ(ToUpper("setup.Exe", CodePage::Auto()), "SETUP.EXE");
    // Only a to z: the neighbours on either side stay.
    EXPECT_EQ(ToUpper("`az{|}~@AZ[", CodePage::Auto()), "`AZ{|}~@AZ[");
    EXPECT_EQ(ToUpper("\xE9t\xE9", CodePage::Auto()), "\xE9T\xE9");
    // 0x61 ('a') as a trail byte stays as it is.
    EXPECT_EQ(ToUpper("\x83\x61x", Cp932()), "\x83\x61X");
}

TEST(MultiByteTest, TrimsTrailingBlanks)
{
    EXPECT_EQ(TrimTrailingSpace("/data/ \t", CodePage::Auto()), "/data/");
    // Every white space character of the C locale, and nothing else.
    EXPECT_EQ(TrimTrailingSpace("/d \t\n\r\v\f", CodePage::Auto()), "/d");
    EXPECT_EQ(TrimTrailingSpace("/d\n\x01", CodePage::Auto()), "/d\n\x01");
    EXPECT_EQ(TrimTrailingSpace("/d\xA0", CodePage::FromName("CP1252")), "/d\xA0");
    EXPECT_EQ(TrimTrailingSpace("   ", CodePage::Auto()), "");
    EXPECT_EQ(TrimTrailingSpace("\x81\x20", Cp932()), "\x81\x20");
}

} // namespace
} // namespace vantrel
