// SPDX-License-Identifier: GPL-3.0-or-later
// `unsnarv` under auto on names made the way archives name things, each set in
// its own page: the header names the page chosen, the rows and the files
// written read as the names were written.
#include <gtest/gtest.h>

#include <map>

#include "ArchiveBuilder.h"
#include "CodePageNameSets.h"
#include "TestFiles.h"
#include "ToolRun.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

/// The header's description of a page, as the listing gives it.
std::string Described(const std::string& page)
{
    // Each language carries its own comma and space, so that UTF-8, which has none, comes out as
    // the bare page name.
    static const std::map<std::string, std::string> kLanguages = {
        {"CP1252", "Western, "}, {"CP932", "Japanese, "}, {"CP936", "Chinese Simplified, "},
        {"CP949", "Korean, "},   {"CP950", "Chinese Traditional, "}, {"UTF-8", ""}};
    // at() throws for a page that is not in the map, so a name set in a new page needs an entry
    // here first.
    return kLanguages.at(page) + page;
}

// Turns the backslashes in a set's names into the slashes that the paths on disk and the expected
// tree are compared with.
std::string WithSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

/// The archive of a set: each name with its number as content.
std::string ArchiveOf(const NameSet& set)
{
    std::vector<StoredFile> files;
    // The encoded names must be in the same order as set.texts, because the extraction check looks
    // for content k in the file named by texts[k].
    const std::vector<std::string> names = set.Encoded();
    for (std::size_t k = 0; k < names.size(); ++k)
        files.push_back({names[k], std::to_string(k)});
    return BuildArchive(files);
}

TEST(UnsnarvAutomatic, ListsAndExtractsEachSetInItsOwnPageAndSaysWhichPage)
{
    for (const NameSet& set : NameSets()) {
        SCOPED_TRACE(set.label);
        const TestDir dir;
        WriteBytes(dir / "x.snarv", ArchiveOf(set));

        const ToolResult table = RunUnsnarv({"-l", "x.snarv"}, dir.Path());
        EXPECT_EQ(table.status, 0) << table.err;
        // The line breaks around the text pin down the whole header line and the blank line after
        // it.
        EXPECT_NE(table.out.find("\nCode page: " + Described(set.page) + " (automatic)\n\n"), std::string::npos)
            << table.out;
        // The two spaces before and the line break after make the row end in exactly this name,
        // not in a longer one that contains it.
        for (const std::string& text : set.texts)
            EXPECT_NE(table.out.find("  " + text + "\n"), std::string::npos) << text << "\n" << table.out;

        const ToolResult json = RunUnsnarv({"--json", "x.snarv"}, dir.Path());
        EXPECT_EQ(json.status, 0) << json.err;
        EXPECT_NE(json.out.find("\"codePage\": \"" + std::string(set.page) + "\""), std::string::npos) << json.out;

        const ToolResult extraction = RunUnsnarv({"-q", "-d", "out", "x.snarv"}, dir.Path());
        EXPECT_EQ(extraction.status, 0) << extraction.err;
        std::vector<std::string> expected;
        for (std::size_t k = 0; k < set.texts.size(); ++k) {
            const std::string path = WithSlashes(set.texts[k]);
            EXPECT_EQ(ReadBytes(dir.Path() / "out" / path), std::to_string(k)) << path;
            // Adds each parent folder with its trailing slash: "a/b/c" gives "a/" and "a/b/"
            // before the file itself.
            for (std::size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
                expected.push_back(path.substr(0, at + 1));
            expected.push_back(path);
        }
        // Names that share a folder have added it more than once. Sorting comes first because
        // std::unique drops only neighbouring duplicates.
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(ListTree(dir.Path() / "out"), expected); // nothing else was written
    }
}

// Lists one Japanese archive under three options. A page given by name replaces the automatic
// choice and loses the "(automatic)" mark, while "-O auto" keeps both.
TEST(UnsnarvAutomatic, AGivenCodePageWinsAndTheHeaderSaysSo)
{
    const NameSet& japanese = NameSetLabelled("Japanese");
    const TestDir dir;
    WriteBytes(dir / "x.snarv", ArchiveOf(japanese));
    const struct {
        std::vector<std::string> options;
        const char* header;
    } cases[] = {
        {{"-O", "CP936"}, "\nCode page: Chinese Simplified, CP936\n\n"},
        {{"-O", "ISO-8859-15"}, "\nCode page: ISO-8859-15\n\n"},
        {{"-O", "auto"}, "\nCode page: Japanese, CP932 (automatic)\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        // The row is const, so its options are copied before the listing arguments are appended.
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-l", "x.snarv"});
        const ToolResult table = RunUnsnarv(args, dir.Path());
        EXPECT_EQ(table.status, 0) << table.err;
        EXPECT_NE(table.out.find(c.header), std::string::npos) << table.out;
    }
}

} // namespace
} // namespace vantrel::test
