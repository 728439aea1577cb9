// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/PackOperand.h"

namespace vantrel {
namespace {

// Checks how a path operand is cut at '/' into pieces and joined again. Pieces that are empty or
// "." drop out, so "." gives no pieces at all, while names that merely contain dots stay.
TEST(PackOperandTest, APathIsCutIntoPiecesWithoutDotsAndEmptyOnes)
{
    struct Row {
        const char* path;
        std::vector<std::string> pieces;
    };
    const Row rows[] = {
        {".", {}},
        {"./", {}},
        {"a", {"a"}},
        {"a/b/", {"a", "b"}},
        {"./a//./b", {"a", "b"}},
        {"...", {"..."}},
        {"a\\b", {"a\\b"}}, // a backslash is part of a name on disk
        {"..a/b..", {"..a", "b.."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(OperandPieces(row.path), row.pieces);
    }
    EXPECT_EQ(JoinPieces({"a", "b"}), "a/b");
    EXPECT_EQ(JoinPieces({}), "");
}

// A ".." piece is refused wherever it stands, even in a/../b, which would lead back inside the
// folder.
TEST(PackOperandTest, APathThatLeavesTheFolderIsAUsageError)
{
    for (const char* path : {"", "/", "/abs", "..", "../x", "a/..", "a/../b", "./.."}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(OperandPieces(path), PackUsageError);
    }
}

} // namespace
} // namespace vantrel
