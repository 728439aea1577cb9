#include "catalog/SizeText.h"

#include <cinttypes>
#include <cstdio>

namespace vantrel {

std::string GetSizeText(std::int32_t nSize)
{
    // Integer arithmetic, so that exact halves round up as the size column expects
    // (2560 bytes are 3 KB, 1179648 bytes 1.13 MB).
    char text[32];
    const std::int64_t size = nSize;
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

} // namespace vantrel
