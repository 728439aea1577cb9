// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The key files the desktop keeps its applications in: desktop entries,
/// mimeapps.list and mimeinfo.cache. Groups of `Key=Value` lines; values are
/// kept as written, to be read with `UnescapeString` or `SplitList`.
class KeyFile {
public:
    struct Entry {
        std::string key; ///< with its locale, if any: "Name[de_DE]"
        std::string value;
    };
    struct Group {
        std::string name;
        std::vector<Entry> entries;
    };

    /// Reads `text`. Lines that are neither a group, an entry nor a comment are
    /// passed over, as are entries before the first group; of a key given twice
    /// in one group, and of a group given twice, the first counts.
    static KeyFile Parse(std::string_view text);

    /// The raw value of `key` in `group`, or null.
    const std::string* Find(std::string_view group, std::string_view key) const;
    /// The group, or null.
    const Group* FindGroup(std::string_view group) const;

    /// The value of a localestring key for `locale` (as in LC_MESSAGES,
    /// "de_DE.UTF-8@euro"): Key[lang_COUNTRY@MODIFIER], Key[lang_COUNTRY],
    /// Key[lang@MODIFIER], Key[lang], then Key. Null when none is there.
    const std::string* FindLocalized(std::string_view group, std::string_view key, std::string_view locale) const;

    const std::vector<Group>& Groups() const { return m_groups; }

private:
    std::vector<Group> m_groups;
};

/// A string value with its escapes undone: \s \n \t \r \\ (an unknown escape
/// keeps its backslash).
std::string UnescapeString(std::string_view value);

/// A list value ("a;b\;c;") split at its unescaped semicolons, each item
/// unescaped; empty items are dropped.
std::vector<std::string> SplitList(std::string_view value);

/// True for "true" (and the old "1"), as boolean values are written.
bool IsTrue(const std::string* value);

} // namespace vantrel
