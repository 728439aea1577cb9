/*
 * Checks how a CodePage made from a name tells lead bytes from others and turns stored bytes into
 * UTF-8, and how the current page is set and read. The first two tests are tables whose rows each
 * build their own page; the last one changes state that outlives it.
 */
#include <gtest/gtest.h>

#include "base/CodePage.h"

namespace vantrel {
namespace {

TEST(CodePageTest, KnowsTheDoubleBytePagesAndTheirLeadBytes)
{
    struct Case {
        const char* name;
        // One byte inside the page's lead range and one outside it, such as 0x81 and 0xA0 for
        // CP932.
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
    // An unknown name is an error of the caller and does not quietly become Auto.
    EXPECT_THROW(CodePage::FromName("NO-SUCH-PAGE"), std::invalid_argument);
}

TEST(CodePageTest, DecodesToUtf8)
{
    struct Case {
        const char* page;
        std::string_view bytes;
        std::string_view utf8;
    };
    // A literal is split before a following b, because a hex escape takes in every hex digit after
    // it: "\xFFb" would be one escape.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + std::string(c.bytes));
        EXPECT_EQ(CodePage::FromName(c.page).ToUtf8(c.bytes), c.utf8);
    }
}

TEST(CodePageTest, CurrentPageDefaultsToAutoAndCanBeSet)
{
    EXPECT_TRUE(CurrentCodePage().IsAuto());
    SetCurrentCodePage(CodePage::FromName("CP932"));
    EXPECT_EQ(CurrentCodePage().Name(), "CP932");
    // The current page is shared by the whole process, so Auto is put back for the tests that run
    // later.
    SetCurrentCodePage(CodePage::Auto());
    EXPECT_TRUE(CurrentCodePage().IsAuto());
}

} // namespace
} // namespace vantrel
