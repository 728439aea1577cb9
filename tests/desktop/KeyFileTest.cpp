// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/DesktopEntry.h"
#include "desktop/KeyFile.h"

namespace vantrel {
namespace {

TEST(KeyFileTest, GroupsKeysAndCommentsAreReadAsWritten)
{
    // Malformed lines are skipped without ending the parse. "[Broken" opens no group, so the entry
    // after it still belongs to Desktop Entry. Of two equal keys the first one stays, so neither
    // "second Name" nor the Exec of the repeated group replaces the earlier value.
    const KeyFile file = KeyFile::Parse("# comment\n"
                                        "Before=no group\n"
                                        "[Desktop Entry]\r\n"
                                        "Name = Viewer  \n"
                                        "Name[de]=Betrachter\n"
                                        "Exec=viewer %f\n"
                                        "Name=second Name\n"
                                        "not an entry\n"
                                        "=no key\n"
                                        "[Broken\n"
                                        "Still=in Desktop Entry\n"
                                        "[Other]\n"
                                        "Name=other\n"
                                        "[Desktop Entry]\n"
                                        "Exec=from the repeated group\n");
    // The repeated [Desktop Entry] header makes no third group. This has to be an ASSERT, because
    // the next line indexes the first group.
    ASSERT_EQ(file.Groups().size(), 2u);
    EXPECT_EQ(file.Groups()[0].name, "Desktop Entry");
    struct Row {
        const char* group;
        const char* key;
        const char* value; // null: absent
    };
    const Row rows[] = {
        {"Desktop Entry", "Name", "Viewer"},
        {"Desktop Entry", "Name[de]", "Betrachter"},
        {"Desktop Entry", "Exec", "viewer %f"},
        {"Desktop Entry", "Still", "in Desktop Entry"},
        {"Desktop Entry", "Before", nullptr},
        {"Desktop Entry", "", nullptr},
        {"Other", "Name", "other"},
        {"Missing", "Name", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.group) + "/" + row.key);
        // Find takes the key literally, so "Name[de]" is a key like any other here; choosing by
        // locale is left to FindLocalized.
        const std::string* value = file.Find(row.group, row.key);
        if (!row.value) {
            EXPECT_EQ(value, nullptr);
            continue;
        }
        // ASSERT leaves the test at once, so a missing value is not dereferenced below.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, row.value);
    }
}

TEST(KeyFileTest, LocalizedKeysAreChosenInTheirOrder)
{
    // The plain key comes first and the most specific one near the end, so a lookup that took the
    // first match in the file would fail.
    const KeyFile file = KeyFile::Parse("[G]\nName=plain\nName[sr]=sr\nName[sr_YU]=sr_YU\nName[sr@Latn]=sr@Latn\n"
                                        "Name[sr_YU@Latn]=sr_YU@Latn\nName[de]=de\n");
    struct Row {
        const char* locale;
        const char* chosen;
    };
    // The encoding part of a locale plays no role: "sr_CS.UTF-8" has no key for its country and
    // falls back to "sr". With no key for the language either, as for "fr_FR", the plain one is
    // used.
    const Row rows[] = {
        {"sr_YU.UTF-8@Latn", "sr_YU@Latn"}, {"sr_YU", "sr_YU"}, {"sr_CS@Latn", "sr@Latn"}, {"sr_CS.UTF-8", "sr"},
        {"de_AT.UTF-8", "de"},              {"fr_FR", "plain"}, {"C", "plain"},            {"", "plain"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        const std::string* value = file.FindLocalized("G", "Name", row.locale);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, row.chosen);
    }
}

TEST(KeyFileTest, StringAndListEscapesAreUndoneOnce)
{
    struct Row {
        const char* raw;
        const char* string;
        std::vector<std::string> list;
    };
    // The two functions differ on "\;": UnescapeString leaves it as it is, SplitList makes it a
    // semicolon within the item. Empty items are dropped, so ";;x;;" lists only "x". An unknown
    // escape and a lone backslash at the end stay as written.
    const Row rows[] = {
        {R"(a\sb\tc\nd\re)", "a b\tc\nd\re", {"a b\tc\nd\re"}},
        {R"(back\\slash)", R"(back\slash)", {R"(back\slash)"}},
        // An escaped backslash before a semicolon ends its item.
        {R"(a\\;b)", R"(a\;b)", {R"(a\)", "b"}},
        {R"(a\;b;c;)", R"(a\;b;c;)", {"a;b", "c"}},
        {R"(;;x;;)", ";;x;;", {"x"}},
        {R"(odd\q)", R"(odd\q)", {R"(odd\q)"}},
        {"trailing\\", "trailing\\", {"trailing\\"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        // Both functions get the raw value. Splitting a string already unescaped would go wrong:
        // a\\;b would first become a\;b, and its semicolon would then no longer separate the
        // items.
        EXPECT_EQ(UnescapeString(row.raw), row.string);
        EXPECT_EQ(SplitList(row.raw), row.list);
    }
}

TEST(KeyFileTest, ADesktopEntryIsAnApplicationOnlyWhenItSaysSo)
{
    struct Row {
        const char* what;
        const char* text;
        bool application;
    };
    // The Desktop Entry group must be the first one: the row with an action group before it is
    // refused although its entry is complete.
    const Row rows[] = {
        {"application", "[Desktop Entry]\nType=Application\nName=A\nExec=a %f\n", true},
        {"a link", "[Desktop Entry]\nType=Link\nName=A\nURL=http://example.org/\n", false},
        {"no type", "[Desktop Entry]\nName=A\nExec=a %f\n", false},
        {"another group first", "[Desktop Action x]\nExec=b\n[Desktop Entry]\nType=Application\nExec=a %f\n", false},
        {"no group", "Type=Application\nExec=a %f\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ParseDesktopEntry(row.text, "a.desktop", "/x/a.desktop", "").has_value(), row.application);
    }
    // Four backslashes in this literal are two in the file and one after unescaping. The "s" after
    // them must stay a letter, which shows that the result is not unescaped a second time into a
    // space.
    const std::optional<DesktopEntry> entry = ParseDesktopEntry(
        "[Desktop Entry]\nType=Application\nName=Viewer\nName[de]=Betrachter\nIcon=viewer\n"
        "Exec=viewer \"--title=a\\\\sb\" %U\nTryExec=viewer\nPath=/srv\nMimeType=text/plain;image/png;\n"
        "NoDisplay=true\nHidden=false\nTerminal=false\nOnlyShowIn=GNOME;KDE;\n",
        "org.example.Viewer.desktop", "/apps/org.example.Viewer.desktop", "de_DE.UTF-8");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Betrachter");
    EXPECT_EQ(entry->icon, "viewer");
    // The string escape is undone here; the quoting is the Exec line's own.
    EXPECT_EQ(entry->exec, "viewer \"--title=a\\sb\" %U");
    EXPECT_EQ(entry->tryExec, "viewer");
    EXPECT_EQ(entry->workingDirectory, "/srv");
    // The semicolon that ends the list adds no empty type.
    EXPECT_EQ(entry->mimeTypes, (std::vector<std::string>{"text/plain", "image/png"}));
    EXPECT_EQ(entry->onlyShowIn, (std::vector<std::string>{"GNOME", "KDE"}));
    EXPECT_TRUE(entry->noDisplay);
    EXPECT_FALSE(entry->hidden);
    EXPECT_FALSE(entry->terminal);
}

} // namespace
} // namespace vantrel
