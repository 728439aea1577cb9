// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

/// A number as messages write big ones, with a comma between groups of three
/// digits: 54826 gives "54,826", -1234567 gives "-1,234,567".
std::string WithDigitGroups(std::int64_t value);

} // namespace vantrel
