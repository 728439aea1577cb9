// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>

#include "catalog/SizeText.h"

namespace vantrel {
namespace {

// Checks the texts for one file's size and for a total. A unit is left only when its limit is
// exceeded, so 1024 stays in bytes and 1048576 is still "1024 KB".
TEST(SizeTextTest, RoundsHalvesUpAtStrictThresholds)
{
    struct Case {
        std::int32_t size;
        const char* text;
    };
    // Halves go up, not to even: 1536 is 1.5 KB and gives 2, 2560 is 2.5 KB and gives 3, and
    // 1179648 is 1.125 MB and gives 1.13.
    const Case cases[] = {
        {0, "0"}, {1024, "1024"}, {1025, "1 KB"}, {1535, "1 KB"}, {1536, "2 KB"}, {2560, "3 KB"},
        {1048064, "1024 KB"}, {1048576, "1024 KB"}, {1048577, "1.00 MB"}, {1179648, "1.13 MB"},
        {1572864, "1.50 MB"}, {2147483647, "2048.00 MB"}, {-5, "-5"},
        {INT32_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(GetSizeText(c.size), c.text);
    }
}

TEST(SizeTextTest, TotalsNameTheirUnitAndGoBeyondOneFile)
{
    struct Case {
        // Totals need 64 bits: the last two rows exceed the 32-bit range.
        std::int64_t size;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 bytes"},           {1, "1 byte"},         {1024, "1024 bytes"},
        {1025, "1 KB"},           {1179648, "1.13 MB"},  {2147483647, "2048.00 MB"},
        {2147483648, "2048.00 MB"}, {10737418240, "10240.00 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(GetTotalSizeText(c.size), c.text);
    }
}

} // namespace
} // namespace vantrel
