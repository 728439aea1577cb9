// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/ExecLine.h"

namespace vantrel {
namespace {

using Commands = std::vector<std::vector<std::string>>;

// The context that %i, %c and %k expand from: icon, name and path, in that order, as the row "v %i
// %c %k %f" shows. The same path is the one an ExecLineError has to report.
const ExecContext kContext{"viewer-icon", "Viewer", "/apps/viewer.desktop"};

TEST(ExecLineTest, QuotingIsUndoneAsTheDesktopEntryRulesSay)
{
    struct Row {
        const char* exec; // as the string value reads once its own escapes are undone
        std::vector<std::string> arguments;
    };
    // Outside quotes, runs of spaces and tabs separate arguments and leave none at the ends.
    // Inside double quotes a backslash gives the quote, dollar sign, backquote or backslash after
    // it, so "\$HOME" reads as $HOME. An empty pair of quotes still makes an argument, an empty
    // one.
    const Row rows[] = {
        {"viewer", {"viewer"}},
        {"  viewer   --new\t-x  ", {"viewer", "--new", "-x"}},
        {R"("/opt/My Viewer/viewer" --a=b)", {"/opt/My Viewer/viewer", "--a=b"}},
        {R"(v "say \"hi\"" "\$HOME" "\`x\`" "a\\b")", {"v", R"(say "hi")", "$HOME", "`x`", R"(a\b)"}},
        {R"(v "" "it's" "a|b>c;d&e")", {"v", "", "it's", "a|b>c;d&e"}},
        {"v --option=value=x", {"v", "--option=value=x"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exec);
        std::vector<std::string> arguments;
        for (const ExecArgument& argument : SplitExecLine(row.exec, "/apps/v.desktop"))
            arguments.push_back(argument.text);
        EXPECT_EQ(arguments, row.arguments);
    }
}

TEST(ExecLineTest, LinesWrittenForAShellOrWithBadCodesAreRejected)
{
    // `says` is only a part of the message; the start that all rows share is checked separately in
    // the loop.
    struct Row {
        const char* exec;
        const char* says;
    };
    const Row rows[] = {
        {"", "it names no program"},
        {"   ", "it names no program"},
        {R"(v "open)", "a double quote is not closed"},
        {R"(v "a\qb")", "a backslash in quotes escapes none"},
        {R"(v "a"b)", "a closing quote is not the end of its argument"},
        {R"(v a"b")", "the character \" stands outside quotes"},
        {"sh -c 'cat %f'", "the character ' stands outside quotes"},
        {"v %f | tee log", "the character | stands outside quotes"},
        {"v %f > log", "the character > stands outside quotes"},
        {"v $HOME", "the character $ stands outside quotes"},
        {"v ~/x", "the character ~ stands outside quotes"},
        {"v a;b", "the character ; stands outside quotes"},
        {R"(v a\ b)", "the character \\ stands outside quotes"},
        {"v `x`", "the character ` stands outside quotes"},
        {"v *.txt", "the character * stands outside quotes"},
        {"%f", "the field code %f stands in the program's name"},
        {"/bin/%u --x", "the field code %u stands in the program's name"},
        {R"(sh -c "cat %f")", "the field code %f stands inside quotes"},
        {R"(v "%F")", "the field code %F stands inside quotes"},
        {"v %f %u", "more than one of the field codes"},
        {"v %F %F", "more than one of the field codes"},
        {"v --files=%F", "the field code %F is not an argument of its own"},
        {"v x%U", "the field code %U is not an argument of its own"},
        {"v --icon=%i", "the field code %i is not an argument of its own"},
        {"v %x", "unknown field code %x"},
        {"v %", "a lone % at the end of an argument"},
        {"v 100%", "a lone % at the end of an argument"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exec);
        // Caught by hand instead of with EXPECT_THROW, because the message and the path of the
        // error are checked too.
        try {
            // The file is there so that a rejection comes from the line itself and not from an
            // empty file list.
            ExpandExecLine(row.exec, {"/tmp/a.txt"}, kContext);
            ADD_FAILURE() << "accepted";
        } catch (const ExecLineError& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with("The Exec line of \"/apps/viewer.desktop\" cannot be run: ")) << message;
            EXPECT_NE(message.find(row.says), std::string::npos) << message;
            EXPECT_EQ(error.Path(), "/apps/viewer.desktop");
        }
        // A line that cannot be run counts as taking no files, and asking does not throw: "sh -c
        // 'cat %f'" holds a %f and still gives false.
        EXPECT_FALSE(ExecLineTakesFiles(row.exec));
    }
}

TEST(ExecLineTest, FieldCodesExpandToArgumentsOfTheirOwn)
{
    // The space in the first path shows that a path stays one argument, and that it becomes %20 in
    // a URL.
    const std::vector<std::string> two = {"/tmp/o/a b.txt", "/tmp/p/c.txt"};
    struct Row {
        const char* exec;
        std::vector<std::string> files;
        Commands commands;
    };
    // %f and %u start one command for each file, while %F and %U put all files into a single
    // command. A dropped code takes its argument along only when nothing else is in it: "%d"
    // vanishes, "-x%m" leaves "-x".
    const std::vector<Row> rows = {
        {"v %f", two, {{"v", "/tmp/o/a b.txt"}, {"v", "/tmp/p/c.txt"}}},
        {"v %F", two, {{"v", "/tmp/o/a b.txt", "/tmp/p/c.txt"}}},
        {"v %u", two, {{"v", "file:///tmp/o/a%20b.txt"}, {"v", "file:///tmp/p/c.txt"}}},
        {"v %U --end", two, {{"v", "file:///tmp/o/a%20b.txt", "file:///tmp/p/c.txt", "--end"}}},
        {"v --file=%f", {"/tmp/a"}, {{"v", "--file=/tmp/a"}}},
        {"v %i %c %k %f", {"/tmp/a"}, {{"v", "--icon", "viewer-icon", "Viewer", "/apps/viewer.desktop", "/tmp/a"}}},
        {"v --title=%c %f", {"/tmp/a"}, {{"v", "--title=Viewer", "/tmp/a"}}},
        {"v %% 100%% \"50%%\" %f", {"/tmp/a"}, {{"v", "%", "100%", "50%", "/tmp/a"}}},
        // The deprecated codes are dropped, with the argument they make up.
        {"v %d %D %n %N %v %m -x%m %f", {"/tmp/a"}, {{"v", "-x", "/tmp/a"}}},
        // No file: the file codes stand for nothing.
        {"v %f", {}, {{"v"}}},
        {"v %U", {}, {{"v"}}},
        // A line that takes no file starts once, without the files.
        {"v --new", two, {{"v", "--new"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exec);
        EXPECT_EQ(ExpandExecLine(row.exec, row.files, kContext), row.commands);
    }
    // Without an icon, %i gives no argument at all: neither "--icon" nor an empty string may
    // remain.
    ExecContext noIcon = kContext;
    noIcon.icon.clear();
    EXPECT_EQ(ExpandExecLine("v %i %f", {"/tmp/a"}, noIcon), (Commands{{"v", "/tmp/a"}}));
    EXPECT_TRUE(ExecLineTakesFiles("v %f"));
    // %f and %u may be part of a longer argument, unlike %F and %U, so the code has to be found
    // inside it as well.
    EXPECT_TRUE(ExecLineTakesFiles("v --x=%u"));
    EXPECT_FALSE(ExecLineTakesFiles("v %i %c %k"));
}

TEST(ExecLineTest, AFileNameNeverBecomesACodeOrAnOption)
{
    // Names as an archive may hold them, in the folder the copy is made in.
    struct Row {
        const char* name;
        const char* url;
    };
    // Percent coding works byte by byte, so the two bytes of é become %C3%A9. The percent sign is
    // coded itself: "%u" turns into "%25u".
    const Row rows[] = {
        {"-e x", "file:///o/-e%20x"},
        {"%u", "file:///o/%25u"},
        {"%f%F", "file:///o/%25f%25F"},
        {"--help", "file:///o/--help"},
        {"a\"b'c $(x) `y`;z", "file:///o/a%22b%27c%20%24%28x%29%20%60y%60%3Bz"},
        {"caf\xC3\xA9\n.txt", "file:///o/caf%C3%A9%0A.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = std::string("/o/") + row.name;
        // The path goes in after the codes are read and is not scanned again, so "/o/%u" reaches
        // the program unchanged.
        EXPECT_EQ(ExpandExecLine("v %f", {path}, kContext), (Commands{{"v", path}}));
        // The same file given twice is passed twice; duplicates are not merged.
        EXPECT_EQ(ExpandExecLine("v %F", {path, path}, kContext), (Commands{{"v", path, path}}));
        EXPECT_EQ(ExpandExecLine("v %u", {path}, kContext), (Commands{{"v", row.url}}));
        EXPECT_EQ(ExpandExecLine("v --file=%f", {path}, kContext), (Commands{{"v", "--file=" + path}}));
    }
    // The name as it is, not in its folder, could pass for an option.
    for (const char* relative : {"-e x", "%u", "a.txt", ""}) {
        SCOPED_TRACE(relative);
        // Even the plain "a.txt" throws, since the rule is about the path being absolute and not
        // about its characters. A path that begins with a slash cannot begin with a dash.
        EXPECT_THROW(ExpandExecLine("v %f", {relative}, kContext), ExecLineError);
    }
}

} // namespace
} // namespace vantrel
