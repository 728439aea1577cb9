#pragma once

#include <string>

#include <QString>

namespace vantrel {

class FrameWindow;

/// How long the status bar says what an unpack wrote before "Ready" comes back.
inline constexpr int kUnpackSummaryMilliseconds = 6000;

/// What an unpack that has ended wrote, for the status bar: "12 files
/// unsnarved to ~/maps", or "Cancelled: 3 of 12 files unsnarved to ~/maps".
/// `target` is the target folder's bytes; the home folder shows as "~".
QString UnpackSummaryText(int written, int total, bool cancelled, const std::string& target);

/// Shows UnpackSummaryText in the status bar of `frame` (may be null) for a few seconds.
void ShowUnpackSummary(FrameWindow* frame, int written, int total, bool cancelled, const std::string& target);

} // namespace vantrel
