// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// A command line that the packer refuses before it reads anything; the
/// message says why.
class PackUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The pieces of a PATH operand, relative to the folder the names are taken
/// from: "./a//b/" gives a, b; "." gives none (that folder itself). Throws
/// PackUsageError for an empty, absolute PATH or one with a ".." piece, whose
/// stored names would lead out of the folder they unpack into.
std::vector<std::string> OperandPieces(std::string_view operand);

/// The pieces joined by '/': "" for none.
std::string JoinPieces(const std::vector<std::string>& pieces);

} // namespace vantrel
