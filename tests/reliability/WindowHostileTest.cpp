// The table of hostile situations (HostileTargets.h) through the window's two
// commands, "Unsnarv folder to..." on d\ and "Unsnarv files to..." on every
// row of d\, driven through the real menus.
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "FifoHangGuard.h"
#include "HostileTargets.h"
#include "UnpackWindowTest.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::HostileCase;
using test::Outcome;
using test::Scene;
using test::SeenBox;

class WindowHostile : public test::UnpackWindowTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(WindowHostile, WritesOnlyWhatItWasAskedToAndNothingThroughWhatStandsThere)
{
    const HostileCase& c = GetParam();
    SCOPED_TRACE(c.label);
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only root can plant " << c.label;
    for (const bool folderCommand : {true, false}) {
        if (!folderCommand && c.needsFolder)
            continue;
        SCOPED_TRACE(folderCommand ? "folder command" : "file command");
        const fs::path dir = m_dir.Path() / (folderCommand ? "folder" : "files");
        Scene scene;
        try {
            scene = test::MakeScene(c, dir, folderCommand ? "d/" : "");
        } catch (const std::system_error& e) {
            if (c.needsRoot)
                GTEST_SKIP() << "this machine refuses: " << e.what();
            throw;
        }
        OpenPath(scene.archive.string());
        if (c.afterLoad)
            c.afterLoad(scene);

        std::vector<SeenBox> boxes;
        {
            // Minutes, not seconds, so that only a hang on the FIFO ever reaches it.
            const test::FifoHangGuard guard(scene.At("a.txt"), std::chrono::seconds(120));
            if (folderCommand) {
                boxes = UnsnarvFolder("d\\", scene.out.string());
            } else {
                Select("d\\");
                std::vector<int> rows(static_cast<std::size_t>(List()->model()->rowCount()));
                for (std::size_t row = 0; row < rows.size(); ++row)
                    rows[row] = static_cast<int>(row);
                boxes = UnsnarvFiles(rows, scene.out.string());
            }
            EXPECT_FALSE(guard.Fired()) << "the unpack hung on the FIFO";
        }
        if (c.outcome == Outcome::Written) {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, "VantrelExplorer");
            EXPECT_EQ(boxes[0].icon, c.outcome == Outcome::Skipped ? QMessageBox::Warning : QMessageBox::Critical);
            EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(c.says))) << boxes[0].text.toStdString();
            if (c.outcome == Outcome::Skipped) {
                EXPECT_TRUE(boxes[0].text.startsWith("1 file was not unsnarved:\n")) << boxes[0].text.toStdString();
            }
        }
        EXPECT_EQ(test::WhatStands(scene.out), c.inside(scene));
        EXPECT_EQ(test::OutsideTarget(scene), c.outside(scene));
    }
}

std::string CaseName(const testing::TestParamInfo<HostileCase>& info) { return test::HostileCaseName(info.param); }

INSTANTIATE_TEST_SUITE_P(Table, WindowHostile, testing::ValuesIn(test::HostileCases()), CaseName);

} // namespace
} // namespace vantrel
