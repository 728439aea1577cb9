// SPDX-License-Identifier: GPL-3.0-or-later
// The stored piece that a name on disk comes back to (CodePage::PieceFromFileName),
// the inverse of ToFileName that the packer reads names by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfusablePieces.h"
#include "encodings/CodePage.h"

namespace vantrel {
namespace {

using test::Strings;

bool HoldsSeparator(const std::string& piece, const CodePage& page)
{
    for (std::size_t i = 0; i < piece.size(); i += page.CharLengthAt(piece, i))
        if (piece[i] == '\\')
            return true;
    return false;
}

// Pieces of what could be taken for one another (escapes and what they stand
// for, '%', hex digits, dots, bytes that do not decode, lead and trail bytes,
// a character with two codes): each must come back from the name it is
// written as, byte for byte.
TEST(FileNameBackTest, EveryPieceComesBackFromItsName)
{
    struct Page {
        const char* name;
        std::vector<std::string> alphabet;
    };
    const auto with = test::WithCommonTokens;
    const Page pages[] = {
        {"UTF-8", with({"\xC3\xA9", "\xC3", "\xE2\x82"})},
        {"CP1252", with({"\x8D", "\x5C"})},
        {"CP932", with({"\x87\x90", "\x81\xE0", "\x83\x5C", "\x83", "\x85\x5C", "\x81\x25"})},
        {"CP936", with({"\xA2\xE3", "\x80"})},
        {"CP949", with({"\xA2\xE8", "\xB0\xA1", "\xC9"})},
        {"CP950", with({"\xA2\xCC", "\xA4\x51", "\xA4\x5C", "\xF9"})},
        {"ISO-8859-5", with({"\xA0"})},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        const CodePage page = CodePage::FromName(p.name);
        std::size_t failures = 0;
        for (const std::string& piece : Strings(p.alphabet, 4)) {
            // A stored piece is never empty, ".." never lands (the traversal
            // check), and a '\\' that is a character of its own is a separator,
            // never inside a piece.
            if (piece.empty() || piece == ".." || HoldsSeparator(piece, page))
                continue;
            const std::string name = page.ToFileName(piece);
            std::string back;
            try {
                back = page.PieceFromFileName(name);
            } catch (const NameNotHeld& refused) {
                back = std::string("refused: ") + refused.what();
            }
            if (back != piece && ++failures <= 10)
                ADD_FAILURE() << testing::PrintToString(piece) << " is written " << testing::PrintToString(name)
                              << " and comes back as " << testing::PrintToString(back);
        }
    }
}

TEST(FileNameBackTest, ReadsANameThatNoUnpackWroteAsItStands)
{
    struct Case {
        const char* what;
        const char* page;
        std::string name;
        std::string piece;
    };
    const Case cases[] = {
        {"plain ASCII", "CP932", "readme.txt", "readme.txt"},
        {"a '%' before a character that decodes is itself", "UTF-8", "100%41.txt", "100%41.txt"},
        {"the unpack's escape of a byte that does not decode", "UTF-8", "caf%E9.txt", "caf\xE9.txt"},
        {"lower-case hex is no escape", "UTF-8", "caf%e9", "caf%e9"},
        {"'%' at the end", "UTF-8", "50%", "50%"},
        {"'%25' before two hex digits is a '%'", "UTF-8", "%2541", "%41"},
        {"'%25' before one hex digit is itself", "UTF-8", "%25A", "%25A"},
        {"a lone dot", "UTF-8", "%2E", "."},
        {"two dots are never written by an unpack", "UTF-8", "%2E%2E", "%2E%2E"},
        {"a dot escaped inside a name is itself", "UTF-8", "a%2E", "a%2E"},
        {"an escaped backslash is itself", "CP1252", "a%5Cb", "a%5Cb"},
        {"an escaped slash is itself", "UTF-8", "a%2Fb", "a%2Fb"},
        {"an escaped NUL is itself", "UTF-8", "a%00b", "a%00b"},
        {"CP1252 letters", "CP1252", "caf\xC3\xA9.txt", "caf\xE9.txt"},
        {"CP1252 byte it does not define", "CP1252", "a%81", "a\x81"},
        {"CP1252 byte that decodes is no escape", "CP1252", "a%E9", "a%E9"},
        {"kana in CP932", "CP932", "\xE3\x82\xBD.txt", "\x83\x5C.txt"},
        {"a lone CP932 lead byte", "CP932", "ab%83", "ab\x83"},
        {"a CP932 lead byte escaped alone before a character it would join", "CP932", "x%83A", "x%83A"},
        {"a CP932 lead byte escaped alone before a dot", "CP932", "caf%E9.txt", "caf%E9.txt"},
        {"a CP932 lead byte escaped with the dot after it", "CP932", "caf%E9%2Etxt", "caf\xE9.txt"},
        {"a CP932 character escaped is no escape", "CP932", "%81%40", "%81%40"},
        {"CP932's second code for U+2252, as the unpack writes it", "CP932", "%87%90", "\x87\x90"},
        {"CP932's first code for U+2252", "CP932", "\xE2\x89\x92", "\x81\xE0"},
        {"a CP932 lead byte before '%'", "CP932", "%81%2541", "\x81%41"},
        {"hangul in CP949", "CP949", "\xEA\xB0\x80", "\xB0\xA1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CodePage::FromName(c.page).PieceFromFileName(c.name), c.piece);
    }
}

TEST(FileNameBackTest, RefusesANameThePageCannotHold)
{
    struct Case {
        const char* what;
        const char* page;
        std::string name;
        const char* message; // a part of it
    };
    const Case cases[] = {
        {"an accented letter in CP932", "CP932", "caf\xC3\xA9", "CP932 has no character \"\xC3\xA9\" (U+00E9)"},
        {"kanji in CP1252", "CP1252", "\xE6\x97\xA5.txt", "(U+65E5)"},
        {"hangul in CP932", "CP932", "\xEA\xB0\x80", "(U+AC00)"},
        {"a backslash", "UTF-8", "a\\b", "backslash"},
        {"a backslash in CP932", "CP932", "\\", "backslash"},
        {"a name that is not UTF-8", "CP1252", "caf\xE9", "not valid UTF-8"},
        {"an empty name", "UTF-8", "", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const std::string piece = CodePage::FromName(c.page).PieceFromFileName(c.name);
            ADD_FAILURE() << "gave " << testing::PrintToString(piece);
        } catch (const NameNotHeld& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.message), std::string::npos) << refused.what();
        }
    }
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

// Every byte and every pair of bytes, in each page that has lead bytes and in
// the two that have none: what an unpack writes always reads back.
TEST(FileNameBackTest, EveryOneAndTwoBytePieceComesBack)
{
    for (const char* name : {"UTF-8", "CP1252", "CP932", "CP936", "CP949", "CP950"}) {
        SCOPED_TRACE(name);
        const CodePage page = CodePage::FromName(name);
        std::size_t failures = 0;
        for (int first = 1; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                std::string piece(1, static_cast<char>(first));
                if (second > 0)
                    piece.push_back(static_cast<char>(second));
                if (piece == ".." || piece.find('/') != std::string::npos || HoldsSeparator(piece, page))
                    continue;
                std::string back;
                try {
                    back = page.PieceFromFileName(page.ToFileName(piece));
                } catch (const NameNotHeld& refused) {
                    back = refused.what();
                }
                if (back != piece && ++failures <= 10)
                    ADD_FAILURE() << testing::PrintToString(piece) << " comes back as "
                                  << testing::PrintToString(back);
            }
        }
    }
}

} // namespace
} // namespace vantrel
