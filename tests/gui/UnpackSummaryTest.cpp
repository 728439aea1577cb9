// SPDX-License-Identifier: GPL-3.0-or-later
// What the status bar says when an unpack has ended.
#include <string>

#include <QString>
#include <gtest/gtest.h>

#include "unpackui/UnpackSummary.h"

namespace vantrel {
namespace {

TEST(UnpackSummaryTest, SaysHowManyFilesWentWhereAndHowManyOfHowManyWhenCancelled)
{
    const std::string home = qgetenv("HOME").toStdString();
    struct Case {
        int written, total;
        bool cancelled;
        std::string target;
        const char* text;
        UnpackEnd::How how = UnpackEnd::How::Done; // Stopped where cancelled is false
        int failed = 0;
        int kept = 0;
    };
    const Case cases[] = {
        {12, 12, false, home + "/maps", "12 files unsnarved to ~/maps"},
        {1, 1, false, home + "/maps/", "1 file unsnarved to ~/maps"},
        {0, 2, false, home, "0 files unsnarved to ~"},
        {11, 12, false, "/srv/out", "11 files unsnarved to /srv/out"},
        {3, 12, true, home + "/maps", "Cancelled: 3 of 12 files unsnarved to ~/maps"},
        {0, 1, true, "/srv/out", "Cancelled: 0 of 1 file unsnarved to /srv/out"},
        // Only the home itself, not a folder that merely begins like it.
        {2, 2, false, home + "x/maps", nullptr},
        {2, 2, false, "/", "2 files unsnarved to /"},
        {2, 2, false, "/srv/caf\xE9", "2 files unsnarved to /srv/caf\xEF\xBF\xBD"},
        // A folder someone else named: no control or bidi mark acts in the status bar.
        {2, 2, false, "/srv/holiday\xE2\x80\xAEgnp", "2 files unsnarved to /srv/holiday?gnp"},
        {2, 2, false, "/srv/red\x1b[31m\xC2\x9B" "2J", "2 files unsnarved to /srv/red?[31m?2J"},
        // Files that could not be written and were skipped, files kept as they stood.
        {12, 14, false, home + "/out", "12 files unsnarved to ~/out; 2 could not be written", UnpackEnd::How::Done, 2},
        {1, 3, false, home + "/out", "1 file unsnarved to ~/out; 1 could not be written; 1 kept as it was",
         UnpackEnd::How::Done, 1, 1},
        {0, 3, false, home + "/out", "0 files unsnarved to ~/out; 3 kept as they were", UnpackEnd::How::Done, 0, 3},
        {2, 9, false, "/srv/out", "Stopped: 2 of 9 files unsnarved to /srv/out; 1 could not be written",
         UnpackEnd::How::Stopped, 1},
        {2, 9, true, "/srv/out", "Cancelled: 2 of 9 files unsnarved to /srv/out; 1 kept as it was",
         UnpackEnd::How::Done, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string expected = c.text ? c.text : "2 files unsnarved to " + c.target;
        UnpackEnd end;
        end.how = c.cancelled ? UnpackEnd::How::Cancelled : c.how;
        end.written = c.written;
        end.total = c.total;
        end.failed = c.failed;
        end.kept = c.kept;
        EXPECT_EQ(UnpackSummaryText(end, c.target).toStdString(), expected);
    }
}

} // namespace
} // namespace vantrel
