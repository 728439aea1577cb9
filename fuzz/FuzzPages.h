// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "encodings/CodePage.h"

namespace vantrel::fuzz {

/// The code pages the fuzzers read names in: every page the window's menu
/// offers, and the single-byte pages of Windows and ISO that -O offers. The
/// input picks one by index, so the seeds (MakeSeeds.cpp) can name theirs.
inline constexpr std::string_view kPageNames[] = {
    "auto",        "UTF-8",       "CP932",       "CP936",       "CP949",       "CP950",       "CP1250",
    "CP1251",      "CP1252",      "CP1253",      "CP1254",      "CP1255",      "CP1256",      "CP1257",
    "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",
    "ISO-8859-8",  "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",
    "ISO-8859-16", "KOI8-R",      "KOI8-U",      "CP437",       "CP850",       "CP866",       "CP874",
    "MACINTOSH",
};
inline constexpr std::size_t kPageCount = sizeof kPageNames / sizeof kPageNames[0];

/// The index of `name` in kPageNames, for the seeds.
constexpr std::uint8_t PageIndex(std::string_view name)
{
    for (std::size_t i = 0; i < kPageCount; ++i)
        if (kPageNames[i] == name)
            return static_cast<std::uint8_t>(i);
    return 0;
}

/// The page that `selector` picks. Every one of them must be there and be
/// offered: a page that stops being offered is a change the fuzzers must not
/// pass over quietly.
inline const CodePage& PickPage(std::uint8_t selector)
{
    static const std::vector<CodePage> pages = [] {
        std::vector<CodePage> all;
        for (std::string_view name : kPageNames) {
            all.push_back(CodePage::FromName(name));
            if (!all.back().IsOffered())
                std::abort();
        }
        return all;
    }();
    return pages[selector % kPageCount];
}

} // namespace vantrel::fuzz
