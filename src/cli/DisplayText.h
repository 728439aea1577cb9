// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

class OutputBuffer;

/// `utf8` made safe to print on a terminal by VisibleText, the rule the window
/// shows names by, with '?' for every byte that is not part of valid UTF-8.
std::string ForTerminal(std::string_view utf8);

/// Writes `utf8` as a JSON string literal, quotes included: '"' and '\' escaped,
/// control characters below 0x20 as \u00XX.
void PutJsonString(OutputBuffer& out, std::string_view utf8);

} // namespace vantrel
