// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names that hold controls or the marks of bidirectional text, as archives,
// file systems and other users may give them, with what the window shows of
// each: every such character as '?', so that "holiday<U+202E>gnp.sh" cannot
// pass for "holidayhs.png". One table for every window test that shows a name.
#include <string>
#include <vector>

#include <QString>

namespace vantrel::test {

struct NameWithControls {
    const char* what;
    std::string raw; ///< UTF-8, as stored or as on disk
    QString shown;   ///< what the window shows of it
};

inline const std::vector<NameWithControls>& NamesWithControls()
{
    static const std::vector<NameWithControls> names = {
        {"right-to-left override", "holiday\xE2\x80\xAEgnp.sh", "holiday?gnp.sh"},
        {"escape (C0)", "red\x1b[31mtext", "red?[31mtext"},
        {"control sequence introducer (C1)", "csi\xC2\x9B" "2J", "csi?2J"},
        {"left-to-right embedding", "lre\xE2\x80\xAAx", "lre?x"},
        {"pop directional formatting", "pdf\xE2\x80\xACx", "pdf?x"},
        {"isolates", "iso\xE2\x81\xA6x\xE2\x81\xA9", "iso?x?"},
        {"right-to-left isolate and left-to-right mark", "rli\xE2\x81\xA7\xE2\x80\x8Ex", "rli??x"},
        {"right-to-left mark", "rlm\xE2\x80\x8Fx", "rlm?x"},
        {"Arabic letter mark", "alm\xD8\x9Cx", "alm?x"},
        {"a tab", "tab\tx", "tab?x"},
    };
    return names;
}

} // namespace vantrel::test
