/*
 * Maps relative paths to file bytes, folders ending in '/' with empty bytes; a missing directory
 * reads as an empty tree.
 */
#include "ExpectedTree.h"

#include "TestFiles.h"

namespace vantrel::test {

Tree ReadTree(const std::filesystem::path& dir)
{
    Tree tree;
    if (!std::filesystem::exists(dir))
        return tree;
    for (const std::string& entry : ListTree(dir))
        tree[entry] = entry.ends_with('/') ? "" : ReadBytes(dir / entry);
    return tree;
}

void AddFile(Tree& tree, const std::string& path, const std::string& bytes)
{
    // Each parent folder gets its own entry: "a/b/c.txt" adds "a/" and "a/b/".
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        tree[path.substr(0, slash + 1)] = "";
    tree[path] = bytes;
}

} // namespace vantrel::test
