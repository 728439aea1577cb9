// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Random tables of (stored name, bytes) for round trips, and what extracting
// them must write, derived from the rules alone (split at the last backslash,
// ".." pieces skipped, the folder part above the chosen folder cut off, the
// last of equal stored names wins, and of different stored names that land on
// one file the first is written and the later ones skipped), without calling
// the code under test.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"

namespace vantrel::test {

/// How stored bytes become names on disk: Latin-1 maps every byte 1..255 to
/// one character, so its UTF-8 form is known without a converter; in the
/// default page, names that are valid UTF-8 stay as they are. On disk, a '%'
/// before two upper-case hex digits becomes "%25" and a "." piece "%2E".
enum class Names { Latin1, Utf8 };

/// A table with empty files, deep paths, names of 255 bytes and stored names
/// far beyond, duplicate names, docs\ beside Docs\, ".." and "." pieces and
/// leading backslashes; with Names::Latin1 every byte value 1..255 appears in
/// a name. Kept free of what ends an extraction early (the fault tests cover
/// those): a file where another needs a directory, a name the file system
/// refuses, a name that is no file name of its own.
std::vector<StoredFile> MakeRandomTable(std::uint32_t seed, Names names);

/// A stored name split as the catalog splits it, for a single-byte page.
struct Split {
    std::optional<std::string> folder; ///< none: the only backslash is the first byte
    std::string name;
};
Split SplitName(const std::string& stored);

/// What an extraction must write: the tree below the target, and how many
/// records of those it considered are skipped.
struct Expected {
    Tree tree;
    std::size_t skipped = 0;
};

/// The whole archive extracted.
Expected ExpectWhole(const std::vector<StoredFile>& table, Names names);
/// The folder `context` (ending with '\') extracted with everything below it:
/// below the target from the folder itself on.
Expected ExpectFolder(const std::vector<StoredFile>& table, const std::string& context, Names names);
/// The folder `context` (ending with '\') as unsnarv's folder operand takes it:
/// every record whose folder path begins with it, '\' and '/' alike on both
/// sides, below the target from the folder itself on.
Expected ExpectFolderOperand(const std::vector<StoredFile>& table, const std::string& context, Names names);
/// `folder` typed as an operand that matches exactly it: its wildcard
/// characters each in a set of its own ("a*b\" gives "a[*]b\").
std::string AsFolderOperand(const std::string& folder);

/// The records `chosen` (indices into `table`, in the table's order) written
/// flat into the target, as "Unsnarv files to..." writes a list's rows.
Expected ExpectFlat(const std::vector<StoredFile>& table, const std::vector<std::size_t>& chosen, Names names);

/// The folder paths (each ending with '\') of the scratch directories that the
/// table's folders get, and so of the window's tree items: the folders cut at
/// '\' and '/', empty and "." pieces gone, none for a folder with a ".." piece,
/// none from a piece of over 255 bytes on.
std::set<std::string> ExpectSkeleton(const std::vector<StoredFile>& table);

/// The seed of a round-trip run: VANTREL_ROUND_TRIP_SEED when set, else random.
std::uint32_t RoundTripSeed();

} // namespace vantrel::test
