// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/DigitGroups.h"

namespace vantrel {

std::string WithDigitGroups(std::int64_t value)
{
    // The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
    std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string reversed;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            reversed.push_back(',');
        reversed.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    } while (magnitude > 0);
    if (value < 0)
        reversed.push_back('-');
    return {reversed.rbegin(), reversed.rend()};
}

} // namespace vantrel
