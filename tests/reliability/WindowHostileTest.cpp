// SPDX-License-Identifier: GPL-3.0-or-later
// The table of hostile situations (HostileTargets.h) through the window's two
// commands, "Unsnarv folder to..." on d\ and "Unsnarv files to..." on every
// row of d\, driven through the real menus.
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "FifoHangGuard.h"
#include "HostileTargets.h"
#include "QtPrinters.h"
#include "UnpackWindowTest.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::HostileCase;
using test::Outcome;
using test::Scene;
using test::Standing;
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
        // The window asks before it replaces what stands at a.txt's name
        // (answered Replace), and after a file that cannot be written there
        // (answered Skip); it asks about neither the archive itself at the
        // name nor anything before the archive has been found unchanged.
        struct stat standing {};
        struct stat archive {};
        const bool stands = ::lstat(scene.At("a.txt").c_str(), &standing) == 0;
        const bool isArchive = stands && ::stat(scene.archive.c_str(), &archive) == 0 &&
                               archive.st_dev == standing.st_dev && archive.st_ino == standing.st_ino;
        QString question;
        Answer({});
        if (stands && !c.afterLoad && !isArchive) {
            if (S_ISDIR(standing.st_mode)) {
                question = folderCommand ? "\"d\\a.txt\" could not be written." : "\"a.txt\" could not be written.";
                m_answers = {"skipButton"};
            } else {
                question = "Replace \"a.txt\"?";
                m_answers = {"replaceButton"};
            }
        }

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
        if (question.isEmpty()) {
            EXPECT_TRUE(m_asked.empty());
        } else {
            ASSERT_EQ(m_asked.size(), 1u);
            EXPECT_EQ(m_asked[0].text, question);
        }
        // A file that cannot be written, skipped, is told in the box at the
        // end, and the other file is written, as unsnarv does.
        const bool skippedFailure = c.outcome == Outcome::Failed && !c.afterLoad;
        if (c.outcome == Outcome::Written) {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, "VantrelExplorer");
            EXPECT_EQ(boxes[0].icon, c.outcome == Outcome::Failed && !skippedFailure ? QMessageBox::Critical
                                                                                     : QMessageBox::Warning);
            EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(c.says))) << boxes[0].text.toStdString();
            if (c.outcome != Outcome::Failed || skippedFailure) {
                EXPECT_TRUE(boxes[0].text.startsWith("1 file was not unsnarved:\n")) << boxes[0].text.toStdString();
            }
        }
        Standing inside = c.inside(scene);
        if (skippedFailure)
            inside[scene.Rel("b.txt")] = test::PlainFile("new b");
        EXPECT_EQ(test::WhatStands(scene.out), inside);
        EXPECT_EQ(test::OutsideTarget(scene), c.outside(scene));
    }
}

std::string CaseName(const testing::TestParamInfo<HostileCase>& info) { return test::HostileCaseName(info.param); }

INSTANTIATE_TEST_SUITE_P(Table, WindowHostile, testing::ValuesIn(test::HostileCases()), CaseName);

} // namespace
} // namespace vantrel
