// SPDX-License-Identifier: GPL-3.0-or-later
// How an unpack walks below its target: links planted on the way before the
// run, swapped in for folders the run made while it goes on, put in place of
// a directory it holds, each by the openat2 walk and by the openat walk it
// falls back to. Nothing outside the target is ever touched, and each file
// that a link stands in the way of is named and left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <cerrno>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include "ArchiveBuilder.h"
#include "ForkedChild.h"
#include "TestFiles.h"
#include "WhatStands.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "unpack/DestinationFolder.h"
#include "unpack/FolderWalk.h"
#include "unpack/UnpackFolder.h"

namespace vantrel {

// Beside WalkMethod, where GoogleTest looks for it, so that a failing case says
// which walk it ran.
static const char* WalkMethodName(WalkMethod method)
{
    return method == WalkMethod::Openat2 ? "Openat2" : "OpenatFallback";
}
static void PrintTo(WalkMethod method, std::ostream* os) { *os << WalkMethodName(method); }

namespace {

namespace fs = std::filesystem;
using test::PlainFile;
using test::Standing;
using test::TestDir;
using test::WhatStands;

/// What the user is told, a line each: "skip <DescribeSkip>", "failed <message>",
/// with the test's directory as "$"; and a hook between two entries.
class Told : public UnpackObserver {
public:
    Told(std::string root, std::function<void(std::size_t)> between)
        : m_root(std::move(root)), m_between(std::move(between))
    {
    }
    std::vector<std::string> lines;

    void Skipped(const SkippedEntry& skipped) override { lines.push_back("skip " + Rooted(DescribeSkip(skipped))); }
    AfterFailure CouldNotWrite(const FileError& error, const std::string&) override
    {
        lines.push_back("failed " + Rooted(error.what()));
        return AfterFailure::GoOn;
    }
    void EntryDone() override
    {
        if (m_between)
            m_between(m_done);
        ++m_done;
    }

private:
    std::string Rooted(std::string text) const
    {
        for (std::size_t at; (at = text.find(m_root)) != std::string::npos;)
            text.replace(at, m_root.size(), "$");
        return text;
    }
    std::string m_root;
    std::function<void(std::size_t)> m_between;
    std::size_t m_done = 0;
};

/// Where a case plays: dir/out the target (dir/real when the target is a link,
/// dir/tlink), dir/outside a folder with a file of the victim's, dir/secret.txt.
struct Place {
    fs::path dir;
    fs::path out;     ///< what the files land in
    fs::path outside; ///< dir/outside
};

struct Attack {
    const char* label;
    std::vector<test::StoredFile> files;
    void (*before)(const Place& p);                   ///< before the run; null for nothing
    void (*between)(const Place& p, std::size_t done); ///< after entry `done` (0-based); null for nothing
    bool targetIsLink;                                 ///< the target given is dir/tlink, a link to dir/out
    Standing inside;                                   ///< WhatStands(out) afterwards, "$" for dir
    std::vector<std::string> told;
};

const std::vector<test::StoredFile> kFolderFiles = {{"d\\a.txt", "A"}, {"d\\e\\b.txt", "B"}, {"c.txt", "C"}};
const std::vector<test::StoredFile> kOneFolder = {{"d\\a.txt", "A"}, {"d\\b.txt", "B"}, {"c.txt", "C"}};
const std::string kNotFollowed = " is a symbolic link; links inside the target are not followed";

/// Replaces the directory out/d by a link to `to`, as another user of a shared folder can.
void SwapInLink(const Place& p, const fs::path& to)
{
    fs::remove_all(p.out / "d");
    fs::create_directory_symlink(to, p.out / "d");
}

std::vector<Attack> Attacks()
{
    return {
        {"a link planted at a folder on the way, to a directory outside", kFolderFiles,
         [](const Place& p) { fs::create_directory_symlink(p.outside, p.out / "d"); }, nullptr, false,
         {{"c.txt", PlainFile("C")}, {"d", "link:$/outside"}},
         {"skip \"d\\a.txt\": \"$/out/d\"" + kNotFollowed, "skip \"d\\e\\b.txt\": \"$/out/d\"" + kNotFollowed}},
        {"a dangling link planted at a folder on the way", kFolderFiles,
         [](const Place& p) { fs::create_directory_symlink(p.dir / "ghost", p.out / "d"); }, nullptr, false,
         {{"c.txt", PlainFile("C")}, {"d", "link:$/ghost"}},
         {"skip \"d\\a.txt\": \"$/out/d\"" + kNotFollowed, "skip \"d\\e\\b.txt\": \"$/out/d\"" + kNotFollowed}},
        {"a link to a file planted at a folder on the way", kFolderFiles,
         [](const Place& p) { fs::create_symlink(p.dir / "secret.txt", p.out / "d"); }, nullptr, false,
         {{"c.txt", PlainFile("C")}, {"d", "link:$/secret.txt"}},
         {"skip \"d\\a.txt\": \"$/out/d\"" + kNotFollowed, "skip \"d\\e\\b.txt\": \"$/out/d\"" + kNotFollowed}},
        {"a link deeper on the way, to a folder inside the target", kFolderFiles,
         [](const Place& p) {
             fs::create_directories(p.out / "d");
             fs::create_directory(p.out / "inside");
             fs::create_directory_symlink(p.out / "inside", p.out / "d" / "e");
         },
         nullptr, false,
         {{"c.txt", PlainFile("C")}, {"d/", ""}, {"d/a.txt", PlainFile("A")}, {"d/e", "link:$/out/inside"},
          {"inside/", ""}},
         {"skip \"d\\e\\b.txt\": \"$/out/d/e\"" + kNotFollowed}},
        {"a link swapped in during the run for a folder the run made", kFolderFiles, nullptr,
         [](const Place& p, std::size_t done) {
             if (done == 0)
                 SwapInLink(p, p.outside);
         },
         false, {{"c.txt", PlainFile("C")}, {"d", "link:$/outside"}},
         {"skip \"d\\e\\b.txt\": \"$/out/d\"" + kNotFollowed}},
        {"a link put in place of a held directory between two of its files", kOneFolder, nullptr,
         [](const Place& p, std::size_t done) {
             if (done == 0)
                 SwapInLink(p, p.outside);
         },
         false, {{"c.txt", PlainFile("C")}, {"d", "link:$/outside"}},
         {"skip \"d\\b.txt\": \"$/out/d\"" + kNotFollowed}},
        // A control: the directory that was walked to is held, wherever it is
        // moved; nothing goes through the link.
        {"a held directory moved away and a link put at its name", kOneFolder, nullptr,
         [](const Place& p, std::size_t done) {
             if (done != 0)
                 return;
             fs::rename(p.out / "d", p.out / "moved");
             fs::create_directory_symlink(p.outside, p.out / "d");
         },
         false,
         {{"c.txt", PlainFile("C")}, {"d", "link:$/outside"}, {"moved/", ""}, {"moved/a.txt", PlainFile("A")},
          {"moved/b.txt", PlainFile("B")}},
         {}},
        // A control: the user chose the target; a link there is followed.
        {"the target itself a link", kFolderFiles, nullptr, nullptr, true,
         {{"c.txt", PlainFile("C")}, {"d/", ""}, {"d/a.txt", PlainFile("A")}, {"d/e/", ""},
          {"d/e/b.txt", PlainFile("B")}},
         {}},
    };
}

/// What stands in `standing` with the test's directory as "$" in link targets.
Standing Rooted(Standing standing, const std::string& root)
{
    for (auto& [path, what] : standing)
        if (what.starts_with("link:" + root))
            what = "link:$" + what.substr(5 + root.size());
    return standing;
}

class UnpackWalk : public testing::TestWithParam<WalkMethod> {
protected:
    void SetUp() override
    {
        SetWalkMethod(GetParam());
        if (GetParam() == WalkMethod::Openat2) {
            // A walk to a folder that stands already asks openat2 first.
            const TestDir probe;
            fs::create_directory(probe.Path() / "x");
            DestinationFolder folder(probe.Path().string());
            folder.Enter(folder.Prefix() + "x/");
            if (CurrentWalkMethod() != WalkMethod::Openat2)
                GTEST_SKIP() << "this kernel (or its seccomp filter) refuses openat2; the openat walk is tested";
        }
    }
    void TearDown() override { SetWalkMethod(WalkMethod::Openat2); }
};

TEST_P(UnpackWalk, NoLinkBelowTheTargetIsFollowedAndEachFileItStandsInTheWayOfIsNamed)
{
    for (const Attack& a : Attacks()) {
        SCOPED_TRACE(a.label);
        const TestDir dir;
        const std::string root = dir.Path().string();
        Place place{dir.Path(), dir.Path() / "out", dir.Path() / "outside"};
        fs::create_directories(place.out);
        fs::create_directories(place.outside);
        test::WriteBytes(place.outside / "keep.txt", "victim");
        test::WriteBytes(dir.Path() / "secret.txt", "secret");
        const std::string archive = dir / "a.snarv";
        test::WriteBytes(archive, test::BuildArchive(a.files));
        Catalog catalog;
        {
            File file = File::OpenForReading(archive);
            LoadStream in(file);
            ReadDirectory(in, catalog, CodePage::Auto());
        }
        std::string target = place.out.string();
        if (a.targetIsLink) {
            fs::create_directory_symlink(place.out, dir.Path() / "tlink");
            target = (dir.Path() / "tlink").string();
        }
        if (a.before)
            a.before(place);
        const Standing outsideBefore = [&] {
            Standing standing = WhatStands(dir.Path());
            std::erase_if(standing, [](const auto& e) { return e.first == "out/" || e.first.starts_with("out/"); });
            return standing;
        }();

        Told told(root, [&](std::size_t done) {
            if (a.between)
                a.between(place, done);
        });
        const UnpackCounts counts =
            UnpackFolder(archive, catalog, std::nullopt, target, CodePage::Auto(), told);

        EXPECT_EQ(told.lines, a.told);
        EXPECT_EQ(counts.skipped, a.told.size());
        EXPECT_EQ(counts.failed, 0u);
        EXPECT_EQ(Rooted(WhatStands(place.out), root), a.inside);
        Standing outsideAfter = WhatStands(dir.Path());
        std::erase_if(outsideAfter, [](const auto& e) { return e.first == "out/" || e.first.starts_with("out/"); });
        EXPECT_EQ(outsideAfter, outsideBefore);
        EXPECT_EQ(test::ReadBytes(place.outside / "keep.txt"), "victim");
        EXPECT_EQ(test::ReadBytes(dir.Path() / "secret.txt"), "secret");
    }
}

TEST_P(UnpackWalk, ATargetRemovedDuringTheRunIsMadeAgainButALinkPutInItsPlaceIsNotFollowed)
{
    struct Case {
        const char* label;
        bool link; ///< a link to outside/ put at the target's name, else nothing
        std::vector<std::string> told;
        Standing outside; ///< WhatStands(outside) afterwards
    };
    const std::vector<Case> cases = {
        {"removed", false, {}, {{"keep.txt", PlainFile("victim")}}},
        {"replaced by a link to a directory outside", true,
         {"failed Could not create folder \"$/out\": Too many levels of symbolic links."},
         {{"keep.txt", PlainFile("victim")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        const std::string root = dir.Path().string();
        const fs::path out = dir.Path() / "out";
        const fs::path outside = dir.Path() / "outside";
        fs::create_directories(outside);
        test::WriteBytes(outside / "keep.txt", "victim");
        const std::string archive = dir / "a.snarv";
        test::WriteBytes(archive, test::BuildArchive(kOneFolder));
        Catalog catalog;
        {
            File file = File::OpenForReading(archive);
            LoadStream in(file);
            ReadDirectory(in, catalog, CodePage::Auto());
        }
        Told told(root, [&](std::size_t done) {
            if (done != 0)
                return;
            fs::remove_all(out);
            if (c.link)
                fs::create_directory_symlink(outside, out);
        });
        const UnpackCounts counts = UnpackFolder(archive, catalog, std::nullopt, out.string(), CodePage::Auto(), told);
        EXPECT_EQ(told.lines, c.told);
        EXPECT_EQ(WhatStands(outside), c.outside);
        if (c.link) {
            EXPECT_EQ(counts.failed, 2u); // d\b.txt told, c.txt counted with it
            EXPECT_TRUE(fs::is_symlink(out));
        } else {
            EXPECT_EQ(counts.written, 3u);
            EXPECT_EQ(WhatStands(out), (Standing{{"c.txt", PlainFile("C")}, {"d/", ""}, {"d/b.txt", PlainFile("B")}}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, UnpackWalk, testing::Values(WalkMethod::Openat2, WalkMethod::Openat),
                         [](const testing::TestParamInfo<WalkMethod>& row) {
                             return std::string(WalkMethodName(row.param));
                         });

/// Makes the kernel answer openat2 with `error` in this process from now on,
/// as a container's seccomp filter does (EPERM) or an older kernel (ENOSYS).
bool RefuseOpenat2(int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(UnpackWalkFallback, WhereTheKernelRefusesOpenat2TheWalkGoesOnWithOpenatAndStillFollowsNoLink)
{
    for (const int error : {EPERM, ENOSYS}) {
        SCOPED_TRACE(error == EPERM ? "EPERM, a seccomp filter" : "ENOSYS, an older kernel");
        const TestDir dir;
        const fs::path out = dir.Path() / "out";
        fs::create_directories(out / "x");
        fs::create_directories(dir.Path() / "outside");
        fs::create_directory_symlink(dir.Path() / "outside", out / "l");
        // In a child, whose filter goes with it.
        const int status = test::ExitStatusOfChild([&] {
            if (!RefuseOpenat2(error))
                return 10;
            SetWalkMethod(WalkMethod::Openat2);
            DestinationFolder folder(out.string());
            if (folder.Enter(folder.Prefix() + "x/").result != DestinationFolder::Entered::Yes)
                return 3;
            if (CurrentWalkMethod() != WalkMethod::Openat)
                return 4;
            const DestinationFolder::Entering link = folder.Enter(folder.Prefix() + "l/y/");
            if (link.result != DestinationFolder::Entered::ThroughLink || link.at != (out / "l").string())
                return 5;
            return folder.Enter(folder.Prefix() + "x/z/").result == DestinationFolder::Entered::Yes ? 0 : 6;
        });
        if (status == 10)
            GTEST_SKIP() << "this machine refuses a seccomp filter";
        EXPECT_EQ(status, 0) << "3: no walk, 4: no fallback, 5: the link was not refused, 6: no walk after";
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(out / "x" / "z")));
        EXPECT_TRUE(fs::is_empty(dir.Path() / "outside"));
    }
}

} // namespace
} // namespace vantrel
