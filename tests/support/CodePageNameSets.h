// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace vantrel::test {

/// Stored names the way archives name things (a game's folders and files, an
/// office's documents), written as UTF-8 text, with the page they are stored in.
struct NameSet {
    const char* label;
    const char* page;               ///< what Automatic should choose: "CP932", ..., or "UTF-8"
    std::vector<std::string> texts; ///< the names as UTF-8, folders split by '\'

    /// The names in the set's page, turned into its bytes by glibc's iconv.
    std::vector<std::string> Encoded() const;
};

/// Japanese, Simplified and Traditional Chinese, Korean, Western with accents,
/// plain ASCII and UTF-8.
const std::vector<NameSet>& NameSets();

/// The set with this label.
const NameSet& NameSetLabelled(const char* label);

/// `utf8` in `page`, by iconv; fails the test for a character the page has not.
std::string EncodeWithIconv(const std::string& utf8, const char* page);

} // namespace vantrel::test
