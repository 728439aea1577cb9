#include "catalog/FileKind.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "encodings/MultiByte.h"

namespace vantrel {

namespace {

struct KindTable {
    FileKind kind;
    std::initializer_list<std::string_view> extensions;
};

// In the order of comparison; no extension occurs twice.
const std::array<KindTable, 4> kKindTables = {{
    {kKindText, {".TXT", ".LOG", ".NFO"}},
    {kKindProgram, {".EXE", ".COM", ".BAT"}},
    {kKindPicture, {".JPG", ".GIF", ".JPEG", ".AIS", ".EMF", ".IFF", ".KDC", ".PCD", ".PCX", ".PIC",
                    ".PIX", ".PNG", ".PSD", ".SGI", ".TIF", ".TIFF", ".WMF"}},
    {kKindSound, {".MP3", ".OGG", ".WAV", ".MID", ".AIF", ".AIFF", ".M3U", ".SND", ".VOC"}},
}};

} // namespace

FileKind GetFileKind(std::string name, const CodePage& codePage)
{
    const std::optional<std::size_t> dot = FindLastChar(name, '.', codePage);
    if (!dot)
        return kKindPlain;
    const std::string upper = ToUpper(name, codePage);
    const std::string_view extension = std::string_view(upper).substr(*dot);
    for (const KindTable& table : kKindTables)
        for (std::string_view candidate : table.extensions)
            if (extension == candidate)
                return table.kind;
    return kKindPlain;
}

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
