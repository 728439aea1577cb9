// SPDX-License-Identifier: GPL-3.0-or-later
// tools/spdx.sh on a small tree of its own: where the licence line goes in
// each kind of source file (below a #! line, a roff preprocessor line, an XML
// declaration), that data stays as it is, and that the check fails until
// --add has run and passes after it.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "ToolRun.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr char kTag[] = "SPDX-License-Identifier: GPL-3.0-or-later";

struct Row {
    const char* path;
    std::string before;
    std::string after; ///< empty: the file stays as it is
};

/// A tree with the tool in its tools/ and the licence named in its cmake/Packaging.cmake.
fs::path MakeTree(const test::TestDir& dir, const std::vector<Row>& rows)
{
    const fs::path tree = dir.Path() / "tree";
    fs::create_directories(tree / "tools");
    fs::create_directories(tree / "cmake");
    fs::copy_file(SPDX_TOOL, tree / "tools" / "spdx.sh");
    test::WriteBytes(tree / "cmake" / "Packaging.cmake", "set(VANTREL_LICENSE_SPDX \"GPL-3.0-or-later\")\n");
    for (const Row& row : rows) {
        fs::create_directories((tree / row.path).parent_path());
        test::WriteBytes(tree / row.path, row.before);
    }
    return tree;
}

test::ToolResult RunSpdx(const fs::path& tree, const std::string& mode)
{
    return test::RunTool((tree / "tools" / "spdx.sh").string(), {mode}, tree);
}

TEST(SpdxToolTest, TheLineGoesWhereEachKindOfFileTakesItAndDataStaysAsItIs)
{
    const std::string tag = kTag;
    const std::vector<Row> rows = {
        {"src/a.cpp", "int x;\n", "// " + tag + "\nint x;\n"},
        {"src/b.h", "#pragma once\n", "// " + tag + "\n#pragma once\n"},
        {"src/Version.h.in", "#define V \"@V@\"\n", "// " + tag + "\n#define V \"@V@\"\n"},
        {"tools/run.sh", "#!/bin/sh\necho hi\n", "#!/bin/sh\n# " + tag + "\necho hi\n"},
        {"bench/run", "#!/usr/bin/env bash\nexit 0\n", "#!/usr/bin/env bash\n# " + tag + "\nexit 0\n"},
        {"CMakeLists.txt", "project(x)\n", "# " + tag + "\nproject(x)\n"},
        {"cmake/More.cmake", "set(a b)\n", "# " + tag + "\nset(a b)\n"},
        {"x.bash-completion", "complete -F _x x\n", "# " + tag + "\ncomplete -F _x x\n"},
        {"man/x.1", ".TH X 1\n", ".\\\" " + tag + "\n.TH X 1\n"},
        {"man/y.1", "'\\\" t\n.TH Y 1\n", "'\\\" t\n.\\\" " + tag + "\n.TH Y 1\n"},
        {"res/plain.qrc", "<!DOCTYPE RCC>\n<RCC/>\n", "<!-- " + tag + " -->\n<!DOCTYPE RCC>\n<RCC/>\n"},
        {"res/declared.qrc", "<?xml version=\"1.0\"?>\n<RCC/>\n",
         "<?xml version=\"1.0\"?>\n<!-- " + tag + " -->\n<RCC/>\n"},
        {"src/has.cpp", "// " + tag + "\nint y;\n", ""},
        // Data: the licence text, formats without comments, pictures, documents.
        {"COPYING", "GNU GENERAL PUBLIC LICENSE\n", ""},
        {"packaging/changelog", "x (1.0) unstable; urgency=medium\n", ""},
        {"packaging/copyright", "Format: x\n", ""},
        {"packaging/description", "A viewer.\n", ""},
        {"packaging/x.metainfo.xml", "<?xml version=\"1.0\"?>\n<component/>\n", ""},
        {"icons/a.svg", "<svg/>\n", ""},
        {"README.md", "# X\n", ""},
        {"CMakePresets.json", "{}\n", ""},
    };
    const test::TestDir dir;
    const fs::path tree = MakeTree(dir, rows);
    fs::permissions(tree / "tools" / "run.sh", fs::perms::owner_all);

    const test::ToolResult before = RunSpdx(tree, "--check");
    EXPECT_EQ(before.status, 1) << before.out;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const bool named = before.out.find(std::string(" of ") + row.path + "\n") != std::string::npos;
        EXPECT_EQ(named, !row.after.empty()) << before.out;
    }

    const test::ToolResult add = RunSpdx(tree, "--add");
    EXPECT_EQ(add.status, 0) << add.out << add.err;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(test::ReadBytes(tree / row.path), row.after.empty() ? row.before : row.after);
    }
    // The tool itself is a script of the tree, and a script stays executable.
    EXPECT_EQ(test::ReadBytes(tree / "tools" / "spdx.sh").rfind("#!/usr/bin/env bash\n# " + tag + "\n", 0), 0u);
    EXPECT_EQ(fs::status(tree / "tools" / "run.sh").permissions(), fs::perms::owner_all);

    const test::ToolResult after = RunSpdx(tree, "--check");
    EXPECT_EQ(after.status, 0) << after.out;
    const test::ToolResult again = RunSpdx(tree, "--add");
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("added the line to 0 files"), std::string::npos) << again.out;
}

TEST(SpdxToolTest, AnotherIdentifierOrAFileOfNoKnownKindFailsTheCheck)
{
    const std::string tag = kTag;
    struct Case {
        const char* what;
        Row row;
        const char* said;
    };
    const Case cases[] = {
        {"another licence", {"src/a.cpp", "// SPDX-License-Identifier: MIT\nint x;\n", ""}, "another licence identifier in src/a.cpp"},
        {"a longer identifier", {"src/b.cpp", "// " + tag + "-with-exception\n", ""}, "another licence identifier in src/b.cpp"},
        {"no kind", {"notes", "some text\n", ""}, "neither source nor data that tools/spdx.sh knows: notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TestDir dir;
        const fs::path tree = MakeTree(dir, {c.row});
        RunSpdx(tree, "--add"); // the tool's own line
        const test::ToolResult check = RunSpdx(tree, "--check");
        EXPECT_EQ(check.status, 1) << check.out;
        EXPECT_NE(check.out.find(c.said), std::string::npos) << check.out;
        EXPECT_EQ(test::ReadBytes(tree / c.row.path), c.row.before); // never rewritten
    }
}

} // namespace
} // namespace vantrel
