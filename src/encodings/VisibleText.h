// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

/// The mark that stands for every character VisibleText will not show.
inline constexpr char kHiddenMark = '?';

/// `utf8` as a person may safely read it, on a terminal or in a window: control
/// characters (C0, DEL and the C1 range, which terminals read as escape
/// sequences) and the controls of bidirectional text (U+061C, U+200E, U+200F,
/// U+202A..U+202E, U+2066..U+2069, which make "holiday\u202Egnp.sh" read as
/// "holidayhs.png") each become kHiddenMark; every byte that is no part of valid
/// UTF-8 becomes `notUtf8`. Stored names and paths come from untrusted archives,
/// file systems and command lines, and must neither drive a terminal nor show
/// a name other than the one they hold.
std::string VisibleText(std::string_view utf8, std::string_view notUtf8);

} // namespace vantrel
