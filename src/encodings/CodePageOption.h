// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace vantrel {

/// The code-page option as both programs' --help describe it, in the same
/// words: "  -O, --codepage CODEPAGE" on a line of its own, then the
/// description indented to the column at which both helps describe their
/// options (25). Every line ends with '\n'. Both programs take the option as
/// -O CODEPAGE, -OCODEPAGE, --codepage CODEPAGE and --codepage=CODEPAGE.
std::string_view CodePageOptionHelp();

} // namespace vantrel
