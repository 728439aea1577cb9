// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "encodings/CodePage.h"

namespace vantrel {
namespace {

TEST(CodePageTest, KnowsTheDoubleBytePagesAndTheirLeadBytes)
{
    struct Case {
        const char* name;
        unsigned char lead, notLead;
    };
    const Case cases[] = {{"CP932", 0x81, 0xA0}, {"cp936", 0xFE, 0x80}, {"CP949", 0x81, 0xFF},
                          {"CP950", 0xA4, 0x7F}, {"Shift_JIS", 0xE0, 0xFD}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CodePage page = CodePage::FromName(c.name);
        EXPECT_TRUE(page.IsDoubleByte());
        EXPECT_TRUE(page.IsLeadByte(c.lead));
        EXPECT_FALSE(page.IsLeadByte(c.notLead));
    }
    for (const char* single : {"auto", "UTF-8", "CP1252", "ISO-8859-5", "KOI8-R"}) {
        SCOPED_TRACE(single);
        const CodePage page = CodePage::FromName(single);
        EXPECT_FALSE(page.IsDoubleByte());
        for (int b = 0; b < 256; ++b)
            EXPECT_FALSE(page.IsLeadByte(static_cast<unsigned char>(b)));
    }
    EXPECT_TRUE(CodePage::FromName("AUTO").IsAuto());
    EXPECT_THROW(CodePage::FromName("NO-SUCH-PAGE"), std::invalid_argument);
}

TEST(CodePageTest, DecodesToUtf8)
{
    struct Case {
        const char* page;
        std::string_view bytes;
        std::string_view utf8;
    };
    const Case cases[] = {
        {"auto", "plain.txt", "plain.txt"},
        {"auto", "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},  // valid UTF-8 stays
        {"auto", "caf\xE9", "caf\xC3\xA9"},                     // otherwise Windows-1252
        {"auto", "\x80", "\xE2\x82\xAC"},
        {"auto", "\x81", "\xEF\xBF\xBD"},                        // undefined in 1252
        {"CP1252", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"CP932", "\x83\x5C", "\xE3\x82\xBD"},
        {"CP932", "a\x83", "a\xEF\xBF\xBD"},                     // a lone lead byte at the end
        {"CP950", "\xA4\x5C", "\xE4\xB9\x88"},
        {"UTF-8", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"UTF-8", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // no surrogates
        {"KOI8-R", "\xC1", "\xD0\xB0"},
        // A lead byte and its trail byte that do not decode are one character:
        // the trail byte never shows on its own, as the searches never take it alone.
        {"CP932", "\x81/x", "\xEF\xBF\xBDx"},
        {"CP932", "\x85\\", "\xEF\xBF\xBD"},
        {"CP949", "\xC9\x2E", "\xEF\xBF\xBD"},
        {"CP950", "\x81.\xA4\x5C", "\xEF\xBF\xBD\xE4\xB9\x88"},
        // glibc's CP949 decoder steps over A2 E8 and still calls it invalid: the
        // byte after it was lost, and with nothing after it the loop ran past the name.
        {"CP949", "\xA2\xE8x", "\xEF\xBF\xBDx"},
        {"CP949", "\xA2\xE8", "\xEF\xBF\xBD"},
        {"CP949", "a\xA2\xE8\xB0\xA1", "a\xEF\xBF\xBD\xEA\xB0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + std::string(c.bytes));
        EXPECT_EQ(CodePage::FromName(c.page).ToUtf8(c.bytes), c.utf8);
    }
}

TEST(CodePageTest, OffersOnlyPagesInWhichTheBytes01To7FStandForThemselves)
{
    struct Case {
        const char* name;
        bool offered;
    };
    const Case cases[] = {
        {"auto", true}, {"UTF-8", true}, {"utf8", true},
        {"CP932", true}, {"Shift_JIS", true}, {"CP936", true}, {"GBK", true}, {"CP949", true},
        {"UHC", true}, {"CP950", true}, {"BIG5", true},
        {"CP1250", true}, {"CP1251", true}, {"CP1252", true}, {"WINDOWS-1252", true}, {"CP1253", true},
        {"CP1254", true}, {"CP1255", true}, {"CP1256", true}, {"CP1257", true},
        {"ISO-8859-1", true}, {"ISO-8859-2", true}, {"ISO-8859-5", true}, {"ISO-8859-7", true},
        {"ISO-8859-8", true}, {"ISO-8859-15", true}, {"KOI8-R", true}, {"KOI8-U", true},
        {"CP437", true}, {"CP850", true}, {"CP866", true}, {"MACINTOSH", true}, {"CP874", true},
        // '+' starts a run of base64: "+AC8-" is a '/'.
        {"UTF-7", false},
        // Every byte is half a character.
        {"UTF-16", false}, {"UTF-16LE", false}, {"UTF-32", false}, {"UCS-2", false},
        // Multibyte pages without a lead-byte table of ours.
        {"GB18030", false}, {"EUC-JP", false}, {"EUC-KR", false}, {"EUC-TW", false}, {"BIG5-HKSCS", false},
        {"MS932", false}, {"JOHAB", false},
        // Escape sequences and shifts switch the meaning of what follows.
        {"ISO-2022-JP", false}, {"ISO-2022-KR", false},
        // 0x5C is a yen sign, 0x7E an overline.
        {"ISO646-JP", false}, {"IBM943", false},
        // Control bytes that are letters, and EBCDIC.
        {"VISCII", false}, {"TCVN", false}, {"IBM037", false},
        // glibc reads "A\xEC" as one character, A with an acute: the letter does not stand alone.
        {"CP1258", false},
        // A byte above 0x7F that reads as ASCII: ARMSCII-8's 0xA9 is a '.', ISIRI-3342's 0x80 a NUL.
        {"ARMSCII-8", false}, {"ISIRI-3342", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CodePage page = CodePage::FromName(c.name);
        EXPECT_EQ(page.IsOffered(), c.offered);
        if (c.offered) {
            EXPECT_EQ(CodePage::OfferedFromName(c.name), page);
            continue;
        }
        try {
            CodePage::OfferedFromName(c.name);
            ADD_FAILURE() << "accepted";
        } catch (const CodePageNotOffered& refused) {
            EXPECT_NE(std::string(refused.what()).find(std::string("code page \"") + c.name + "\" cannot be used"),
                      std::string::npos)
                << refused.what();
        }
    }
    // An unknown name stays an error of its own.
    EXPECT_THROW(CodePage::OfferedFromName("NO-SUCH-PAGE"), std::invalid_argument);
    try {
        CodePage::OfferedFromName("NO-SUCH-PAGE");
    } catch (const CodePageNotOffered&) {
        ADD_FAILURE() << "an unknown page reported as not offered";
    } catch (const std::invalid_argument& unknown) {
        EXPECT_STREQ(unknown.what(), "unknown code page \"NO-SUCH-PAGE\"");
    }
}

} // namespace
} // namespace vantrel
