// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"

namespace vantrel {

/// What `snarv` was asked to do.
struct PackCommandLine {
    enum class Action { Pack, Help, Version };

    Action action = Action::Pack;
    bool quiet = false;
    std::optional<std::string> codePage;  ///< -O
    std::optional<std::string> like;      ///< --like OLD
    std::optional<std::string> directory; ///< -C: the folder the PATHs and the stored names are taken from
    std::string archive;                  ///< "-" for standard output
    std::vector<std::string> paths;
};

/// Options may stand before or after the operands, as unsnarv takes them:
/// short flags bundle (-qC DIR), values attached or as the next argument,
/// long options' after '=' or as the next argument, "--" ends the options.
/// Throws UsageError.
PackCommandLine ParsePackCommandLine(const std::vector<std::string_view>& args);

/// The text of snarv --help.
std::string PackUsageText();

} // namespace vantrel
