// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"
#include "TestHome.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vantrel::test {

namespace fs = std::filesystem;

namespace {
// Gives tests numbered throwaway directories below one home path, and helpers that write, read and
// list files in them. The path has to be stored with SetTestHome before the first TestDir is made,
// as TestHome throws until then. The path and the directory counter are plain globals without a
// lock.
fs::path g_home;
int g_dirCounter = 0;
} // namespace

void SetTestHome(const fs::path& home) { g_home = home; }

const fs::path& TestHome()
{
    if (g_home.empty())
        throw std::logic_error("the test home is not set up: link the test main");
    return g_home;
}

TestDir::TestDir()
{
    // Counted up before use, so the first directory is dir1 and no two of one process share a
    // name.
    m_path = TestHome() / ("dir" + std::to_string(++g_dirCounter));
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

TestDir::~TestDir()
{
    // Errors go here instead of being thrown, as a destructor must not throw.
    std::error_code ignored;
    // Tests may leave read-only directories behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // is_directory follows links, so without the second check the rights of a link's target
        // would change. An entry is met before the walk descends into it, so the added rights come
        // in time.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    RemoveTree(m_path);
}

std::string TestDir::operator/(std::string_view name) const { return (m_path / name).string(); }

void WriteBytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The failed state of a stream stays set, so this one check also catches a file that did not
    // open.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const fs::path& path)
{
    // Zeroed, so that a failed lstat gives mode 0; EXPECT_EQ notes the failure but does not
    // return.
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

std::vector<std::string> ListTree(const fs::path& dir)
{
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        // Lexically: fs::relative would resolve a link and name its target instead.
        std::string rel = it->path().lexically_relative(dir).string();
        // A link to a directory gets no slash, and the walk does not enter it either.
        if (it->is_directory() && !it->is_symlink())
            rel += '/';
        names.push_back(rel);
    }
    // Directory order is unspecified. The slash takes part in the sorting: "a.txt" comes before
    // "a/", as '.' is less than '/'.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vantrel::test
