// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <QString>

namespace vantrel {

class FrameWindow;

/// How long the status bar says what an unpack wrote before "Ready" comes back.
inline constexpr int kUnpackSummaryMilliseconds = 6000;

/// How an unpack that no error ended came to its end, and what it did.
struct UnpackEnd {
    enum class How {
        Done,      ///< it ran to its last entry
        Cancelled, ///< Cancel in the progress window or in the replace question
        Stopped,   ///< Stop after a file that could not be written
    };
    How how = How::Done;
    int written = 0; ///< files written
    int total = 0;   ///< the entries it took
    int failed = 0;  ///< files that could not be written, skipped after the question
    int kept = 0;    ///< files that stood at their names and were kept (Skip)
};

/// What an unpack that has ended wrote, for the status bar: "12 files
/// unsnarved to ~/maps", "Cancelled: 3 of 12 files unsnarved to ~/maps" or
/// "Stopped: ...", followed by "; 2 could not be written" and "; 1 kept as it
/// was" where there are such files. `target` is the target folder's bytes;
/// the home folder shows as "~".
QString UnpackSummaryText(const UnpackEnd& end, const std::string& target);

/// Shows UnpackSummaryText in the status bar of `frame` (may be null) for a few seconds.
void ShowUnpackSummary(FrameWindow* frame, const UnpackEnd& end, const std::string& target);

} // namespace vantrel
