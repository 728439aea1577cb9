// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion of unsnarv, run by bash as an interactive shell runs it
// for <Tab>: it offers what unsnarv --help lists, code pages that unsnarv
// accepts, and archives.
#include <filesystem>

#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "HelpOptions.h"
#include "TestFiles.h"
#include "ToolRun.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

/// What the completion function `function` of the script `script` offers for
/// the command line `words`, the last one being completed, in the directory
/// `cwd`. Its order does not matter: bash sorts it.
std::multiset<std::string> CompleteWith(const std::string& script, const std::string& function,
                                        const std::vector<std::string>& words, const fs::path& cwd)
{
    // With -c, bash takes the first argument after the command as $0, here the script to source,
    // and the rest as "$@", here the words. COMP_CWORD is an index from zero: for unsnarv -l m, $#
    // is 3 and the word being completed is number 2. The function leaves its offers in COMPREPLY,
    // and printf puts each on a line of its own, so a name with spaces stays whole.
    std::vector<std::string> args = {"-c",
                                     "source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); " + function +
                                         "; printf '%s\\n' \"${COMPREPLY[@]}\"",
                                     script};
    args.insert(args.end(), words.begin(), words.end());
    const test::ToolResult run = test::RunTool("/bin/bash", args, cwd);
    EXPECT_EQ(run.status, 0) << run.err;
    // A completion that writes to stderr would spoil the user's prompt, so any output there fails
    // the test even when the status is 0.
    EXPECT_EQ(run.err, "");
    std::multiset<std::string> offered; // a name offered twice shows
    std::size_t start = 0;
    while (start < run.out.size()) {
        const std::size_t end = run.out.find('\n', start);
        // With nothing in COMPREPLY, printf still prints one empty line, which must not count as
        // an offer.
        if (end > start)
            offered.insert(run.out.substr(start, end - start));
        start = end + 1;
    }
    return offered;
}

/// unsnarv's completion.
std::multiset<std::string> Complete(const std::vector<std::string>& words, const fs::path& cwd)
{
    return CompleteWith(UNSNARV_COMPLETION, "_unsnarv", words, cwd);
}

/// The words of a command line for a trace: [unsnarv][-d][].
std::string Bracketed(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += "[" + word + "]";
    return line;
}

std::string UnsnarvHelp()
{
    const test::TestDir dir;
    return test::RunUnsnarv({"--help"}, dir.Path()).out;
}

TEST(CompletionTest, OffersEveryOptionOfTheHelp)
{
    const test::TestDir dir;
    const std::set<std::string> help = test::OptionsIn(UnsnarvHelp());
    // Guards the comparison below: if the help came out empty, an empty completion would match it.
    ASSERT_TRUE(help.contains("--help"));
    // The set from the help has each option once, and as a multiset it matches only if the
    // completion offers none of them twice.
    EXPECT_EQ(Complete({"unsnarv", "-"}, dir.Path()), std::multiset<std::string>(help.begin(), help.end()));
    EXPECT_EQ(Complete({"unsnarv", "--co"}, dir.Path()), (std::multiset<std::string>{"--codepage"}));
}

TEST(CompletionTest, OffersTheCodePagesThatUnsnarvAccepts)
{
    const test::TestDir dir;
    // A real archive is needed further down, where each offered page is tried on a listing that
    // has to succeed.
    test::WriteBytes(dir / "a.snarv", test::BuildArchive({{"docs\\a.txt", "a"}}));
    const std::multiset<std::string> offered = Complete({"unsnarv", "-O", ""}, dir.Path());
    // Checked in both directions: each page the help names must be offered, and each page offered
    // must be accepted by unsnarv. The completion may offer more pages than the help names.
    for (const std::string& named : test::CodePagesIn(UnsnarvHelp())) {
        SCOPED_TRACE(named);
        EXPECT_TRUE(offered.contains(named));
    }
    for (const std::string& page : offered) {
        SCOPED_TRACE(page);
        const test::ToolResult list = test::RunUnsnarv({"-O", page, "-l", "a.snarv"}, dir.Path());
        EXPECT_EQ(list.status, 0) << list.err;
    }
    // In a cluster the last letter takes the argument, so the word after -lO is a code page.
    EXPECT_EQ(Complete({"unsnarv", "-lO", "CP9"}, dir.Path()),
              (std::multiset<std::string>{"CP932", "CP936", "CP949", "CP950"}));
    // Bash by default breaks words at '=', so --codepage=CP9 reaches the function as three words.
    EXPECT_EQ(Complete({"unsnarv", "--codepage", "=", "CP9"}, dir.Path()),
              (std::multiset<std::string>{"CP932", "CP936", "CP949", "CP950"}));
    // With the cursor right after the '=', the word being completed is the '=' itself. It must not
    // act as a prefix, or no page would match.
    EXPECT_EQ(Complete({"unsnarv", "--codepage", "="}, dir.Path()), offered);
}

TEST(CompletionTest, OffersArchivesAndFoldersForOperandsAndOnlyFoldersForTheDirectory)
{
    const test::TestDir dir;
    for (const char* file : {"a.snarv", "B.SNARV", "my archive.snarv", "notes.txt", "snarv"})
        test::WriteBytes(dir / file, "");
    for (const char* folder : {"sub", "old.snarv"})
        fs::create_directory(dir / folder);
    struct Row {
        std::vector<std::string> words;
        std::multiset<std::string> offered;
    };
    // The ending counts in either case, so B.SNARV is offered, but a file called just snarv is
    // not. The folder old.snarv is offered for -d because it is a folder, whatever its name. After
    // -d out the option has its argument, and the next word is an archive again.
    const Row rows[] = {
        {{"unsnarv", ""}, {"a.snarv", "B.SNARV", "my archive.snarv", "sub", "old.snarv"}},
        {{"unsnarv", "-l", "m"}, {"my archive.snarv"}},
        {{"unsnarv", "-d", "out", ""}, {"a.snarv", "B.SNARV", "my archive.snarv", "sub", "old.snarv"}},
        {{"unsnarv", "-d", ""}, {"sub", "old.snarv"}},
        {{"unsnarv", "--directory", "=", "s"}, {"sub"}},
        {{"unsnarv", "-qd", ""}, {"sub", "old.snarv"}},
        // A pattern is no file name to complete.
        {{"unsnarv", "a.snarv", "-x", ""}, {}},
        {{"unsnarv", "a.snarv", "--exclude", ""}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Bracketed(row.words));
        EXPECT_EQ(Complete(row.words, dir.Path()), row.offered);
    }
}

/// snarv's completion.
std::multiset<std::string> CompleteSnarv(const std::vector<std::string>& words, const fs::path& cwd)
{
    return CompleteWith(SNARV_COMPLETION, "_snarv", words, cwd);
}

TEST(CompletionTest, OffersWhatSnarvTakes)
{
    const test::TestDir dir;
    const std::set<std::string> help = test::OptionsIn(test::RunTool(SNARV_PATH, {"--help"}, dir.Path()).out);
    // As for unsnarv, an empty help must not pass by matching an empty completion.
    ASSERT_TRUE(help.contains("--like"));
    EXPECT_EQ(CompleteSnarv({"snarv", "-"}, dir.Path()), std::multiset<std::string>(help.begin(), help.end()));

    // Every page offered is one snarv writes names in.
    test::WriteBytes(dir / "f.txt", "f");
    // Each round packs f.txt into the same out.snarv, so from the second page on the archive
    // already exists.
    for (const std::string& page : CompleteSnarv({"snarv", "-O", ""}, dir.Path())) {
        SCOPED_TRACE(page);
        EXPECT_EQ(test::RunTool(SNARV_PATH, {"-q", "-O", page, "out.snarv", "f.txt"}, dir.Path()).status, 0);
    }
    // Left in place, out.snarv would turn up among the offers of the rows below.
    fs::remove(dir.Path() / "out.snarv");
    test::WriteBytes(dir / "old.snarv", "");
    fs::create_directory(dir / "sub");
    struct Row {
        std::vector<std::string> words;
        std::multiset<std::string> offered;
    };
    // The word after --like is an archive, so f.txt is missing there. After the name of the new
    // archive come the files to pack, and then f.txt is offered too. The -C option takes only
    // folders.
    const Row rows[] = {
        {{"snarv", "-C", ""}, {"sub"}},
        {{"snarv", "-qC", ""}, {"sub"}},
        {{"snarv", "--like", ""}, {"old.snarv", "sub"}},
        {{"snarv", "out.snarv", ""}, {"f.txt", "old.snarv", "sub"}},
        {{"snarv", "-O", "CP9"}, {"CP932", "CP936", "CP949", "CP950"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Bracketed(row.words));
        EXPECT_EQ(CompleteSnarv(row.words, dir.Path()), row.offered);
    }
}

} // namespace
} // namespace vantrel
