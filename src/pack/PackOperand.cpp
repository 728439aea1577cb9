// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/PackOperand.h"

namespace vantrel {

// Splits a PATH operand into pieces and joins pieces with '/'. The pieces returned are never
// empty, "." or "..", so joining them gives a plain relative path, and equal places spelled
// differently, such as "a//b" and "./a/b", come out the same.
std::vector<std::string> OperandPieces(std::string_view operand)
{
    const std::string quoted = "\"" + std::string(operand) + "\"";
    if (operand.empty())
        throw PackUsageError("a PATH must not be empty");
    if (operand.front() == '/')
        throw PackUsageError(quoted + " is absolute; give PATHs relative to the folder the names are taken from "
                                      "(-C DIR)");
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (from <= operand.size()) {
        // Without a further slash the piece runs to size(), and from becomes size() + 1, which
        // ends the loop.
        const std::size_t slash = std::min(operand.find('/', from), operand.size());
        const std::string_view piece = operand.substr(from, slash - from);
        if (piece == "..")
            throw PackUsageError(quoted + " holds \"..\": its stored names would lead out of the folder they "
                                          "unpack into");
        if (!piece.empty() && piece != ".")
            pieces.emplace_back(piece);
        from = slash + 1;
    }
    return pieces;
}

std::string JoinPieces(const std::vector<std::string>& pieces)
{
    std::string out;
    for (const std::string& piece : pieces) {
        if (!out.empty())
            out.push_back('/');
        out += piece;
    }
    return out;
}

} // namespace vantrel
