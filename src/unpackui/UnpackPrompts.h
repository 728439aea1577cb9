// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <QString>

#include "unpack/UnpackQuestions.h"

class QWidget;

namespace vantrel {

/// What the user answered to "Replace "page.html"?".
enum class ReplaceChoice { Replace, ReplaceAll, Skip, SkipAll, KeepBoth, Cancel };

/// Asks, in a box owned by `owner`, whether the file that stands where the
/// stored one goes is to be replaced: "Replace "page.html"?", with the folder
/// it is in and its size and date against the stored file's, and the buttons
/// Replace, Replace All, Skip, Skip All, Keep Both and Cancel (also Escape and
/// closing the box). The box is "replacePrompt", its buttons "replaceButton",
/// "replaceAllButton", "skipButton", "skipAllButton", "keepBothButton" and
/// "cancelButton".
ReplaceChoice AskReplaceFile(QWidget* owner, const ReplaceQuestion& question);

/// The lines under the replace question: where the file stands, what it is
/// (size and date) and what the stored file is.
QString ReplaceDetails(const ReplaceQuestion& question);

/// What the user answered after a file that could not be written.
enum class FailureChoice { Skip, SkipAll, Stop };

/// Tells, in a box owned by `owner`, that the stored file `entry` (as messages
/// show it) could not be written and why (`reason`, the error's message), and
/// asks whether to skip it, skip every such file from now on, or stop (also
/// Escape and closing the box). The box is "writeFailedPrompt", its buttons
/// "skipButton", "skipAllButton" and "stopButton".
FailureChoice AskAfterFailure(QWidget* owner, const std::string& entry, const std::string& reason);

} // namespace vantrel
