// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodings/VisibleText.h"

#include <cstdint>

#include "encodings/CodePage.h"

namespace vantrel {

namespace {

/// The code point of the valid sequence of `length` bytes at `s`.
std::uint32_t CodePointOf(const char* s, std::size_t length)
{
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::uint32_t cp = length == 2 ? b0 & 0x1F : length == 3 ? b0 & 0x0F : b0 & 0x07;
    for (std::size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    return cp;
}

/// C1 controls, which terminals read as the start of escape sequences, and the
/// controls of bidirectional text, which make a name read in another order
/// than its bytes ("txt.exe" shown as "exe.txt").
bool IsHidden(std::uint32_t cp)
{
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

} // namespace

std::string VisibleText(std::string_view utf8, std::string_view notUtf8)
{
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            shown.push_back(byte < 0x20 || byte == 0x7F ? kHiddenMark : static_cast<char>(byte));
            ++i;
            continue;
        }
        // A byte that is no part of UTF-8 (a path in another encoding: 0x9B
        // alone is a C1 control to many terminals).
        const std::size_t n = Utf8SequenceAt(utf8, i);
        if (n == 0) {
            shown.append(notUtf8);
            ++i;
            continue;
        }
        if (IsHidden(CodePointOf(utf8.data() + i, n)))
            shown.push_back(kHiddenMark);
        else
            shown.append(utf8.substr(i, n));
        i += n;
    }
    return shown;
}

} // namespace vantrel
