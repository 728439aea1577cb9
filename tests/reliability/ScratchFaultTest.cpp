// The scratch root under attack and under load, through the loader's steps
// (empty the root, read the directory, create the skeleton) and the tree's
// walk of the skeleton.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "TestFiles.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "scratch/ScratchFolder.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

/// What the document's loader does with an archive, in its order.
void Load(const std::string& root, const std::string& archive, Catalog& catalog)
{
    EmptyFolder(root);
    File file = File::OpenForReading(archive);
    LoadStream in(file);
    ReadDirectory(in, catalog);
    CreateSkeleton(root, catalog.m_folderList);
}

std::vector<std::string> TreeItems(const std::string& root)
{
    std::vector<std::string> items;
    WalkSkeleton(root, [&](std::size_t, std::string_view name) {
        items.emplace_back(name);
        return items.size();
    });
    return items;
}

TEST(ScratchFault, RootReplacedBetweenTwoLoads)
{
    struct Case {
        const char* label;
        void (*replace)(const fs::path& root, const fs::path& outside);
    };
    const Case cases[] = {
        {"by a symbolic link to a directory of the user's",
         [](const fs::path& root, const fs::path& outside) { fs::create_directory_symlink(outside, root); }},
        {"by a directory of another owner",
         [](const fs::path& root, const fs::path& outside) {
             fs::create_directory(root);
             WriteBytes(root / "theirs.txt", "theirs");
             fs::create_directory(root / "their-dir");
             ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);
             (void)outside;
         }},
        {"by a directory open to everyone",
         [](const fs::path& root, const fs::path&) {
             fs::create_directory(root);
             WriteBytes(root / "theirs.txt", "theirs");
             fs::permissions(root, fs::perms::all);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        const fs::path root = dir.Path() / "Vantrel";
        const fs::path outside = dir.Path() / "outside";
        fs::create_directories(outside / "keep");
        WriteBytes(outside / "keep" / "file.txt", "mine");
        WriteBytes(dir / "a.snarv", BuildArchive({{"docs\\a.txt", "a"}, {"img\\b.png", "b"}}));
        WriteBytes(dir / "b.snarv", BuildArchive({{"other\\c.txt", "c"}}));

        Catalog catalog;
        Load(root.string() + "/", dir / "a.snarv", catalog);
        EXPECT_EQ(TreeItems(root.string() + "/").size(), 2u);

        fs::rename(root, dir.Path() / "moved-away");
        c.replace(root, outside);
        const Tree before = ReadTree(dir.Path());
        Load(root.string() + "/", dir / "b.snarv", catalog);
        EXPECT_EQ(catalog.m_folderList.size(), 1u); // the archive itself loaded
        EXPECT_TRUE(TreeItems(root.string() + "/").empty());
        EXPECT_EQ(ReadTree(dir.Path()), before);
        RemoveScratchRoot(root.string() + "/");
        EXPECT_EQ(ReadTree(dir.Path()), before);
        ::chown(root.c_str(), 0, 0); // lets the test directory go
    }
}

TEST(ScratchFault, TwoInstancesLoadingAtOnce)
{
    // Two programs share one scratch root without any coordination; each keeps
    // loading its own archive. Neither may crash, and nothing beside the root
    // may change.
    const TestDir dir;
    const std::string root = dir / "Vantrel/";
    fs::create_directories(dir.Path() / "beside" / "keep");
    WriteBytes(dir.Path() / "beside" / "keep" / "file.txt", "mine");
    std::vector<StoredFile> first, second;
    for (int i = 0; i < 300; ++i) {
        first.push_back({"a" + std::to_string(i % 30) + "\\deep\\er\\f" + std::to_string(i), ""});
        second.push_back({"b" + std::to_string(i % 20) + "\\x" + std::to_string(i % 7) + "\\g", ""});
    }
    WriteBytes(dir / "1.snarv", BuildArchive(first));
    WriteBytes(dir / "2.snarv", BuildArchive(second));
    const Tree before = ReadTree(dir.Path() / "beside");

    std::vector<pid_t> children;
    for (const char* archive : {"1.snarv", "2.snarv"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                for (int round = 0; round < 30; ++round) {
                    Catalog catalog;
                    Load(root, dir / archive, catalog);
                    TreeItems(root);
                }
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(ReadTree(dir.Path() / "beside"), before);
    for (const std::string& entry : ListTree(dir.Path() / "Vantrel"))
        EXPECT_TRUE(entry.ends_with('/')) << "only directories belong in the skeleton: " << entry;
    const std::vector<std::string> top = {"1.snarv", "2.snarv", "Vantrel", "beside"};
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, top);
}

} // namespace
} // namespace vantrel::test
