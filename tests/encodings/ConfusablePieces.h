// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::test {

/// Every string of up to `length` tokens from `alphabet`, the empty one first.
inline std::vector<std::string> Strings(const std::vector<std::string>& alphabet, std::size_t length)
{
    std::vector<std::string> all{""};
    std::vector<std::string> last{""};
    for (std::size_t n = 0; n < length; ++n) {
        std::vector<std::string> next;
        for (const std::string& prefix : last)
            for (const std::string& token : alphabet)
                next.push_back(prefix + token);
        all.insert(all.end(), next.begin(), next.end());
        last = std::move(next);
    }
    return all;
}

/// What every code page's names could take for one another ('%', hex digits,
/// a dot, bytes that do not decode in some pages, a plain letter), and then a
/// page's own `extra` tokens.
inline std::vector<std::string> WithCommonTokens(std::vector<std::string> extra)
{
    const std::vector<std::string> common = {"%", "2", "5", "8", "1", "E", ".", "\x81", "\xE9", "x"};
    extra.insert(extra.begin(), common.begin(), common.end());
    return extra;
}

} // namespace vantrel::test
