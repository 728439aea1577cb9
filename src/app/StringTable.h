// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vantrel {

/// The string table: the text of string `id`, empty when there is none. A
/// command's prompt is the string of the same number; its first line is what
/// the status bar shows.
QString LoadResourceString(int id);

/// The first line of string `id`.
QString ResourcePrompt(int id);

} // namespace vantrel
