// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "unpack/DestinationFile.h"

namespace vantrel {

/// What `unsnarv` was asked to do.
struct CommandLine {
    enum class Action { Extract, List, Print, Test, Help, Version };

    Action action = Action::Extract;
    bool json = false;
    bool namesOnly = false; ///< -1
    bool nulNames = false;  ///< -0: the stored names as they are, each ended by a NUL
    bool quiet = false;
    Overwrite overwrite = Overwrite::Replace; ///< -n: Never, -k: KeepBoth
    std::string codePage = "auto";
    std::string archive;                  ///< "-" for standard input
    std::vector<std::string> members;     ///< the operands after the archive: patterns and folders
    std::vector<std::string> excludes;    ///< the patterns of -x
    std::optional<std::string> directory; ///< target of the extraction
};

/// A command line that makes no sense; the message says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Options may stand before or after the operands; short flags bundle (-lq) and
/// take their value attached or as the next argument (-OCP932, -O CP932); long
/// options take it after '=' or as the next argument; "--" ends the options.
CommandLine ParseCommandLine(const std::vector<std::string_view>& args);

/// The text of --help.
std::string UsageText();

} // namespace vantrel
