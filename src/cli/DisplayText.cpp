// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DisplayText.h"

#include "cli/OutputBuffer.h"
#include "encodings/VisibleText.h"

namespace vantrel {

std::string ForTerminal(std::string_view utf8)
{
    // What a window shows in place of a byte that is no UTF-8 may not exist in
    // the terminal's encoding; '?' exists in all of them.
    return VisibleText(utf8, "?");
}

void PutJsonString(OutputBuffer& out, std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.Put('"');
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.Put(utf8.substr(plainFrom, i - plainFrom));
        plainFrom = i + 1;
        if (byte == '"' || byte == '\\') {
            out.Put('\\');
            out.Put(static_cast<char>(byte));
        } else {
            const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
            out.Put(std::string_view(escape, sizeof escape));
        }
    }
    out.Put(utf8.substr(plainFrom));
    out.Put('"');
}

} // namespace vantrel
