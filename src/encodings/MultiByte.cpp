// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodings/MultiByte.h"

#include <cstring>

namespace vantrel {

namespace {

/// Calls `visit(index, length)` for every character of `s`, in order.
template <typename Visit>
void ForEachChar(std::string_view s, const CodePage& codePage, Visit visit)
{
    if (!codePage.IsDoubleByte()) {
        for (std::size_t i = 0; i < s.size(); ++i)
            visit(i, std::size_t{1});
        return;
    }
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = codePage.CharLengthAt(s, i);
        visit(i, n);
        i += n;
    }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

std::optional<std::size_t> FindLastChar(std::string_view s, char c, const CodePage& codePage)
{
    if (!codePage.IsDoubleByte()) {
        // The loader splits a million names with this: the C library's search, not a loop.
        const void* at = s.empty() ? nullptr : ::memrchr(s.data(), c, s.size());
        return at ? std::optional<std::size_t>(static_cast<std::size_t>(static_cast<const char*>(at) - s.data()))
                  : std::nullopt;
    }
    std::optional<std::size_t> last;
    ForEachChar(s, codePage, [&](std::size_t i, std::size_t n) {
        if (n == 1 && s[i] == c)
            last = i;
    });
    return last;
}

bool EndsWithChar(std::string_view s, char c, const CodePage& codePage)
{
    if (s.empty() || s.back() != c)
        return false;
    if (!codePage.IsDoubleByte())
        return true;
    bool endsWith = false;
    ForEachChar(s, codePage, [&](std::size_t i, std::size_t n) {
        endsWith = (i + n == s.size()) && n == 1;
    });
    return endsWith;
}

std::vector<std::string_view> SplitPathPieces(std::string_view s, const CodePage& codePage)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    ForEachChar(s, codePage, [&](std::size_t i, std::size_t n) {
        if (n == 1 && IsSeparator(s[i])) {
            pieces.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    });
    pieces.push_back(s.substr(start));
    return pieces;
}

bool HasParentPiece(std::string_view s, const CodePage& codePage)
{
    // A ".." piece needs two dots with a separator or an end on either side;
    // most names have no ".." at all, so look for that first.
    if (s.find("..") == std::string_view::npos)
        return false;
    for (std::string_view piece : SplitPathPieces(s, codePage))
        if (piece == "..")
            return true;
    return false;
}

std::string BackslashesToSlashes(std::string_view s, const CodePage& codePage)
{
    std::string out(s);
    ForEachChar(s, codePage, [&](std::size_t i, std::size_t n) {
        if (n == 1 && s[i] == '\\')
            out[i] = '/';
    });
    return out;
}

std::string ToUpper(std::string_view s, const CodePage& codePage)
{
    std::string out(s);
    ForEachChar(s, codePage, [&](std::size_t i, std::size_t n) {
        if (n == 1 && s[i] >= 'a' && s[i] <= 'z')
            out[i] = static_cast<char>(s[i] - 'a' + 'A');
    });
    return out;
}

std::string_view TrimTrailingSpace(std::string_view s, const CodePage& codePage)
{
    // The end of the last character that is not white space; a trail byte
    // that happens to equal a blank is part of its character, not a blank.
    std::size_t end = 0;
    ForEachChar(s, codePage, [&](std::size_t i, std::size_t n) {
        const char c = s[i];
        if (n != 1 || !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'))
            end = i + n;
    });
    return s.substr(0, end);
}

} // namespace vantrel
