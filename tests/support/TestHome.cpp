#include "TestHome.h"
#include "TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace vantrel::test {


void SetUpPrivateHome()
{
    // Below the build tree, never below the real home or /tmp.
    const char* base = std::getenv("VANTREL_TEST_ROOT");
    std::string templ = std::string(base && *base ? base : ".") + "/run-XXXXXX";
    std::filesystem::create_directories(std::filesystem::path(templ).parent_path());
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot create a private test directory below " + templ);
    const std::filesystem::path home = std::filesystem::canonical(templ);
    for (const char* sub : {"home", "tmp", "runtime", "config", "data", "cache"})
        std::filesystem::create_directories(home / sub);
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

void RemovePrivateHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(TestHome().parent_path(), ignored);
}

} // namespace vantrel::test
