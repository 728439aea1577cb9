#pragma once

#include <string>
#include <string_view>

namespace vantrel {

class OutputBuffer;

/// `utf8` made safe to print on a terminal: control characters (C0, DEL and the
/// C1 range, which terminals read as escape sequences), the controls of
/// bidirectional text (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069)
/// and every byte that is not part of valid UTF-8 become '?'. Stored names and
/// paths come from untrusted archives and command lines and must not be able to
/// drive the terminal or reorder what it shows.
std::string ForTerminal(std::string_view utf8);

/// Writes `utf8` as a JSON string literal, quotes included: '"' and '\' escaped,
/// control characters below 0x20 as \u00XX.
void PutJsonString(OutputBuffer& out, std::string_view utf8);

} // namespace vantrel
