// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/KeyFile.h"

#include <algorithm>

namespace vantrel {

namespace {

// Reads key files into groups of raw entries, and turns raw values into strings, lists and
// booleans. Parse goes line by line and keeps the order of the file; Find and FindLocalized then
// search linearly and hand out pointers into the stored groups. Escapes stay in the stored values,
// because a list must be split at its semicolons before or while they are undone.
std::string_view Trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

/// The locale's pieces: lang, COUNTRY and MODIFIER, the encoding dropped.
struct LocaleParts {
    // A piece the locale does not have stays empty, which FindLocalized uses to leave out names.
    std::string lang, country, modifier;
};

LocaleParts SplitLocale(std::string_view locale)
{
    LocaleParts parts;
    // The modifier is cut off first, since it stands after the encoding: in "de_DE.UTF-8@euro",
    // cutting at the dot first would throw "@euro" away too. What is left gives country "DE" and
    // lang "de".
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        parts.modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const auto dot = locale.find('.'); dot != std::string_view::npos)
        locale = locale.substr(0, dot);
    if (const auto underscore = locale.find('_'); underscore != std::string_view::npos) {
        parts.country = locale.substr(underscore + 1);
        locale = locale.substr(0, underscore);
    }
    parts.lang = locale;
    return parts;
}

} // namespace

KeyFile KeyFile::Parse(std::string_view text)
{
    KeyFile file;
    Group* current = nullptr;
    bool skipping = false; // inside a group given a second time
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Trimming also takes the carriage return of files with CRLF line ends, which would
        // otherwise stay in values and after a group's closing bracket.
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Three characters are the least for a name between brackets, so "[]" is passed over.
            if (line.back() != ']' || line.size() < 3)
                continue;
            const std::string name(line.substr(1, line.size() - 2));
            // A repeated group is skipped whole, not merged: its new keys are dropped as well. The
            // flag holds until the next well-formed group line sets it anew.
            skipping = file.FindGroup(name) != nullptr;
            if (!skipping) {
                file.m_groups.push_back({name, {}});
                // Adding a group can move the others in memory, so the pointer is taken afresh
                // after each push_back.
                current = &file.m_groups.back();
            }
            continue;
        }
        // The first equals sign divides, so "Exec=env A=1 run" has the key "Exec" and the value
        // "env A=1 run".
        const auto equals = line.find('=');
        if (!current || skipping || equals == std::string_view::npos)
            continue;
        const std::string key(Trimmed(line.substr(0, equals)));
        if (key.empty())
            continue;
        const bool known = std::any_of(current->entries.begin(), current->entries.end(),
                                       [&](const Entry& entry) { return entry.key == key; });
        if (!known)
            current->entries.push_back({key, std::string(Trimmed(line.substr(equals + 1)))});
    }
    return file;
}

// The pointer leads into m_groups and holds only as long as this KeyFile lives unchanged; the same
// goes for the values from Find and FindLocalized.
const KeyFile::Group* KeyFile::FindGroup(std::string_view group) const
{
    for (const Group& candidate : m_groups)
        if (candidate.name == group)
            return &candidate;
    return nullptr;
}

const std::string* KeyFile::Find(std::string_view group, std::string_view key) const
{
    const Group* found = FindGroup(group);
    if (!found)
        return nullptr;
    for (const Entry& entry : found->entries)
        if (entry.key == key)
            return &entry.value;
    return nullptr;
}

const std::string* KeyFile::FindLocalized(std::string_view group, std::string_view key, std::string_view locale) const
{
    const LocaleParts parts = SplitLocale(locale);
    std::vector<std::string> names;
    // "C" and "POSIX" mean untranslated text, so with "C.UTF-8", whose lang is "C", the plain key
    // is the only one tried.
    if (!parts.lang.empty() && parts.lang != "C" && parts.lang != "POSIX") {
        // The order is from most to least exact, as the first match wins below: "de_DE@euro",
        // "de_DE", "de@euro", "de".
        if (!parts.country.empty() && !parts.modifier.empty())
            names.push_back(parts.lang + "_" + parts.country + "@" + parts.modifier);
        if (!parts.country.empty())
            names.push_back(parts.lang + "_" + parts.country);
        if (!parts.modifier.empty())
            names.push_back(parts.lang + "@" + parts.modifier);
        names.push_back(parts.lang);
    }
    for (const std::string& name : names)
        if (const std::string* value = Find(group, std::string(key) + "[" + name + "]"))
            return value;
    return Find(group, key);
}

std::string UnescapeString(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Both characters are consumed together, so the second backslash of a pair cannot begin
        // another escape: "\\s" gives "\s", not a backslash and a space.
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

std::vector<std::string> SplitList(std::string_view value)
{
    std::vector<std::string> items;
    std::string item;
    // Dropping empty items means the usual closing semicolon adds none, and ";;" counts as one
    // divider.
    const auto endItem = [&] {
        if (!item.empty())
            items.push_back(item);
        item.clear();
    };
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ';') {
            endItem();
        } else if (value[i] == '\\' && i + 1 < value.size()) {
            // One pass over both escapes: "\\;" is a backslash that ends its item.
            if (value[i + 1] == ';')
                item += ';';
            else
                item += UnescapeString(value.substr(i, 2));
            // Skips the escaped character, so that its semicolon does not end the item on the next
            // round.
            ++i;
        } else {
            item += value[i];
        }
    }
    // The last item needs no semicolon after it: "a;b" gives both.
    endItem();
    return items;
}

// Takes what Find returns: a missing key is false. The comparison is exact, so "True" is false as
// well.
bool IsTrue(const std::string* value)
{
    return value && (*value == "true" || *value == "1");
}

} // namespace vantrel
