// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace vantrel::test {

/// A directory's contents as relative path -> bytes; directories end with '/'
/// and map to "". Compared whole, it shows every file missing, extra or wrong.
using Tree = std::map<std::string, std::string>;

/// Everything below `dir`, read from disk; empty when `dir` does not exist.
Tree ReadTree(const std::filesystem::path& dir);

/// Adds a file at `path` ('/'-separated, relative) and every directory above
/// it; a file already there is replaced, as an unpack replaces it.
void AddFile(Tree& tree, const std::string& path, const std::string& bytes);

} // namespace vantrel::test
