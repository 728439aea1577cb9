// SPDX-License-Identifier: GPL-3.0-or-later
// What the unpack's progress window says: the file being written, the files
// and bytes done of all, and the time left.
#include <QLocale>
#include <QString>
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "unpackui/UnpackProgress.h"

namespace vantrel {
namespace {

// The text grows with what the window has been told: until a byte total and a file name are given,
// it counts files alone.
TEST(UnpackProgressTest, TellsTheFileTheFilesAndTheBytesDoneOfAll)
{
    UnpackProgress progress(nullptr, 3);
    EXPECT_EQ(progress.Text(), "Unsnarving files...\n0 of 3 files");
    progress.SetTotalBytes(3 * 1024 * 1024);
    // The size given here is counted only when Step() ends the file: 0 bytes now, 2.0 MB after the
    // step, then 2 + 1 = 3.0 MB after the second file.
    progress.Writing(QStringLiteral("d\\big.bin"), 2 * 1024 * 1024);
    EXPECT_EQ(progress.Text(), "Unsnarving files...\nd\\big.bin\n0 of 3 files, 0 bytes of 3.0 MB");
    progress.Step();
    EXPECT_EQ(progress.Text(), "Unsnarving files...\nd\\big.bin\n1 of 3 files, 2.0 MB of 3.0 MB");
    progress.Writing(QStringLiteral("d\\small.txt"), 1024 * 1024);
    progress.Step();
    EXPECT_EQ(progress.Text(), "Unsnarving files...\nd\\small.txt\n2 of 3 files, 3.0 MB of 3.0 MB");

    UnpackProgress one(nullptr, 1);
    EXPECT_EQ(one.Text(), "Unsnarving files...\n0 of 1 file");
}

TEST(UnpackProgressTest, TheTimeLeftIsRoundedUpToWhatAPersonReads)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Rows sit on both sides of each change of unit. Minutes are rounded up before hours are split
    // off: 3541 s is 59.02 minutes, so 60, which reads as 1 hour. A negative time gives no text.
    const Case cases[] = {
        {-1, ""},
        {0.2, "About 1 second left"},
        {1.0, "About 1 second left"},
        {1.1, "About 2 seconds left"},
        {59, "About 59 seconds left"},
        {60, "About 1 minute left"},
        {61, "About 2 minutes left"},
        {3540, "About 59 minutes left"},
        {3541, "About 1 hour left"},
        {3600, "About 1 hour left"},
        {3601, "About 1 hour 1 minute left"},
        {2 * 3600 + 5 * 60, "About 2 hours 5 minutes left"},
    };
    for (const Case& c : cases) {
        // A failed EXPECT_EQ lets the loop go on, so the trace tells which row failed.
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TimeLeftText(c.seconds), QString::fromUtf8(c.text));
    }
}

} // namespace
} // namespace vantrel
