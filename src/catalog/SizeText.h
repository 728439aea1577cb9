#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

/// The "Size" column's text: bytes up to 1024, then "N KB" up to 1048576, then "N.NN MB".
std::string GetSizeText(std::int32_t nSize);

} // namespace vantrel
