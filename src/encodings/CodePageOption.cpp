// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodings/CodePageOption.h"

namespace vantrel {

// The view points into a string literal, which lasts as long as the program, so callers may keep
// it without copying.
std::string_view CodePageOptionHelp()
{
    // Adjacent literals join with nothing between them, so each needs its own line end. The option
    // itself fills 25 characters, which leaves no gap before the description column, so the text
    // starts on the next line.
    return "  -O, --codepage CODEPAGE\n"
           "                         the code page of the stored names: auto (the default:\n"
           "                         UTF-8 when every name is valid UTF-8, else the one of\n"
           "                         CP1252, CP932, CP936, CP949 and CP950 in which all the\n"
           "                         names read best), UTF-8, CP932, CP936, CP949, CP950,\n"
           "                         or a single-byte page in which the bytes\n"
           "                         0x01..0x7F are themselves (CP1252, ISO-8859-15,\n"
           "                         KOI8-R, ...); UTF-7, GB18030, EUC-JP and the like are\n"
           "                         refused\n";
}

} // namespace vantrel
