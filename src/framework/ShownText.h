// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include <QString>

namespace vantrel {

/// A name or a path (UTF-8, with any bytes that are none) as the window shows
/// it: by VisibleText, the rule unsnarv prints by, so that controls and the
/// marks of bidirectional text show as '?' instead of hiding or reordering what
/// the name says; bytes that are no UTF-8 show as replacement characters.
/// Only what is shown goes through here: sorting, finding and opening keep
/// the real name.
QString ShownText(std::string_view utf8);

/// `text` shown by the same rule.
QString ShownText(const QString& text);

/// A message of several lines, each shown by the rule; the breaks between
/// them stay, which is all the rule would take from them.
QString ShownMessage(const QString& text);

} // namespace vantrel
