// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/PathPattern.h"

#include <optional>

namespace vantrel {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

/// Two characters alike: the same bytes, or two separators.
bool SameChar(std::string_view a, std::string_view b)
{
    if (a.size() == 1 && b.size() == 1 && IsPathSeparator(a[0]) && IsPathSeparator(b[0]))
        return true;
    return a == b;
}

/// The characters of a set as `[` at `open` begins it, and whether `c` is one
/// of them; nothing when the set has no `]`, so that its `[` stands for itself.
/// `end` gets the index after the `]`.
std::optional<bool> InSet(std::string_view pattern, std::size_t open, std::string_view c, const CharCut& cut,
                          std::size_t& end)
{
    std::size_t i = open + 1;
    bool negated = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negated = true;
        ++i;
    }
    bool found = false;
    bool first = true;
    while (i < pattern.size()) {
        const std::size_t length = cut.LengthAt(pattern, i);
        const std::string_view member = pattern.substr(i, length);
        if (member == "]" && !first) {
            end = i + 1;
            return found != negated;
        }
        first = false;
        i += length;
        // A range: a '-' between two members, not before the closing ']'.
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            const std::size_t highLength = cut.LengthAt(pattern, i + 1);
            const std::string_view high = pattern.substr(i + 1, highLength);
            // Byte order is code point order in UTF-8, and lead-then-trail
            // order in the double-byte pages.
            if (member <= c && c <= high)
                found = true;
            i += 1 + highLength;
            continue;
        }
        if (SameChar(member, c))
            found = true;
    }
    return std::nullopt;
}

} // namespace

std::size_t CharCut::LengthAt(std::string_view s, std::size_t i) const
{
    if (m_codePage)
        return m_codePage->CharLengthAt(s, i);
    const std::size_t n = Utf8SequenceAt(s, i);
    return n == 0 ? 1 : n;
}

bool MatchesPathPattern(std::string_view pattern, std::string_view path, const CharCut& cut)
{
    // The classic walk with one place to go back to: the last star and where
    // in the path it began. Each star only ever moves on, so a hostile name
    // costs at most the product of the two lengths, never more.
    std::size_t p = 0;
    std::size_t s = 0;
    std::size_t starP = kNone;
    std::size_t starS = 0;
    while (s < path.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            starP = p;
            starS = s;
            continue;
        }
        const std::size_t sLength = cut.LengthAt(path, s);
        const std::string_view c = path.substr(s, sLength);
        if (p < pattern.size()) {
            const std::size_t pLength = cut.LengthAt(pattern, p);
            const std::string_view pc = pattern.substr(p, pLength);
            std::size_t next = p + pLength;
            bool matches = false;
            if (pc == "?") {
                matches = true;
            } else if (pc == "[") {
                const std::optional<bool> in = InSet(pattern, p, c, cut, next);
                matches = in ? *in : SameChar(pc, c);
                if (!in)
                    next = p + pLength;
            } else {
                matches = SameChar(pc, c);
            }
            if (matches) {
                p = next;
                s += sLength;
                continue;
            }
        }
        if (starP == kNone)
            return false;
        starS += cut.LengthAt(path, starS);
        s = starS;
        p = starP;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool HasWildcards(std::string_view pattern, const CharCut& cut)
{
    for (std::size_t i = 0; i < pattern.size(); i += cut.LengthAt(pattern, i))
        if (pattern[i] == '*' || pattern[i] == '?' || pattern[i] == '[')
            return true;
    return false;
}

bool StartsWithPath(std::string_view path, std::string_view prefix, const CharCut& cut)
{
    std::size_t i = 0;
    while (i < prefix.size()) {
        if (i >= path.size())
            return false;
        const std::size_t pLength = cut.LengthAt(prefix, i);
        const std::size_t sLength = cut.LengthAt(path, i);
        if (!SameChar(prefix.substr(i, pLength), path.substr(i, sLength)))
            return false;
        i += pLength;
    }
    return true;
}

} // namespace vantrel
