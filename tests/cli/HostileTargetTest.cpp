// SPDX-License-Identifier: GPL-3.0-or-later
// The table of hostile situations (HostileTargets.h) through unsnarv: the real
// program where the scene is laid out before it runs, its extraction in this
// process where the archive changes between loading and unpacking (unsnarv
// loads and unpacks in one run).
#include <gtest/gtest.h>

#include <chrono>
#include <system_error>

#include <unistd.h>

#include "HostileTargets.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "cli/Console.h"
#include "cli/Extraction.h"
#include "encodings/CodePage.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

int StatusFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Written: return 0;
    case Outcome::Skipped: return 1;
    case Outcome::Failed: return 2;
    }
    return -1;
}

/// unsnarv's extraction as it runs in the program, with the case's change
/// between loading and unpacking. Returns the exit status the program would
/// give and sets `said` to the error's message.
int ExtractWithChange(const HostileCase& c, const Scene& scene, std::string& said)
{
    Catalog catalog;
    {
        File file = File::OpenForReading(scene.archive);
        LoadStream in(file);
        ReadDirectory(in, catalog, CodePage::Auto());
    }
    c.afterLoad(scene);
    ExtractionRequest request;
    request.targetDir = scene.out.string();
    request.quiet = true;
    Console console;
    try {
        return ExtractArchive({scene.archive, catalog.m_archiveIdentity, {}}, catalog, request, catalog.m_codePage, console).skipped ? 1 : 0;
    } catch (const Error& e) {
        said = e.what();
        EXPECT_EQ(e.Path(), scene.archive.string());
        EXPECT_NE(said.find(scene.archive.string()), std::string::npos) << said;
        return 2;
    }
}

class UnsnarvHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(UnsnarvHostile, WritesOnlyWhatItWasAskedToAndNothingThroughWhatStandsThere)
{
    const HostileCase& c = GetParam();
    SCOPED_TRACE(c.label);
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only root can plant " << c.label;
    const TestDir dir;
    Scene scene;
    try {
        scene = MakeScene(c, dir.Path(), "d/");
    } catch (const std::system_error& e) {
        if (c.needsRoot)
            GTEST_SKIP() << "this machine refuses: " << e.what();
        throw;
    }

    std::string said;
    int status = -1;
    if (!c.afterLoad) {
        // Minutes, not seconds, so that only a hang on the FIFO ever reaches it.
        const ToolResult result =
            RunUnsnarv({"-q", "-d", "out", fs::relative(scene.archive, dir.Path()).string()}, dir.Path(),
                       std::chrono::seconds(120));
        ASSERT_FALSE(result.timedOut) << "unsnarv hung";
        status = result.status;
        said = result.err;
        // A file that cannot be written (the directory at d\a.txt's name) has
        // its message and the sum; unsnarv goes on with the other file.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'),
                  c.outcome == Outcome::Written ? 0 : c.outcome == Outcome::Failed ? 2 : 1)
            << said;
        if (c.outcome == Outcome::Failed) {
            EXPECT_TRUE(said.ends_with("\nunsnarv: 1 of 2 files could not be written\n")) << said;
        }
    } else {
        status = ExtractWithChange(c, scene, said);
    }
    EXPECT_EQ(status, StatusFor(c.outcome)) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    Standing inside = c.inside(scene);
    if (c.outcome == Outcome::Failed && !c.afterLoad)
        inside[scene.Rel("b.txt")] = PlainFile("new b");
    EXPECT_EQ(WhatStands(scene.out), inside);
    EXPECT_EQ(OutsideTarget(scene), c.outside(scene));
}

std::string CaseName(const testing::TestParamInfo<HostileCase>& info) { return HostileCaseName(info.param); }

INSTANTIATE_TEST_SUITE_P(Table, UnsnarvHostile, testing::ValuesIn(HostileCases()), CaseName);

} // namespace
} // namespace vantrel::test
