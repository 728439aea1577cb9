// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/SizeText.h"

#include <cinttypes>
#include <cstdio>

namespace vantrel {

namespace {

std::string SizeText(std::int64_t size)
{
    // Integer arithmetic, so that exact halves round up as the size column expects
    // (2560 bytes are 3 KB, 1179648 bytes 1.13 MB).
    char text[32];
    if (size > 1048576) {
        const std::int64_t hundredths = (size * 100 + 524288) / 1048576;
        std::snprintf(text, sizeof text, "%" PRId64 ".%02" PRId64 " MB", hundredths / 100, hundredths % 100);
    } else if (size > 1024) {
        std::snprintf(text, sizeof text, "%" PRId64 " KB", (size + 512) / 1024);
    } else {
        std::snprintf(text, sizeof text, "%" PRId64, size);
    }
    return text;
}

} // namespace

std::string GetSizeText(std::int32_t nSize)
{
    return SizeText(nSize);
}

std::string GetTotalSizeText(std::int64_t bytes)
{
    // A million files of 2 GB each stay far below the 64-bit limit of the sum's
    // arithmetic (bytes * 100).
    if (bytes > 1024)
        return SizeText(bytes);
    return SizeText(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace vantrel
