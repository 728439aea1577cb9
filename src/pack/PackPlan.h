// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encodings/CodePage.h"
#include "pack/LikeArchive.h"
#include "pack/PackTree.h"

namespace vantrel {

/// One entry of the archive to be written.
struct PlannedEntry {
    std::string nameField;            ///< as it will stand: the stored name and its NUL, or an old archive's field
    std::int64_t size = 0;
    std::optional<std::size_t> item;  ///< the file in PackTree::items whose bytes it holds; none for a folder entry
};

/// What the archive will hold, in its order, or why it cannot be written.
struct PackPlan {
    std::vector<PlannedEntry> entries;
    /// One message for each file that cannot be stored, naming it: a name the
    /// page cannot hold or that holds a backslash, two files for one stored
    /// name, a file larger than a stored file can be, data that would end past
    /// the last position. Nothing is written while there is one.
    std::vector<std::string> refusals;
    /// A name beyond ASCII is written in UTF-8 because no page was asked for.
    bool wroteBeyondAsciiByDefault = false;
};

/// The entries of the pack of `tree`, names in `codePage`: each file's or
/// empty folder's path read back piece by piece by CodePage::PieceFromFileName,
/// with backslashes between the pieces (and after an empty folder's). Without `like`, in
/// the tree's order. With it, every file that lands where one of its entries
/// would land when it is unpacked takes that entry's name field and place,
/// and each of its folder entries whose folder stands on disk stays at its
/// place; the rest of the tree follows in the tree's order. `pageChosen` says
/// that the page was asked for (-O or `like`).
PackPlan PlanPack(const PackTree& tree, const CodePage& codePage, const LikeArchive* like, bool pageChosen);

} // namespace vantrel
