// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <functional>
#include <string_view>

#include "cli/Console.h"

namespace vantrel {

/// The exit statuses both command-line tools share.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSkipped = 1; ///< done, but something was left out with a warning
inline constexpr int kExitError = 2;

/// The exit status of a run that a signal stopped: 128 + its number, as a shell reports it.
inline int StoppedBy(int signalNumber) { return 128 + signalNumber; }

/// A wrong command line: its message and the hint to --help; kExitError.
int RefuseUsage(Console& console, std::string_view program, const std::exception& error);

/// Prints `text` (--help) on standard output; kExitOk.
int PutHelp(Console& console, std::string_view text);

/// Prints "PROGRAM (VantrelExplorer) VERSION" (--version); kExitOk.
int PutVersion(Console& console, std::string_view program);

/// Runs `work` and turns what the core throws (a damaged archive, a file that
/// fails, memory running out) into its message on standard error and
/// kExitError; what `work` returns is the exit status otherwise.
int ReportingErrors(Console& console, const std::function<int()>& work);

} // namespace vantrel
