// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/FileKind.h"

#include <array>
#include <string_view>

#include "encodings/MultiByte.h"

namespace vantrel {

namespace {

// Extensions are entered in upper case with their leading dot, because GetFileKind compares them
// whole with the end of an upper-cased name.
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
    // The dot's index was found in the name as given, so this relies on upper-casing leaving byte
    // positions unchanged. For a.tar.gz the index is 5 and the extension .GZ, which no table
    // holds.
    const std::string upper = ToUpper(name, codePage);
    const std::string_view extension = std::string_view(upper).substr(*dot);
    for (const KindTable& table : kKindTables)
        for (std::string_view candidate : table.extensions)
            if (extension == candidate)
                return table.kind;
    // A name that ends in its dot also gets here, with "." as its extension.
    return kKindPlain;
}

} // namespace vantrel
