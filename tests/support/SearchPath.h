// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace vantrel::test {

/// A program on the search path ($PATH, else /usr/bin:/bin), or nothing.
std::optional<std::string> FindProgram(const std::string& name);

} // namespace vantrel::test
