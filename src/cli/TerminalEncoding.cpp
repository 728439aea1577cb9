// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalEncoding.h"

#include <clocale>
#include <stdexcept>
#include <string>

#include <langinfo.h>

namespace vantrel {

CodePage TerminalEncoding()
{
    // Only to learn the character set: the program itself keeps the C locale,
    // so that nothing else it does depends on the environment's.
    std::string codeset;
    if (std::setlocale(LC_CTYPE, "")) {
        if (const char* name = nl_langinfo(CODESET))
            codeset = name;
    }
    std::setlocale(LC_CTYPE, "C");
    // ASCII is UTF-8's first half: under the C locale, what was typed beyond it
    // was most likely typed in UTF-8.
    if (codeset.empty() || codeset == "UTF-8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII")
        return CodePage::FromName("UTF-8");
    try {
        return CodePage::FromName(codeset);
    } catch (const std::invalid_argument&) {
        return CodePage::FromName("UTF-8");
    }
}

} // namespace vantrel
