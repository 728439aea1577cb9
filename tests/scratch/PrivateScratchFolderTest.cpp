// SPDX-License-Identifier: GPL-3.0-or-later
// Each window's own folder below the scratch root: how it is made, what it
// removes at the start, where it goes when the root cannot be used.
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ScratchTestSupport.h"
#include "SkipReasons.h"
#include "base/Error.h"
#include "scratch/PrivateScratchFolder.h"
#include "scratch/ScratchFolder.h"
#include "scratch/Skeleton.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// The folder's path without its trailing '/', and its name.
fs::path FolderPath(const PrivateScratchFolder& folder) { return fs::path(folder.Path()).parent_path(); }
// FolderPath() has to cut the trailing '/' first, because the filename of a path that ends in '/'
// is empty: "/x/Vantrel/window-dead01/" becomes "/x/Vantrel/window-dead01", and that gives
// "window-dead01".
std::string FolderName(const PrivateScratchFolder& folder) { return FolderPath(folder).filename(); }

// A private directory of the user's, mode 0700, holding the skeleton's root of the same mode.
void ExpectPrivateFolderWithSkeleton(const PrivateScratchFolder& folder)
{
    // An ASSERT in a helper leaves only the helper: the checks below are skipped for an empty
    // path, but the calling test goes on.
    ASSERT_FALSE(folder.Path().empty());
    // Callers append names straight to Path(), as in Path() + "beside", and FolderPath() drops one
    // component, so both depend on this '/'.
    EXPECT_TRUE(folder.Path().ends_with('/'));
    // The type bits are part of the compared value, so 0700 on anything but a directory fails as
    // well.
    EXPECT_EQ(ModeOf(FolderPath(folder)), S_IFDIR | 0700);
    EXPECT_EQ(folder.SkeletonRoot(), folder.Path() + "skeleton/");
    EXPECT_EQ(ModeOf(folder.SkeletonRoot()), S_IFDIR | 0700);
    // The exact list also shows that a new window's skeleton is empty and that nothing else, such
    // as a lock file, stands beside it.
    EXPECT_EQ(ListTree(folder.Path()), std::vector<std::string>{"skeleton/"});
}

// Adds only the suite's name. The tests work in Dir(), where the scratch root is the entry
// "Vantrel"; several of them list the whole of Dir() to see that the root has gone too.
class PrivateScratchFolderTest : public ScratchTest {};

// A removal in the background has no end to wait for but the path's going: a
// limit that only a remover that hangs or never started reaches.
bool GoesWithinAMinute(const fs::path& path)
{
    // The steady clock keeps the limit a real minute even if the system's time is set meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The status is that of the entry itself. A plain exists() follows links and would report a
    // dangling link as gone although it still stands there.
    while (fs::exists(fs::symlink_status(path))) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The path is looked at again after each pause before the deadline is, so one that went
        // during the last pause still counts as gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The two ways a window's folder ends.
enum class Ending { Remove, InBackground };

// Path() is empty after either ending, so a caller that wants to look at the place afterwards must
// copy the path first. Only after Remove is the deletion finished on return; after
// RemoveInBackground the caller has to wait for it.
void End(PrivateScratchFolder& folder, Ending ending)
{
    if (ending == Ending::Remove)
        folder.Remove();
    else
        folder.RemoveInBackground();
}

TEST_F(PrivateScratchFolderTest, MakesAPrivateFolderBelowAPrivateRootAndRemovesBothAtTheEnd)
{
    // A default-constructed object holds no folder, the same state that Remove leaves behind.
    const PrivateScratchFolder none;
    EXPECT_TRUE(none.Path().empty());
    EXPECT_TRUE(none.SkeletonRoot().empty());

    PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
    ExpectPrivateFolderWithSkeleton(folder);
    EXPECT_TRUE(folder.IsBelowScratchRoot());
    EXPECT_EQ(FolderPath(folder).parent_path(), RootPath());
    EXPECT_EQ(ModeOf(RootPath()), S_IFDIR | 0700);
    const std::string name = FolderName(folder);
    EXPECT_TRUE(name.starts_with("window-")) << name;
    // The prefix is followed by six characters that differ from window to window, 7 + 6 = 13 in
    // all. The leftovers planted further down, such as "window-dead01", have the same form.
    EXPECT_EQ(name.size(), std::string("window-").size() + 6);

    // The loader and the tree use the skeleton's root as they used the scratch root.
    CreateSkeleton(folder.SkeletonRoot(), {"", "a\\b\\"}, CodePage::Auto());
    // The entry "" adds no directory, and "a\b\" gives both of its levels although "a\" is not in
    // the list.
    EXPECT_EQ(ListTree(folder.SkeletonRoot()), (std::vector<std::string>{"a/", "a/b/"}));

    folder.Remove();
    EXPECT_TRUE(folder.Path().empty());
    // Listing Dir() instead of the root shows that the root itself went, not only what was in it.
    EXPECT_TRUE(ListTree(Dir()).empty());
    folder.Remove(); // nothing left: no effect
}

TEST_F(PrivateScratchFolderTest, TheEndRemovesOnlyTheFolderAndTheRootItMade)
{
    // The folder or the root moved away while the window ran, with or without
    // another (empty) directory put at its name: the end empties the folder it
    // holds, wherever it went, removes it only from where it still stands, and
    // the root only when the one it checked is still at the root's name.
    struct Row {
        const char* what;
        // Runs between Create and Remove and gets the folder's path without the trailing '/',
        // which rename and create_directory can use as it is.
        std::function<void(const fs::path& folder)> disturb;
        // The folder's name is random, so the expected list can only be built once the name is
        // known.
        std::function<std::vector<std::string>(const std::string& name)> left; // in Dir() afterwards
    };
    // The rows differ in what was moved, the folder or the root, and in whether a new directory
    // takes the old name. A stranger has the right name but is another directory, so an end that
    // went by name alone would remove it.
    const std::vector<Row> rows = {
        {"the folder moved, a stranger at its name",
         [&](const fs::path& folder) {
             // A rename keeps the directory's identity and its open descriptors. "moved/" is
             // therefore still the window's folder and has to end up empty, while the new
             // directory at the old name stays and keeps the root from being removed.
             fs::rename(folder, Dir() / "moved");
             fs::create_directory(folder);
         },
         [](const std::string& name) { return std::vector<std::string>{"Vantrel/", "Vantrel/" + name + "/", "moved/"}; }},
        {"the folder moved, nothing at its name",
         [&](const fs::path& folder) { fs::rename(folder, Dir() / "moved"); },
         [](const std::string&) { return std::vector<std::string>{"moved/"}; }},
        {"the root moved, a stranger at its name",
         [&](const fs::path&) {
             // The folder still has its own name inside the moved root, so it is removed from
             // there and "old-root/" is left empty. Neither root goes: one is no longer at the
             // root's name, the other is not the one that was checked.
             fs::rename(RootPath(), Dir() / "old-root");
             fs::create_directory(RootPath());
         },
         [](const std::string&) { return std::vector<std::string>{"Vantrel/", "old-root/"}; }},
        {"the root moved, nothing at its name",
         [&](const fs::path&) { fs::rename(RootPath(), Dir() / "old-root"); },
         [](const std::string&) { return std::vector<std::string>{"old-root/"}; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
        ASSERT_FALSE(folder.Path().empty());
        // Taken now because Remove clears Path(), while the expected list still needs the name.
        const fs::path path = FolderPath(folder);
        // Gives the end something to delete inside the skeleton, so that a folder that was moved
        // but not emptied shows up in the list.
        WriteBytes(path / "skeleton/mine", "x");
        row.disturb(path);
        folder.Remove();
        EXPECT_EQ(ListTree(Dir()), row.left(path.filename().string()));
        // The rows share one Dir(), so each must leave it empty for the next. remove_all accepts a
        // name that does not exist, and no row leaves all three.
        for (const char* name : {"Vantrel", "moved", "old-root"})
            fs::remove_all(Dir() / name);
    }
}

TEST_F(PrivateScratchFolderTest, TheEndRemovesWhatWasPlantedInsideWithoutFollowingIt)
{
    // Stands beside the root, as the target of every link planted below. A removal that followed
    // one of them would delete files here.
    MakeTree(Dir(), {"outside/keep", "outside/sub/keep"});
    const std::vector<std::string> outside = Snapshot(Dir() / "outside");
    // Both endings are run with both kinds of planting, since removing at once and removing in the
    // background must each stop at a link.
    for (const auto& [ending, skeletonIsALink] : {std::pair{Ending::Remove, false}, std::pair{Ending::Remove, true},
                                                  std::pair{Ending::InBackground, false},
                                                  std::pair{Ending::InBackground, true}}) {
        SCOPED_TRACE(ending == Ending::Remove ? "removed at once" : "removed in the background");
        SCOPED_TRACE(skeletonIsALink ? "the skeleton replaced by a link" : "links inside the skeleton");
        PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
        const fs::path skeleton = FolderPath(folder) / "skeleton";
        // The skeleton is still empty here, so a plain remove is enough to free its name for the
        // link. The removal then meets a link where it expects the directory it made itself.
        if (skeletonIsALink) {
            fs::remove(skeleton);
            fs::create_directory_symlink(Dir() / "outside", skeleton);
        } else {
            fs::create_directory(skeleton / "a");
            fs::create_directory_symlink(Dir() / "outside", skeleton / "a" / "dirlink");
            fs::create_symlink(Dir() / "outside" / "keep", skeleton / "filelink");
        }
        // A link directly in the window's folder, outside the skeleton, so that the removal of the
        // folder's other entries is covered too.
        fs::create_directory_symlink(Dir() / "outside", folder.Path() + "beside");
        const fs::path path = FolderPath(folder);
        End(folder, ending);
        EXPECT_TRUE(folder.Path().empty());
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        // After an ending in the background this wait must come before the snapshot: compared
        // earlier, "outside" could look whole only because the remover had not reached the links
        // yet.
        EXPECT_TRUE(GoesWithinAMinute(RootPath()));
        EXPECT_EQ(Snapshot(Dir() / "outside"), outside);
    }
}

TEST_F(PrivateScratchFolderTest, InTheBackgroundTheFolderMovesAsideAtOnceAndThenGoesWithTheRoot)
{
    // A skeleton big enough that its removal is still running when the call returns.
    std::deque<std::string> folders{""};
    // The 3000 parts fall into 30 sets of 100, since i / 100 runs from 0 to 29: the last entry is
    // "set29\part2999\". With the sets themselves that makes 3030 directories to remove.
    for (int i = 0; i < 3000; ++i)
        folders.push_back("set" + std::to_string(i / 100) + "\\part" + std::to_string(i) + "\\");
    // A second live window keeps the root in use, so the root must outlast the first removal.
    PrivateScratchFolder other = PrivateScratchFolder::Create(Root());
    PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
    CreateSkeleton(folder.SkeletonRoot(), folders, CodePage::Auto());
    const fs::path path = FolderPath(folder);

    folder.RemoveInBackground();
    EXPECT_TRUE(folder.Path().empty());
    EXPECT_TRUE(folder.SkeletonRoot().empty());
    // The name is free as soon as the call returns, however much is still to be deleted, because
    // the folder is renamed before it is emptied.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    // Beside the other window's folder, at most the one on its way, under a
    // name that no window makes for itself; a window that starts now leaves it.
    PrivateScratchFolder starting = PrivateScratchFolder::Create(Root());
    // Collects what belongs to neither live window. The window started just now also cleared
    // leftovers from the root, possibly while the removal was still at work.
    std::vector<std::string> going;
    for (const auto& entry : fs::directory_iterator(RootPath())) {
        const std::string name = entry.path().filename();
        if (name != FolderName(other) && name != FolderName(starting))
            going.push_back(name);
    }
    // Not exactly one: the remover may already have finished, and then there is nothing left to
    // find.
    EXPECT_LE(going.size(), 1u);
    for (const std::string& name : going)
        EXPECT_TRUE(name.starts_with("removing-") && name.size() == std::string("removing-").size() + 6) << name;

    // It goes; the others stay, and the root with them until the last one ends.
    for (const std::string& name : going)
        EXPECT_TRUE(GoesWithinAMinute(RootPath() / name));
    // ListTree gives names in order; the two random names come in either.
    std::vector<std::string> staying{FolderName(other) + "/", FolderName(other) + "/skeleton/",
                                     FolderName(starting) + "/", FolderName(starting) + "/skeleton/"};
    std::sort(staying.begin(), staying.end());
    // Shows that the clearing of leftovers by the new window and the background removal both left
    // the live folders whole, skeletons included.
    EXPECT_EQ(ListTree(RootPath()), staying);
    starting.Remove();
    // The last window ends in the background here, so the root has to be taken away by that
    // removal and can only be waited for.
    other.RemoveInBackground();
    EXPECT_TRUE(GoesWithinAMinute(RootPath()));
}

TEST_F(PrivateScratchFolderTest, InTheBackgroundAFolderOutsideTheRootGoesToo)
{
    MakeTree(Dir(), {"tmp/"});
    // Must be set before Create, which looks for the temporary directory when the root cannot be
    // used.
    const ScopedEnv tmpdir("TMPDIR", (Dir() / "tmp").c_str());
    // A plain file at the root's name makes the root unusable, which sends the folder to TMPDIR.
    WriteBytes(Dir() / "Vantrel", "no directory");
    PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
    ASSERT_FALSE(folder.IsBelowScratchRoot());
    CreateSkeleton(folder.SkeletonRoot(), {"", "a\\b\\"}, CodePage::Auto());
    const fs::path path = FolderPath(folder);
    folder.RemoveInBackground();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    // The loop may find nothing if the remover was quick. In the temporary directory, which other
    // programs share, the name on the way out starts with "Vantrel-", unlike below the root.
    for (const auto& entry : fs::directory_iterator(Dir() / "tmp")) {
        const std::string name = entry.path().filename();
        EXPECT_TRUE(name.starts_with("Vantrel-removing-")) << name;
        EXPECT_TRUE(GoesWithinAMinute(entry.path()));
    }
    EXPECT_TRUE(ListTree(Dir() / "tmp").empty());
    // The file that stood in the way is not the window's and has to survive both Create and the
    // removal.
    EXPECT_EQ(ReadBytes(Dir() / "Vantrel"), "no directory");
}

TEST_F(PrivateScratchFolderTest, FoldersOfTheWindowsOwnStandBesideTheSkeletonAndGoWithIt)
{
    PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
    // Whatever the umask lets through, the folders are the user's alone.
    const mode_t umaskBefore = ::umask(0);
    // With a umask of 0 nothing is masked out, so a folder made with a wider mode would show it
    // here. The second one is made under 077, which must not change the result.
    const std::string first = folder.MakeFolder("opened-");
    ::umask(077);
    const std::string second = folder.MakeFolder("opened-");
    ::umask(umaskBefore);
    for (const std::string& made : {first, second}) {
        SCOPED_TRACE(made);
        EXPECT_TRUE(made.starts_with(folder.Path() + "opened-")) << made;
        EXPECT_TRUE(made.ends_with('/'));
        // A load empties the skeleton, so a folder inside it would lose its copies when the next
        // archive is opened.
        EXPECT_FALSE(made.starts_with(folder.SkeletonRoot()));
        EXPECT_EQ(ModeOf(made), S_IFDIR | 0700);
        EXPECT_TRUE(ListTree(made).empty());
    }
    // The argument is only a prefix: asking twice for "opened-" gives two folders instead of the
    // same one again.
    EXPECT_NE(first, second);
    EXPECT_EQ(ListTree(folder.Path()).size(), 3u); // skeleton/ and the two
    WriteBytes(first + "copy.txt", "x");
    ::chmod((first + "copy.txt").c_str(), 0400); // read-only copies go as well

    const fs::path path = FolderPath(folder);
    folder.Remove();
    EXPECT_FALSE(fs::exists(path));
    // After Remove there is no folder to make anything in. Path() is empty, so the prefix on its
    // own would be a relative path in the current directory; the call has to throw instead.
    EXPECT_THROW(folder.MakeFolder("opened-"), FileError);
}

TEST_F(PrivateScratchFolderTest, AFolderOfTheWindowsOwnInAFolderThatIsGoneIsAnErrorNamingIt)
{
    // Someone empties the scratch root while the window runs: opening a file
    // from the list then says where the copy could not go.
    PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
    // Deletes by path, behind the object's back: it still holds its Path(), and only the next call
    // finds out.
    fs::remove_all(folder.Path());
    // Written out instead of EXPECT_THROW because the cause, the path and the text of the error
    // are checked as well.
    try {
        folder.MakeFolder("opened-");
        ADD_FAILURE() << "made a folder in a folder that is gone";
    } catch (const FileError& e) {
        EXPECT_EQ(e.GetCause(), FileError::Cause::FileNotFound);
        // The error names the folder that should have held the new one, not the new one, whose
        // random name would tell the user nothing.
        EXPECT_EQ(e.Path(), folder.Path());
        EXPECT_EQ(std::string(e.what()),
                  "Could not create a folder in \"" + folder.Path() + "\": No such file or directory.");
    }
    // The missing window folder must not be made again on the way; only the root is left.
    EXPECT_EQ(ListTree(Dir()), std::vector<std::string>{"Vantrel/"}) << "the failed attempt made something";
    // Ending a window whose folder has already gone is no error, and the root is still cleared
    // away.
    folder.Remove();
    EXPECT_TRUE(ListTree(Dir()).empty());
}

TEST_F(PrivateScratchFolderTest, TheFolderIsLockedForAsLongAsItLives)
{
    // The lambda's end is the end of the folder's life. The returned path is built before the
    // destructor runs, so it is still complete.
    const fs::path path = [&] {
        const PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
        // A lock by flock belongs to the open file description, so a second open of the same
        // directory competes with the window's own lock even within one process.
        const int fd = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        // LOCK_NB makes the refusal return at once; without it the test would wait forever for a
        // lock that it holds itself.
        EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(errno, EWOULDBLOCK);
        close(fd);
        return FolderPath(folder);
    }();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))); // the destructor removed it
}

TEST_F(PrivateScratchFolderTest, TwoWindowsInOneRootNeverTouchEachOther)
{
    PrivateScratchFolder first = PrivateScratchFolder::Create(Root());
    PrivateScratchFolder second = PrivateScratchFolder::Create(Root());
    ASSERT_NE(first.Path(), second.Path());
    CreateSkeleton(first.SkeletonRoot(), {"", "mine\\deep\\"}, CodePage::Auto());
    CreateSkeleton(second.SkeletonRoot(), {"", "theirs\\"}, CodePage::Auto());

    // A load in one empties its own skeleton only; a third window starting
    // takes neither for a leftover.
    EmptyFolder(second.SkeletonRoot());
    // Creating a window clears leftovers from the root, so this runs that step against two folders
    // whose windows are still alive.
    PrivateScratchFolder third = PrivateScratchFolder::Create(Root());
    EXPECT_EQ(ListTree(first.SkeletonRoot()), (std::vector<std::string>{"mine/", "mine/deep/"}));
    EXPECT_TRUE(ListTree(second.SkeletonRoot()).empty());

    // Each exit removes its own folder; the root goes with the last one.
    const std::string firstPath = first.Path();
    second.Remove();
    third.Remove();
    // With two of the three windows gone, the root still stands because the first one's folder is
    // in it, and that folder's skeleton is complete.
    EXPECT_EQ(ListTree(RootPath()),
              (std::vector<std::string>{FolderName(first) + "/", FolderName(first) + "/skeleton/",
                                        FolderName(first) + "/skeleton/mine/",
                                        FolderName(first) + "/skeleton/mine/deep/"}));
    first.Remove();
    EXPECT_FALSE(fs::exists(RootPath()));
}

TEST_F(PrivateScratchFolderTest, LeftoversOfKilledRunsGoAtTheStartAndNothingElse)
{
    // Each row fills a fresh root before a window starts there. `make` gets the root and a
    // directory outside it to point links at; `kept` is written relative to the root, in the form
    // ListTree gives.
    struct Row {
        const char* what;
        std::function<void(const fs::path& root, const fs::path& outside)> make;
        std::vector<std::string> kept; // what the root holds afterwards beside the new folder
        bool otherOwner = false;       // needs the right to give a directory away
    };
    // Held by the "running window" row until the row ends.
    int heldLock = -1;
    // What goes is the user's own directory that nobody holds locked, whatever its name; links,
    // plain files, locked folders and another user's directories stay.
    const std::vector<Row> rows = {
        {"a killed run's folder with its skeleton",
         [](const fs::path& root, const fs::path&) {
             // The note stands beside the skeleton, so the whole folder has to go and not just its
             // skeleton.
             MakeTree(root, {"window-dead01/skeleton/a/b/", "window-dead01/skeleton/a/stray", "window-dead01/note"});
         },
         {}},
        {"a skeleton of the layout before private folders",
         [](const fs::path& root, const fs::path&) { MakeTree(root, {"docs/img/", "other/"}); }, {}},
        {"a leftover holding links to outside",
         [](const fs::path& root, const fs::path& outside) {
             MakeTree(root, {"window-dead02/skeleton/"});
             fs::create_directory_symlink(outside, root / "window-dead02/skeleton/dirlink");
             fs::create_symlink(outside / "keep", root / "window-dead02/filelink");
         },
         {}},
        {"the folder of a window that still runs",
         [&heldLock](const fs::path& root, const fs::path&) {
             MakeTree(root, {"window-alive/skeleton/docs/"});
             // Plays the running window: the lock lasts as long as this descriptor is open, so it
             // is kept in heldLock until after Create has been checked.
             heldLock = open((root / "window-alive").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             ASSERT_EQ(flock(heldLock, LOCK_EX | LOCK_NB), 0);
         },
         {"window-alive/", "window-alive/skeleton/", "window-alive/skeleton/docs/"}},
        {"a link to a directory outside",
         [](const fs::path& root, const fs::path& outside) { fs::create_directory_symlink(outside, root / "link"); },
         {"link"}},
        {"a directory of another user",
         [](const fs::path& root, const fs::path&) {
             MakeTree(root, {"theirs/skeleton/"});
             // Only the outer directory is given away. That is enough to keep all of it, the
             // user's own skeleton inside included.
             ASSERT_EQ(lchown((root / "theirs").c_str(), kAnotherUser, kAnotherUser), 0);
         },
         {"theirs/", "theirs/skeleton/"}, true},
        {"a folder whose removal in the background was cut short",
         [](const fs::path& root, const fs::path&) { MakeTree(root, {"removing-dead03/skeleton/a/b/"}); }, {}},
        {"a folder being removed in the background right now",
         [&heldLock](const fs::path& root, const fs::path&) {
             MakeTree(root, {"removing-busy01/skeleton/docs/"});
             // The lock is all that tells this row from the one before the last: "removing-dead03"
             // goes because nobody holds it, this one stays.
             heldLock = open((root / "removing-busy01").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             ASSERT_EQ(flock(heldLock, LOCK_EX | LOCK_NB), 0);
         },
         {"removing-busy01/", "removing-busy01/skeleton/", "removing-busy01/skeleton/docs/"}},
        {"a plain file", [](const fs::path& root, const fs::path&) { WriteBytes(root / "file", "x"); }, {"file"}},
    };
    // Notes the rows that cannot run with the process's rights, so that the others still run and
    // the test reports itself as skipped only at the end.
    RowsLeftOut leftOut;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.otherOwner && !leftOut.Runs(row.what, WhyNoChownToAnotherUser()))
            continue;
        MakeTree(Dir(), {"outside/keep", "outside/sub/keep"});
        MakeRoot();
        row.make(RootPath(), Dir() / "outside");
        // Taken after `make`, so that Create and its clearing are the only things between the two
        // snapshots.
        const std::vector<std::string> outside = Snapshot(Dir() / "outside");

        PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
        ASSERT_TRUE(folder.IsBelowScratchRoot());
        // The new folder's random name can sort before or after the kept ones, so the list is put
        // together first and then sorted as ListTree sorts.
        std::vector<std::string> expected = row.kept;
        expected.push_back(FolderName(folder) + "/");
        expected.push_back(FolderName(folder) + "/skeleton/");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ListTree(RootPath()), expected);
        EXPECT_EQ(Snapshot(Dir() / "outside"), outside);

        folder.Remove();
        // Closing gives up the lock. The variable is then reset, or the next row would close the
        // same number again, which might by then belong to another open file.
        if (heldLock >= 0)
            close(heldLock);
        heldLock = -1;
        // Remove leaves a root that still holds something, so the rows with kept entries need this
        // before the next MakeRoot.
        fs::remove_all(RootPath());
        fs::remove_all(Dir() / "outside");
    }
    VANTREL_SKIP_WHEN(leftOut.Why());
}

TEST_F(PrivateScratchFolderTest, OurOwnRootOpenToOthersIsMadePrivate)
{
    // Covers access for the group alone, for others alone and for everyone, the sticky and
    // set-group-ID bits, and 0500, where the owner may not write. All of them must end as plain
    // 0700.
    for (const mode_t mode : {0710u, 0750u, 0755u, 0702u, 0777u, 01777u, 02700u, 0500u}) {
        // The trace shows the mode in decimal: 0710 appears as 456.
        SCOPED_TRACE(std::to_string(mode));
        MakeRoot();
        // Set by chmod because the umask would take bits away from a mode given when the directory
        // is made.
        ASSERT_EQ(chmod(RootPath().c_str(), mode), 0);
        PrivateScratchFolder folder = PrivateScratchFolder::Create(Root());
        EXPECT_TRUE(folder.IsBelowScratchRoot());
        EXPECT_EQ(ModeOf(RootPath()), S_IFDIR | 0700);
        ExpectPrivateFolderWithSkeleton(folder);
        folder.Remove();
        // The root goes with the last window even though it stood there before Create.
        EXPECT_FALSE(fs::exists(RootPath()));
    }
}

// A scratch root that cannot be ours alone, or takes no folder, and what stands
// there instead.
struct UnusableRoot {
    const char* name;
    // Gets the directory that holds the root, for anything the root should point to, and the
    // root's own path, where nothing exists yet.
    std::function<void(const fs::path& dir, const fs::path& root)> make;
    bool immutable = false; // made immutable afterwards: as a read-only or full file system, it takes nothing
    bool otherOwner = false;  // needs the right to give a directory away
};

// GoogleTest finds this by its name and the argument's type; without it a failure would print the
// struct as raw bytes.
void PrintTo(const UnusableRoot& root, std::ostream* os) { *os << root.name; }

// Each name becomes part of a test's name, so it must be unique and made of letters, digits and
// underscores only.
const UnusableRoot kUnusableRoots[] = {
    {"LinkToOwnDirectory",
     [](const fs::path& dir, const fs::path& root) {
         // The target is the user's own and has mode 0700, so the link is the only thing wrong
         // with this root.
         MakeTree(dir / "target", {"keep", "sub/"});
         fs::permissions(dir / "target", fs::perms::owner_all, fs::perm_options::replace);
         fs::create_directory_symlink("target", root);
     }},
    {"DanglingLink", [](const fs::path&, const fs::path& root) { fs::create_directory_symlink("elsewhere", root); }},
    {"OtherOwner",
     [](const fs::path&, const fs::path& root) {
         // The folder looks like a killed window's leftover, but in another user's root even that
         // has to stay.
         MakeTree(root, {"keep", "window-theirs/skeleton/"});
         fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace);
         for (const char* p : {"", "keep", "window-theirs", "window-theirs/skeleton"})
             ASSERT_EQ(lchown((root / p).c_str(), kAnotherUser, kAnotherUser), 0);
     },
     false, true},
    {"OtherOwnerOpenToEveryone",
     [](const fs::path&, const fs::path& root) {
         // Everyone may create entries here, as in a shared temporary directory. The root must
         // therefore be refused for its owner, not because making a folder in it fails.
         fs::create_directory(root);
         ASSERT_EQ(chmod(root.c_str(), 01777), 0);
         ASSERT_EQ(lchown(root.c_str(), kAnotherUser, kAnotherUser), 0);
     },
     false, true},
    {"PlainFile", [](const fs::path&, const fs::path& root) { WriteBytes(root, "keep"); }},
    {"OwnRootThatTakesNoFolder",
     [](const fs::path&, const fs::path& root) {
         // Owner and mode are as they should be, so this root passes those checks and is given up
         // only when the folder cannot be made in it.
         MakeTree(root, {"keep", "sub/"});
         fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace);
     },
     true},
};

// Runs the one test below once for each entry of kUnusableRoots, with the directories of
// ScratchTest.
class UnusableScratchRootTest : public ScratchTest, public ::testing::WithParamInterface<UnusableRoot> {};

TEST_P(UnusableScratchRootTest, GivesAFolderInTheTemporaryDirectoryAndIsLeftUntouched)
{
    if (GetParam().otherOwner) {
        VANTREL_SKIP_WHEN(WhyNoChownToAnotherUser());
    }
    MakeTree(Dir(), {"tmp/"});
    const ScopedEnv tmpdir("TMPDIR", (Dir() / "tmp").c_str());
    // The root gets a parent of its own, apart from "tmp", so that one snapshot covers the root
    // and its neighbours, such as the link's target, without the window's folder.
    fs::create_directory(Dir() / "box");
    const fs::path root = Dir() / "box" / "Vantrel";
    GetParam().make(Dir() / "box", root);
    // Filled only for the row that asks for it, and declared at the level of the test so that it
    // lives past the last snapshot.
    std::optional<ScopedImmutable> immutable;
    if (GetParam().immutable && !immutable.emplace(root).Holds())
        GTEST_SKIP() << "the file system or the process's rights refuse the immutable attribute";
    const std::vector<std::string> before = Snapshot(Dir() / "box");

    PrivateScratchFolder folder = PrivateScratchFolder::Create(root.string() + "/");
    EXPECT_FALSE(folder.IsBelowScratchRoot());
    ExpectPrivateFolderWithSkeleton(folder);
    EXPECT_EQ(FolderPath(folder).parent_path(), Dir() / "tmp");
    // The temporary directory belongs to all programs, so the name there says whose folder it is:
    // "Vantrel-window-" instead of "window-".
    EXPECT_TRUE(FolderName(folder).starts_with("Vantrel-window-")) << folder.Path();
    EXPECT_EQ(Snapshot(Dir() / "box"), before);

    // The tree works there as it would below the root.
    CreateSkeleton(folder.SkeletonRoot(), {"", "docs\\"}, CodePage::Auto());
    EXPECT_EQ(ListTree(folder.SkeletonRoot()), std::vector<std::string>{"docs/"});

    folder.Remove();
    EXPECT_TRUE(ListTree(Dir() / "tmp").empty());
    EXPECT_EQ(Snapshot(Dir() / "box"), before);
    lchown(root.c_str(), 0, 0); // lets the test directory go
}

// The last part of each test's name comes from the row, as in ".../PlainFile", instead of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Roots, UnusableScratchRootTest, ::testing::ValuesIn(kUnusableRoots),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PrivateScratchFolderTest, ARootWhoseAccessCannotBeMadePrivateGivesAFolderElsewhere)
{
    // procfs refuses every change of mode, even to the owner of the directory.
    const std::string root = "/proc/" + std::to_string(getpid()) + "/";
    // The test means something only if the directory is open to others to begin with; 077 picks
    // out the bits of group and others.
    ASSERT_NE(ModeOf(root) & 077, 0u);
    MakeTree(Dir(), {"tmp/"});
    const ScopedEnv tmpdir("TMPDIR", (Dir() / "tmp").c_str());
    PrivateScratchFolder folder = PrivateScratchFolder::Create(root);
    EXPECT_FALSE(folder.IsBelowScratchRoot());
    ExpectPrivateFolderWithSkeleton(folder);
    EXPECT_EQ(FolderPath(folder).parent_path(), Dir() / "tmp");
    // The mode is as open as before: the change was refused, and the folder went elsewhere for
    // that reason.
    EXPECT_NE(ModeOf(root) & 077, 0u);
}

} // namespace
} // namespace vantrel::test
