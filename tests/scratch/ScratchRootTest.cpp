// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ScratchTestSupport.h"
#include "SkipReasons.h"
#include "scratch/ScratchFolder.h"
#include "scratch/ScratchRoot.h"
#include "scratch/Skeleton.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// Checks where the default scratch root lies and what the scratch operations do to a root that is
// missing, unusable or not given. The first tests set environment variables and compare the string
// that comes back. The fixture tests work in a directory of their own: they run CreateSkeleton,
// EmptyFolder and WalkSkeleton, and all but the creation test compare a Snapshot from before with
// one from after. The unusable roots are a table of recipes, and the parameterized test builds one
// of them per run.
TEST(DefaultScratchRootTest, FollowsTheUsersTemporaryDirectory)
{
    struct Row {
        const char* runtimeDir; // nullptr: unset
        const char* tmpDir;
        std::string root;
    };
    // The first usable value wins: an absolute XDG_RUNTIME_DIR, then a nonempty TMPDIR, then /tmp.
    // A trailing slash is not doubled, so "/var/tmp" and "/var/tmp/" give the same root.
    const std::vector<Row> rows = {
        {"/run/user/1000", "/var/tmp", "/run/user/1000/Vantrel/"},
        {"/run/user/1000/", nullptr, "/run/user/1000/Vantrel/"},
        {"run/user/1000", "/var/tmp", "/var/tmp/Vantrel/"}, // not absolute: ignored
        {"", "/var/tmp/", "/var/tmp/Vantrel/"},
        {nullptr, "/var/tmp", "/var/tmp/Vantrel/"},
        {nullptr, nullptr, "/tmp/Vantrel/"},
        {nullptr, "", "/tmp/Vantrel/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.runtimeDir ? row.runtimeDir : "(unset)") + " | "
                     + (row.tmpDir ? row.tmpDir : "(unset)"));
        // Both variables are pinned in each row, so the environment the tests were started in
        // cannot decide the result.
        ScopedEnv runtime("XDG_RUNTIME_DIR", row.runtimeDir);
        ScopedEnv tmp("TMPDIR", row.tmpDir);
        EXPECT_EQ(DefaultScratchRoot(), row.root);
    }
}

TEST(DefaultScratchRootTest, TouchesNothingOnDisk)
{
    TestDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "runtime").c_str());
    EXPECT_EQ(DefaultScratchRoot(), dir / "runtime" + "/Vantrel/");
    EXPECT_TRUE(ListTree(dir.Path()).empty());
}

class ScratchRootTest : public ScratchTest {};

TEST_F(ScratchRootTest, CreatesAMissingRootPrivateWithTheDirectoriesAboveIt)
{
    const std::string root = Dir() / "missing/deeper/Vantrel/";
    CreateSkeleton(root, {""}, CodePage::Auto());
    struct stat st {};
    // lstat on a path without a trailing slash looks at the entry itself; a link in the root's
    // place would fail the S_ISDIR check below.
    ASSERT_EQ(lstat((Dir() / "missing/deeper/Vantrel").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
}

// A root that the program must not use, and what stands there instead.
struct UnusableRoot {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& root)> make;
    bool otherOwner = false; // needs the right to give a directory away
};

// GoogleTest finds this overload through the namespace of the type and uses it to print the
// parameter in its messages.
void PrintTo(const UnusableRoot& root, std::ostream* os) { *os << root.name; }

// Content at two depths makes both a removal and a descent visible in the snapshot. The mode is
// 0700, so a recipe that calls this can spoil one property and leave the rest acceptable.
void MakeContent(const fs::path& dir)
{
    MakeTree(dir, {"keep", "sub/keep"});
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
}

const UnusableRoot kUnusableRoots[] = {
    {"LinkToOwnDirectory",
     [](const fs::path& dir, const fs::path& root) {
         MakeContent(dir / "target");
         // A relative target resolves from the directory that holds the link. The target is an
         // owner-only directory, so being a link is all that rules this root out.
         fs::create_directory_symlink("target", root);
     }},
    {"DanglingLink", [](const fs::path&, const fs::path& root) { fs::create_directory_symlink("elsewhere", root); }},
    {"OtherOwner",
     [](const fs::path&, const fs::path& root) {
         MakeContent(root);
         for (const char* p : {"", "keep", "sub", "sub/keep"})
             ASSERT_EQ(lchown((root / p).c_str(), kAnotherUser, kAnotherUser), 0);
     },
     true},
    {"GroupMayEnter",
     [](const fs::path&, const fs::path& root) {
         MakeContent(root);
         fs::permissions(root, static_cast<fs::perms>(0710), fs::perm_options::replace);
     }},
    {"EveryoneMayRead",
     [](const fs::path&, const fs::path& root) {
         MakeContent(root);
         fs::permissions(root, static_cast<fs::perms>(0755), fs::perm_options::replace);
     }},
    {"OthersMayWrite",
     [](const fs::path&, const fs::path& root) {
         MakeContent(root);
         fs::permissions(root, static_cast<fs::perms>(0702), fs::perm_options::replace);
     }},
    {"PlainFile", [](const fs::path&, const fs::path& root) { WriteBytes(root, "keep"); }},
};

class UnusableRootTest : public ScratchTest, public ::testing::WithParamInterface<UnusableRoot> {};

TEST_P(UnusableRootTest, IsLeftUntouchedByEveryOperation)
{
    // The check comes before the recipe runs, because lchown to another user fails without the
    // privilege.
    if (GetParam().otherOwner) {
        VANTREL_SKIP_WHEN(WhyNoChownToAnotherUser());
    }
    GetParam().make(Dir(), RootPath());
    const std::vector<std::string> before = Snapshot(Dir());
    const std::string withoutSlash = RootPath().string();

    // The spelling matters for the link cases: a trailing slash makes the kernel follow a link,
    // while the bare path names the link itself.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"EmptyFolder", [&] { EmptyFolder(Root()); }},
        {"EmptyFolder without trailing slash", [&] { EmptyFolder(withoutSlash); }},
        {"CreateSkeleton", [&] { CreateSkeleton(Root(), {"", "a\\", "sub\\new\\"}, CodePage::Auto()); }},
        {"WalkSkeleton",
         [&] {
             WalkSkeleton(Root(), [](std::size_t, std::string_view name) -> std::size_t {
                 ADD_FAILURE() << "walked " << name;
                 return 1;
             });
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        operation();
        EXPECT_EQ(Snapshot(Dir()), before);
    }
}

TEST_F(ScratchRootTest, NoRootAtAllTouchesNothingInTheWorkingDirectory)
{
    // A window that found no place for its folder has an empty skeleton root.
    MakeTree(Dir(), {"keep", "sub/keep"});
    const std::vector<std::string> before = Snapshot(Dir());
    const fs::path workingDirectory = fs::current_path();
    // Relative names would resolve here if an empty root were taken for a prefix, so the test
    // moves to a directory whose content it knows.
    fs::current_path(Dir());
    CreateSkeleton("", {"", "a\\", "sub\\new\\"}, CodePage::Auto());
    EmptyFolder("");
    WalkSkeleton("", [](std::size_t, std::string_view name) -> std::size_t {
        ADD_FAILURE() << "walked " << name;
        return 1;
    });
    // The working directory belongs to the whole process, so later tests need it put back.
    fs::current_path(workingDirectory);
    EXPECT_EQ(Snapshot(Dir()), before);
}

// The row names become part of the test names, so they must be unique and made of characters
// GoogleTest accepts there, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Roots, UnusableRootTest, ::testing::ValuesIn(kUnusableRoots),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace vantrel::test
