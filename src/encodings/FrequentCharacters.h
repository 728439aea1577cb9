// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace vantrel {

// The characters that text in a language uses most, as UTF-8, the most frequent
// first. The code page detector takes a name whose characters are among them
// for one written in that language.

/// About 2,000 hanzi of Simplified Chinese (all in GB2312's first level).
std::string_view FrequentSimplifiedHanzi();

/// The same 2,000 in their traditional forms (all in Big5's first level).
std::string_view FrequentTraditionalHanzi();

/// About 525 hangul syllables of Korean (all in KS X 1001).
std::string_view FrequentHangul();

} // namespace vantrel
