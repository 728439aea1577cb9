// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

#include "encodings/CodePage.h"

namespace vantrel {

/// How a string is cut into characters for matching: by a code page's lead
/// bytes for stored bytes (a double-byte character is one, its trail byte never
/// a separator or a wildcard of its own), or as UTF-8 for names decoded and
/// patterns typed in the terminal's encoding.
class CharCut {
public:
    /// The cut keeps `codePage` by reference: it must outlive the cut.
    static CharCut ByCodePage(const CodePage& codePage) { return CharCut(&codePage); }
    static CharCut ByCodePage(CodePage&&) = delete;
    static CharCut Utf8() { return CharCut(nullptr); }

    /// The length of the character at s[i] (i < s.size()): at least 1.
    std::size_t LengthAt(std::string_view s, std::size_t i) const;

private:
    explicit CharCut(const CodePage* codePage) : m_codePage(codePage) {}
    const CodePage* m_codePage; ///< null: UTF-8 (a byte that starts no sequence counts alone)
};

/// True when `path`, a stored path as unsnarv lists it, matches `pattern`, a
/// shell-style wildcard pattern, both cut into characters by `cut`:
/// - `*` matches any run of characters, separators included (as in unzip, so
///   *.png matches art\maps\town.png);
/// - `?` matches any one character;
/// - `[...]` matches one character of a set: characters and ranges ([a-z0-9]),
///   every other one with `!` or `^` first ([!.]); a `]` right after the `[`
///   (or after its `!`) stands for itself, and a `[` without its `]` does too;
/// - every other character stands for itself, letter case included, except
///   that `\` and `/` each stand for either: a pattern can be typed with the
///   separators the shell does not take.
/// There is no escape character, since `\` separates: [*] and [?] match a star
/// and a question mark.
bool MatchesPathPattern(std::string_view pattern, std::string_view path, const CharCut& cut);

/// True when `pattern` holds a wildcard (`*`, `?` or `[`) as a character of its own.
bool HasWildcards(std::string_view pattern, const CharCut& cut);

/// True when a character is a separator: `\` or `/`.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

/// True when `path` begins with `prefix`, character by character as
/// MatchesPathPattern compares characters without wildcards (`\` and `/` alike).
bool StartsWithPath(std::string_view path, std::string_view prefix, const CharCut& cut);

} // namespace vantrel
