// SPDX-License-Identifier: GPL-3.0-or-later
// A piece of a stored path as the name of a file on disk (CodePage::ToFileName).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ConfusablePieces.h"
#include "encodings/CodePage.h"

namespace vantrel {
namespace {

TEST(FileNameTest, WritesWhatDoesNotDecodeInHexAndEverythingElseAsItself)
{
    struct Case {
        const char* what;
        const char* page;
        std::string piece;
        std::string name;
    };
    const Case cases[] = {
        {"plain ASCII", "auto", "readme.txt", "readme.txt"},
        {"UTF-8 stays", "auto", "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
        {"auto reads what is not UTF-8 as CP1252", "auto", "caf\xE9.txt", "caf\xC3\xA9.txt"},
        {"byte undefined in CP1252", "auto", "a\x81" "b", "a%81b"},
        {"two undefined bytes stay two", "CP1252", "\x81\x8D", "%81%8D"},
        {"a stray byte in UTF-8", "UTF-8", "caf\xE9", "caf%E9"},
        {"a sequence cut short", "UTF-8", "a\xE2\x82", "a%E2%82"},
        {"no surrogates", "UTF-8", "\xED\xA0\x80", "%ED%A0%80"},
        {"CP932 character", "CP932", "\x83\x5C.txt", "\xE3\x82\xBD.txt"},
        {"CP932 lead byte with a trail byte that does not fit", "CP932", "\x81/", "%81%2F"},
        {"CP932 lead byte and '\\' as trail", "CP932", "\x85\\", "%85%5C"},
        {"CP932 lone lead byte at the end", "CP932", "ab\x83", "ab%83"},
        {"CP932's second code for U+2252 is not the first one's", "CP932", "\x87\x90", "%87%90"},
        {"CP932's first code for U+2252", "CP932", "\x81\xE0", "\xE2\x89\x92"},
        {"CP949 A2 E8, stepped over by glibc", "CP949", "\xA2\xE8x", "%A2%E8x"},
        {"CP950 lead byte before a dot", "CP950", "\x81.", "%81%2E"},
        {"'%' before two hex digits", "auto", "%81", "%2581"},
        {"'%' before escaped bytes", "UTF-8", "%\xFF", "%%FF"},
        {"'%' before one hex digit", "auto", "100%A", "100%A"},
        {"'%' before lower-case hex", "auto", "%e9", "%e9"},
        {"'%' at the end", "auto", "50%", "50%"},
        {"the escape of a '%'", "auto", "%25", "%2525"},
        {"a dot alone", "auto", ".", "%2E"},
        {"two dots alone", "auto", "..", "%2E%2E"},
        {"three dots", "auto", "...", "..."},
        {"a '/' in what was meant as one piece", "auto", "a/b", "a%2Fb"},
        {"a '\\' in what was meant as one piece", "CP1252", "a\\b", "a%5Cb"},
        {"empty", "auto", "", ""},
        // UTF-7 is not offered; its '/' in base64 still never reaches the name.
        {"a decoded '/' that no byte showed", "UTF-7", "a+AC8-b", "a%2BAC8-b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CodePage::FromName(c.page).ToFileName(c.piece), c.name);
    }
}

using test::Strings;

// Pieces made of what could be taken for one another: escapes and what they
// stand for, '%', hex digits, dots, bytes that do not decode, lead bytes and
// trail bytes, a character with two codes. Two different pieces must never give
// one name.
TEST(FileNameTest, DifferentPiecesNeverGiveOneName)
{
    struct Page {
        const char* name;
        std::vector<std::string> alphabet;
    };
    const auto with = test::WithCommonTokens;
    const Page pages[] = {
        {"UTF-8", with({"\xC3\xA9", "\xC3"})},
        {"CP1252", with({"\x8D"})},
        {"CP932", with({"\x87\x90", "\x81\xE0", "\x83\x5C", "\x83"})},
        {"CP936", with({"\xA2\xE3", "\x80"})},
        {"CP949", with({"\xA2\xE8", "\xB0\xA1", "\xC9"})},
        {"CP950", with({"\xA2\xCC", "\xA4\x51", "\xA4\x5C", "\xF9"})},
        {"ISO-8859-5", with({"\xA0"})},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        const CodePage page = CodePage::FromName(p.name);
        std::map<std::string, std::string> pieceOf;
        for (const std::string& piece : Strings(p.alphabet, 4)) {
            const std::string name = page.ToFileName(piece);
            const auto [at, added] = pieceOf.emplace(name, piece);
            if (!added && at->second != piece)
                ADD_FAILURE() << testing::PrintToString(piece) << " and " << testing::PrintToString(at->second)
                              << " both give " << testing::PrintToString(name);
            EXPECT_TRUE(name != "." && name != ".." && name.find('/') == std::string::npos) << name;
        }
    }
}

TEST(FileNameTest, UnderAutoOnlyAUtf8PieceAndACp1252PieceCanReadAlike)
{
    // Automatic shows a piece as UTF-8 where it is UTF-8 and as CP1252 otherwise,
    // and writes it as it shows it: within each reading the names stay apart.
    const CodePage page = CodePage::Auto();
    EXPECT_EQ(page.ToFileName("caf\xC3\xA9"), page.ToFileName("caf\xE9"));
    EXPECT_NE(page.ToFileName("caf\xE9"), page.ToFileName("caf\xE8"));
    EXPECT_NE(page.ToFileName("\x81"), page.ToFileName("\x8D"));
    EXPECT_NE(page.ToFileName("%81"), page.ToFileName("\x81"));
}

} // namespace
} // namespace vantrel
