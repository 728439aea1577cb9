// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace vantrel::test {

/// The options that `text` names: every word that begins with '-' or "--" and
/// a letter or digit, up to a '=' ("--codepage=CODEPAGE" names "--codepage").
std::set<std::string> OptionsIn(std::string_view text);

/// The options that the tags of the tagged paragraphs (.TP, .TQ) of a manual
/// page's section OPTIONS name, the page written with the man macros.
std::set<std::string> TaggedOptions(std::string_view page);

/// The code pages that `text` names: "auto", "UTF-8" and the words CP<digits>.
std::set<std::string> CodePagesIn(std::string_view text);

} // namespace vantrel::test
