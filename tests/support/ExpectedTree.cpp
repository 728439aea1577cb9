// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExpectedTree.h"

#include "TestFiles.h"

namespace vantrel::test {

// Turns a directory on disk, or files added one by one, into a map from path to bytes, with files
// and directories spelt alike in both, so that a test can compare an expected tree with a real one
// as a whole.
Tree ReadTree(const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    Tree tree;
    if (!fs::exists(fs::symlink_status(dir)))
        return tree;
    // Links are shown, never followed: a test must see one that was planted.
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), dir).string();
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status))
            tree[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status))
            tree[relative + "/"] = "";
        else
            tree[relative] = ReadBytes(it->path());
    }
    return tree;
}

void AddFile(Tree& tree, const std::string& path, const std::string& bytes)
{
    // For "a/b/c.txt" this adds "a/" and then "a/b/": the slash stays in the key, as ReadTree
    // writes directories.
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        tree[path.substr(0, slash + 1)] = "";
    tree[path] = bytes;
}

} // namespace vantrel::test
