// SPDX-License-Identifier: GPL-3.0-or-later
// Each program's manual page against its --help: an option that --help lists
// and the page lacks, or one the page still describes after the program dropped
// it, fails here.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "HelpOptions.h"
#include "TestFiles.h"
#include "ToolRun.h"

namespace vantrel {
namespace {

struct Program {
    const char* path;
    const char* page;
};

const Program kPrograms[] = {
    {UNSNARV_PATH, UNSNARV_PAGE},
    {SNARV_PATH, SNARV_PAGE},
#ifdef VANTREL_EXPLORER_PATH
    {VANTREL_EXPLORER_PATH, VANTREL_EXPLORER_PAGE},
#endif
};

std::string Help(const char* program)
{
    const test::TestDir dir;
    const test::ToolResult help = test::RunTool(program, {"--help"}, dir.Path());
    EXPECT_EQ(help.status, 0) << help.err;
    return help.out;
}

TEST(ManualPageTest, TheOptionsParagraphsAreTheOptionsOfTheHelp)
{
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.page);
        const std::set<std::string> help = test::OptionsIn(Help(program.path));
        // What every program of ours has, so that an empty reading cannot pass.
        ASSERT_TRUE(help.contains("--help") && help.contains("--version") && help.contains("-h"));
        EXPECT_EQ(test::TaggedOptions(test::ReadBytes(program.page)), help);
    }
}

#ifdef VANTREL_EXPLORER_PATH
// The paragraph of an option in a --help: the line that names it and the
// lines below it that continue its description (indented to column 25).
std::string HelpParagraph(const std::string& help, const std::string& firstLine)
{
    const std::size_t start = help.find("\n" + firstLine + "\n");
    if (start == std::string::npos)
        return {};
    std::size_t end = start + 1 + firstLine.size() + 1;
    while (end < help.size() && help.compare(end, 25, std::string(25, ' ')) == 0)
        end = help.find('\n', end) + 1;
    return help.substr(start + 1, end - start - 1);
}

TEST(ManualPageTest, BothProgramsTakeTheCodePageOptionInTheSameWords)
{
    const std::string window = HelpParagraph(Help(VANTREL_EXPLORER_PATH), "  -O, --codepage CODEPAGE");
    EXPECT_NE(window.find("CP932"), std::string::npos) << window;
    EXPECT_EQ(HelpParagraph(Help(UNSNARV_PATH), "  -O, --codepage CODEPAGE"), window);
}
#endif

// The last line of the page's SEE ALSO, where the homepage stands.
std::string PageHomepage(const std::string& page)
{
    const std::size_t seeAlso = page.find("\n.SH SEE ALSO\n");
    if (seeAlso == std::string::npos)
        return {};
    const std::size_t next = page.find("\n.SH ", seeAlso + 1);
    std::string section = page.substr(seeAlso, next == std::string::npos ? std::string::npos : next - seeAlso);
    while (!section.empty() && section.back() == '\n')
        section.pop_back();
    return section.substr(section.rfind('\n') + 1);
}

TEST(ManualPageTest, TheHelpEndsWithTheHomepageThatThePageNames)
{
    std::string homepage;
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.page);
        const std::string onPage = PageHomepage(test::ReadBytes(program.page));
        EXPECT_TRUE(onPage.starts_with("https://")) << onPage;
        const std::string help = Help(program.path);
        EXPECT_TRUE(help.ends_with("\n\nHome page: <" + onPage + ">\n")) << help.substr(help.size() - std::min<std::size_t>(help.size(), 200));
        if (homepage.empty())
            homepage = onPage;
        EXPECT_EQ(onPage, homepage) << "the programs name two homepages";
    }
}

TEST(ManualPageTest, TheReadingsFindOptionsWhereTheyStand)
{
    EXPECT_EQ(test::OptionsIn("Usage: x [-d DIR] ARCHIVE\n  -O, --codepage=CODEPAGE  UTF-8 or CP932 (implies -l)\n"),
              (std::set<std::string>{"-d", "-O", "--codepage", "-l"}));
    const char* page = ".SH SYNOPSIS\n.B x \\-s\n.SH OPTIONS\nText \\-\\-not\\-a\\-tag.\n"
                       ".TP\n.BR \\-d \", \" \\-\\-directory \" \\fIdir\\fR\"\nBelow \\-\\-prose.\n"
                       ".TP\n.B \\-\\-json\n.TQ\n.B \\-j\nJSON.\n.SH EXIT STATUS\n.TP\n.B \\-\\-after\n";
    EXPECT_EQ(test::TaggedOptions(page), (std::set<std::string>{"-d", "--directory", "--json", "-j"}));
}

} // namespace
} // namespace vantrel
