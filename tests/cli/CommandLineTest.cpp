// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "base/Version.h"

namespace vantrel::test {
namespace {

// Runs unsnarv once for each row of a table, in a directory that holds a small archive of one
// file, and compares the exit status, the start of standard output and a piece of standard error.
// The rows share that directory and none of them may write to it: a folder out left by one row
// would fail the rows after it as well.
TEST(UnsnarvCommandLine, AnswersAndRefusals)
{
    // The project's version, the one vantrel-explorer --version shows as well.
    const std::string kVersionLine = std::string("unsnarv (VantrelExplorer) ") + kVersion + "\n";
    // Filled by the braces of the table below. An empty out or err matches whatever was printed,
    // so a row that expects silence on standard error relies on the check of the status at the end
    // of the loop.
    struct Case {
        std::vector<std::string> args;
        int status;
        // A plain pointer: the version row points into kVersionLine, which therefore has to
        // outlive the table.
        const char* out; // expected at the start of stdout
        const char* err; // expected somewhere in stderr
    };
    // Data start 18 is the entry count of 4 bytes, then one entry of 9 bytes plus the 5 of its
    // name a.txt; the stored bytes abc begin there.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: unsnarv ", ""},
        {{"-h", "x.snarv"}, 0, "Usage: unsnarv ", ""},
        {{"--version"}, 0, kVersionLine.c_str(), ""},
        // Options may follow the archive; values may be attached.
        {{"x.snarv", "-l"}, 0, "Archive: x.snarv\n", ""},
        {{"-OCP932", "-l", "x.snarv"}, 0, "Archive: x.snarv\n", ""},
        {{"-l", "--", "x.snarv"}, 0, "Archive: x.snarv\n", ""},
        {{}, 2, "", "no archive given"},
        {{"-l"}, 2, "", "no archive given"},
        {{"--bogus", "x.snarv"}, 2, "", "unknown option --bogus"},
        {{"-z", "x.snarv"}, 2, "", "unknown option -z"},
        {{"x.snarv", "-x"}, 2, "", "option -x needs a value"},
        {{"x.snarv", "-x", ""}, 2, "", "the pattern of -x must not be empty"},
        {{"--help=yes"}, 2, "", "takes no value"},
        // Short options bundle, -q included.
        {{"-lq", "x.snarv"}, 0, "Archive: x.snarv\n", ""},
        {{"-lqOCP932", "x.snarv"}, 0, "Archive: x.snarv\nEntries: 1, data start: 18\nCode page: Japanese, CP932\n", ""},
        {{"-lqO", "CP932", "x.snarv"}, 0, "Archive: x.snarv\nEntries: 1, data start: 18\nCode page: Japanese, CP932\n", ""},
        {{"-l", "-d", "out", "x.snarv"}, 2, "", "-d, -n and -k belong to extraction, not to -l"},
        {{"-t", "-k", "x.snarv"}, 2, "", "-d, -n and -k belong to extraction, not to -t"},
        {{"-t", "-p", "x.snarv"}, 2, "", "-l, -p and -t exclude each other"},
        {{"x.snarv", "a.txt", ""}, 2, "", "a pattern or folder must not be empty"},
        // An empty target would mean the root of the file system.
        {{"x.snarv", "-d", ""}, 2, "", "directory must not be empty"},
        {{"x.snarv", "-d"}, 2, "", "option -d needs a value"},
        {{"-l", "x.snarv", "--codepage"}, 2, "", "needs a value"},
        {{"-l", "-O", "no-such-page", "x.snarv"}, 2, "", "unknown code page \"no-such-page\""},
        // Pages in which '\\', '/' or '.' may be something else, or a letter joins what follows.
        {{"-l", "-O", "UTF-7", "x.snarv"}, 2, "", "code page \"UTF-7\" cannot be used for stored names"},
        {{"-O", "GB18030", "x.snarv", "-d", "out"}, 2, "", "code page \"GB18030\" cannot be used"},
        {{"-l", "--codepage=EUC-JP", "x.snarv"}, 2, "", "code page \"EUC-JP\" cannot be used"},
        {{"-l", "-OUTF-16", "x.snarv"}, 2, "", "code page \"UTF-16\" cannot be used"},
        {{"-l", "-O", "CP1258", "x.snarv"}, 2, "", "code page \"CP1258\" cannot be used"},
        {{"-l", "-O", "ISO-8859-15", "x.snarv"}, 0, "Archive: x.snarv\n", ""},
        {{"-l", "-O", "KOI8-R", "x.snarv"}, 0, "Archive: x.snarv\n", ""},
    };
    const TestDir dir;
    WriteBytes(dir / "x.snarv", BuildArchive({{"a.txt", "abc"}}));
    for (const Case& c : cases) {
        std::string label;
        // Brackets keep an empty argument visible in the trace of a failed row, as in [x.snarv]
        // [-d] [].
        for (const std::string& arg : c.args)
            label += " [" + arg + "]";
        SCOPED_TRACE(label);
        const ToolResult result = RunUnsnarv(c.args, dir.Path());
        EXPECT_FALSE(std::filesystem::exists(dir / "out")); // a refused page writes nothing
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.out.starts_with(c.out)) << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // Status 2 must come with a line under the tool's own name, whatever words the row looks
        // for; status 0 must leave standard error wholly empty.
        if (c.status == 2)
            EXPECT_NE(result.err.find("unsnarv: "), std::string::npos);
        else
            EXPECT_EQ(result.err, "");
    }
}

} // namespace
} // namespace vantrel::test
