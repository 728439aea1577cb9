// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

#include "encodings/VisibleText.h"

namespace vantrel {
namespace {

// Runs VisibleText over a table of strings and compares whole results, so text that must pass
// through unchanged is checked as well as text that is replaced. A control or bidi character
// becomes one question mark however many bytes encode it, while invalid UTF-8 becomes the caller's
// mark once per byte.
TEST(VisibleTextTest, ControlsAndBidiMarksBecomeMarksAndEverythingElseStays)
{
    struct Case {
        const char* what;
        // A std::string, since the C0 case holds a NUL that would end a plain C string before its
        // last letter.
        std::string text;
        std::string shown;
    };
    // Literals are split where a hex digit follows an escape: "\xAAa" would read as one overlong
    // escape.
    const Case cases[] = {
        {"plain", "report.txt", "report.txt"},
        {"letters beyond ASCII", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x99\x82", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x99\x82"},
        {"right-to-left override", "holiday\xE2\x80\xAEgnp.sh", "holiday?gnp.sh"},
        {"embeddings and overrides", "\xE2\x80\xAA" "a\xE2\x80\xAB" "b\xE2\x80\xAC" "c\xE2\x80\xAD", "?a?b?c?"},
        {"isolates", "\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9", "?a?b?c?"},
        {"marks", "\xE2\x80\x8E" "a\xE2\x80\x8F" "b\xD8\x9C" "c", "?a?b?c"},
        {"neighbours of the bidi controls stay", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xD8\x9B",
         "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xD8\x9B"},
        {"C0 controls and DEL", "a\x1b[31mb\tc\nd\re\x7f\0f"s,
         "a?[31mb?c?d?e??f"},
        {"C1 controls", "a\xC2\x9B" "31mb\xC2\x85" "c\xC2\x80\xC2\x9F", "a?31mb?c??"},
        {"the first letters after C1 stay", "\xC2\xA0\xC2\xA9", "\xC2\xA0\xC2\xA9"},
        {"a byte of another encoding", "caf\xE9", "caf#"},
        {"a lone C1 byte", "a\x9B" "31m", "a#31m"},
        {"a cut sequence", "x\xE2\x80", "x##"},
        {"an overlong slash", "\xC0\xAF", "##"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cut sequence E2 80 gives "##", two marks for two bytes, but the complete C2 9B gives
        // a single "?".
        EXPECT_EQ(VisibleText(c.text, "#"), c.shown);
    }
}

} // namespace
} // namespace vantrel
