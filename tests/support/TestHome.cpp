// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace vantrel::test {


// Gives a test process a directory tree of its own and points the environment at it, so that the
// process and the programs it starts look there for home, temporary and XDG folders. Setup makes a
// uniquely named run directory, sets the variables and registers the "work" folder as the test
// home; removal finds the run directory again as the parent of that folder. Setup therefore comes
// first and removal last.
void SetUpPrivateHome()
{
    // Below the build tree, never below the real home or /tmp: CTest names the
    // place; a test run by hand uses a folder beside its executable.
    const char* base = std::getenv("VANTREL_TEST_ROOT");
    // An empty variable counts as unset.
    const std::string root = base && *base
        ? std::string(base)
        : (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "test-root").string();
    std::string templ = root + "/run-XXXXXX";
    // mkdtemp makes only the last component, so the folder above it must exist. It then replaces
    // the X's in templ itself, which from there on names the new directory.
    std::filesystem::create_directories(std::filesystem::path(templ).parent_path());
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot create a private test directory below " + templ);
    // Absolute and free of links, so the paths below hold in a child with another working
    // directory, even if the root was given as a relative path.
    const std::filesystem::path home = std::filesystem::canonical(templ);
    for (const char* sub : {"home", "tmp", "runtime", "config", "data", "cache"})
        std::filesystem::create_directories(home / sub);
    // Replaced, not added to: a runtime directory must be open to its owner alone, whatever the
    // umask left.
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("HOME", (home / "home").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    unsetenv("XDG_DATA_DIRS");
    unsetenv("XDG_CONFIG_DIRS");
    SetTestHome(home / "work");
    std::filesystem::create_directories(home / "work");
}

void RemovePrivateHome() { RemoveTree(TestHome().parent_path()); }

int RunTestsWith(int argc, char** argv, const std::function<testing::Environment*(int& argc, char** argv)>& make)
{
    SetUpPrivateHome();
    // Before make, which is to see the command line without GoogleTest's own flags.
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership of the environment and deletes it.
    testing::AddGlobalTestEnvironment(make(argc, argv));
    const int result = RUN_ALL_TESTS();
    RemovePrivateHome();
    return result;
}

void RemoveTree(const std::filesystem::path& path)
{
    std::error_code failed;
    std::filesystem::remove_all(path, failed);
    // An error with nothing left at the path needs no second attempt.
    if (failed && std::filesystem::exists(path)) {
        // Trees deeper than PATH_MAX defeat remove_all; rm walks them by descriptor.
        const std::string command = "rm -rf -- '" + path.string() + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "warning: could not remove %s\n", path.c_str());
    }
}

} // namespace vantrel::test
