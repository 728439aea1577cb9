#pragma once

#include <string>
#include <string_view>

namespace vantrel {

class OutputBuffer;

/// `utf8` made safe to print on a terminal: control characters (C0, DEL and the
/// C1 range, which terminals read as escape sequences) become '?'. Stored names
/// come from untrusted archives and must not be able to drive the terminal.
std::string ForTerminal(std::string_view utf8);

/// Writes `utf8` as a JSON string literal, quotes included: '"' and '\' escaped,
/// control characters below 0x20 as \u00XX.
void PutJsonString(OutputBuffer& out, std::string_view utf8);

} // namespace vantrel
