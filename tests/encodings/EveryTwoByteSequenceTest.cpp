// SPDX-License-Identifier: GPL-3.0-or-later
// Every sequence of two bytes through each offered multibyte page: decoded for
// display and written as a file name, with glibc's decoders behind them.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include <iconv.h>

#include "encodings/CodePage.h"

namespace vantrel {
namespace {

/// UTF-8 checked by glibc's own decoder, which refuses overlong forms,
/// surrogates and anything above U+10FFFF.
class Utf8Check {
public:
    Utf8Check() : m_handle(iconv_open("UTF-32LE", "UTF-8")) {}
    ~Utf8Check() { iconv_close(m_handle); }
    Utf8Check(const Utf8Check&) = delete;
    Utf8Check& operator=(const Utf8Check&) = delete;

    /// The number of code points, or -1 when `text` is not valid UTF-8.
    int CodePoints(const std::string& text)
    {
        std::vector<char> out(4 * text.size() + 4);
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        if (iconv(m_handle, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            return -1;
        return static_cast<int>((out.size() - outLeft) / 4);
    }

private:
    iconv_t m_handle;
};

bool IsAscii(unsigned b) { return b < 0x80; }
bool IsSeparator(unsigned b) { return b == '\\' || b == '/'; }

class EveryTwoByteSequence : public testing::TestWithParam<const char*> {};

TEST_P(EveryTwoByteSequence, DecodesAndBecomesAFileNameByTheLeadByteRule)
{
    const CodePage page = CodePage::FromName(GetParam());
    ASSERT_TRUE(page.IsOffered());
    const bool utf8 = !page.IsDoubleByte();
    Utf8Check check;
    std::vector<std::string> faults;
    const auto fault = [&](unsigned b0, unsigned b1, const std::string& what) {
        if (faults.size() < 20) {
            char bytes[16];
            std::snprintf(bytes, sizeof bytes, "%02X %02X: ", b0, b1);
            faults.push_back(bytes + what);
        }
    };

    std::array<std::string, 256> single;
    for (unsigned b = 0; b < 256; ++b) {
        single[b] = page.ToUtf8(std::string(1, static_cast<char>(b)));
        if (b >= 0x01 && b < 0x80 && single[b] != std::string(1, static_cast<char>(b)))
            fault(b, 0, "an ASCII byte alone does not show as itself");
    }

    // File names of every piece of one and two bytes: each must be its own.
    std::set<std::string> fileNames;
    std::size_t pieces = 0;
    const auto addFileName = [&](unsigned b0, unsigned b1, const std::string& piece) {
        const std::string name = page.ToFileName(piece);
        ++pieces;
        if (!fileNames.insert(name).second)
            fault(b0, b1, "file name \"" + name + "\" given twice");
        if (check.CodePoints(name) < 1)
            fault(b0, b1, "file name not valid UTF-8 or empty");
        if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos || name == "." || name == "..")
            fault(b0, b1, "file name \"" + name + "\" is no plain name");
    };
    for (unsigned b = 1; b < 256; ++b)
        if (!IsSeparator(b))
            addFileName(b, 0, std::string(1, static_cast<char>(b)));

    for (unsigned b0 = 0; b0 < 256; ++b0) {
        for (unsigned b1 = 0; b1 < 256; ++b1) {
            const std::string bytes{static_cast<char>(b0), static_cast<char>(b1)};
            const std::string shown = page.ToUtf8(bytes);
            const int codePoints = check.CodePoints(shown);
            if (codePoints < 0) {
                fault(b0, b1, "shown as invalid UTF-8");
                continue;
            }
            const bool lead = page.IsLeadByte(static_cast<unsigned char>(b0));
            if (lead) {
                // One character: decoded, or one replacement; never ASCII.
                if (codePoints != 1 || IsAscii(static_cast<unsigned char>(shown[0])))
                    fault(b0, b1, "a lead byte with its trail byte is not one non-ASCII character: " + shown);
            } else if (!utf8 || IsAscii(static_cast<unsigned char>(b0)) || IsAscii(static_cast<unsigned char>(b1))) {
                if (shown != single[b0] + single[b1])
                    fault(b0, b1, "two characters not shown as each alone: " + shown);
            } else if (codePoints > 2 || IsAscii(static_cast<unsigned char>(shown[0])) ||
                       IsAscii(static_cast<unsigned char>(shown.back()))) {
                fault(b0, b1, "two bytes of UTF-8 that show an ASCII character: " + shown);
            }

            // Stored names end at their first NUL; a separator that is a
            // character of its own cuts the name into two pieces.
            if (b0 == 0 || b1 == 0 || (!lead && (IsSeparator(b0) || IsSeparator(b1))))
                continue;
            const std::size_t before = faults.size();
            addFileName(b0, b1, bytes);
            if (faults.size() == before && lead) {
                // Written as its one character, or as the hex of both bytes.
                const std::string name = page.ToFileName(bytes);
                char hex[8];
                std::snprintf(hex, sizeof hex, "%%%02X%%%02X", b0, b1);
                if (name != hex && (check.CodePoints(name) != 1 || IsAscii(static_cast<unsigned char>(name[0]))))
                    fault(b0, b1, "a lead byte with its trail byte written as \"" + name + "\"");
            }
        }
    }
    EXPECT_EQ(fileNames.size(), pieces);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
}

INSTANTIATE_TEST_SUITE_P(OfferedMultibytePages, EveryTwoByteSequence,
                         testing::Values("CP932", "CP936", "CP949", "CP950", "UTF-8"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
} // namespace vantrel
