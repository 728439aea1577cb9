/*
 * Supplies the help text for the code page option as a view of a string literal, which lives as
 * long as the program; continuation lines are indented to keep the description in its column.
 */
#include "base/CodePageOption.h"

namespace vantrel {

std::string_view CodePageOptionHelp()
{
    return "  -O, --codepage CODEPAGE\n"
           "                         the code page of the stored names: auto (the default:\n"
           "                         UTF-8 where valid, else CP1252), UTF-8, CP932, CP936,\n"
           "                         CP949, CP950, or a single-byte page in which the bytes\n"
           "                         0x01..0x7F are themselves (CP1252, ISO-8859-15,\n"
           "                         KOI8-R, ...); UTF-7, GB18030, EUC-JP and the like are\n"
           "                         refused\n";
}

} // namespace vantrel
