// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encodings/CodePage.h"

namespace vantrel {

/// The encoding in which the command line was typed: the locale's character
/// set (LC_ALL, LC_CTYPE, LANG), UTF-8 when that is UTF-8, plain ASCII (the C
/// locale, as scripts often run) or unknown.
CodePage TerminalEncoding();

} // namespace vantrel
