// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

/// The "Size" column's text: bytes up to 1024, then "N KB" up to 1048576, then "N.NN MB".
std::string GetSizeText(std::int32_t nSize);

/// The size of several files together, as the status bar tells it: the
/// column's text with its steps and rounding, beyond what one file can hold
/// too, and with a unit also below 1025 ("1 byte", "512 bytes").
std::string GetTotalSizeText(std::int64_t bytes);

} // namespace vantrel
