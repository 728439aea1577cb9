// SPDX-License-Identifier: GPL-3.0-or-later
// What stands at a destination's name, under each of the three rules: which
// file is made, what becomes of what stood there, and that nothing outside is
// ever written or waited for through it.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FifoHangGuard.h"
#include "ForkedChild.h"
#include "ScratchTestSupport.h"
#include "TestFiles.h"
#include "WhatStands.h"
#include "base/Error.h"
#include "base/File.h"
#include "unpack/DestinationFile.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::PlainFile;
using test::Standing;
using test::TestDir;
using test::WhatStands;
using test::WriteBytes;

// Each check plants something in a fresh scratch tree, asks CreateDestinationFile for a file at or
// beside it, and compares the directory and the files outside with what was expected. Making a
// file takes two steps: the content goes to the PendingFile's Out(), and only Name() gives the
// file its final path, so a conflict can be answered at creation or at naming. The checks of the
// overwrite rules are plain functions without parameters, which lets OnEveryRoute run them once
// for each naming route open to this process. The route in use is shared state, set by ScopedRoute
// and cleared when it ends.
TEST(DestinationFileTest, NumberedNamesGoBeforeTheExtensionOfTheLastPiece)
{
    struct Case {
        const char* path;
        int n;
        const char* numbered;
    };
    // Only the last dot of the last piece starts an extension, and not when it is the first
    // character. "out.d/readme" has its dot in the directory, so the number goes to the end;
    // "a.tar.gz" splits before ".gz"; "a." keeps its bare dot behind the number.
    const Case cases[] = {
        {"a.txt", 2, "a (2).txt"},          {"out/d/a.txt", 3, "out/d/a (3).txt"},
        {"a", 2, "a (2)"},                  {".profile", 2, ".profile (2)"},
        {"out/.profile", 2, "out/.profile (2)"}, {"a.tar.gz", 2, "a.tar (2).gz"},
        {"out.d/readme", 2, "out.d/readme (2)"}, {"x y", 10, "x y (10)"},
        {"a.", 2, "a (2)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NumberedName(c.path, c.n), c.numbered);
    }
}

/// The scene: dir/out holds what stands at "a.txt" (and maybe "a (2).txt"),
/// dir/victim.txt is the user's file outside, dir/x.snarv the archive.
struct Scene {
    // Declared before the paths below, whose initialisers are built from it.
    TestDir dir;
    fs::path out = dir.Path() / "out";
    std::string victim = dir / "victim.txt";
    std::string archive = dir / "x.snarv";
    // Leaves `out` empty, so whatever WhatStands finds there later was planted or made by the test
    // itself.
    Scene()
    {
        fs::create_directory(out);
        WriteBytes(victim, "victim");
        WriteBytes(archive, "the archive");
    }
    // Reads the identity anew at each call and dereferences the result unchecked, so the archive
    // must still be at its path.
    FileIdentity Archive() const { return *File::IdentityOf(archive); }
};

// `plant` is a plain function pointer: its lambdas capture nothing and get the scene and the full
// path as arguments. An empty `standing` marks the directory, which is listed as "a.txt/" with an
// empty description, so the checks look under that key instead of "a.txt".
struct Planted {
    const char* label;
    void (*plant)(const Scene& scene, const std::string& name);
    std::string standing; ///< WhatStands' word for it afterwards, when it is left
};

// The order matters, because other checks pick entries by index: 0 the plain file, 1 the link, 2
// the dangling link, 3 the second name, 4 the FIFO, 6 the archive. An entry put in before the end
// shifts them. The vector is built once, so pointers to its elements stay good.
const std::vector<Planted>& ThingsAtTheName()
{
    // The two hard links expect a count of 2, the file outside and the name planted in `out`, so
    // losing either name shows even where the bytes are unchanged.
    static const std::vector<Planted> things = {
        {"a plain file", [](const Scene&, const std::string& at) { WriteBytes(at, "old"); }, PlainFile("old")},
        {"a link to the user's file", [](const Scene& s, const std::string& at) { fs::create_symlink(s.victim, at); },
         "link:"},
        {"a dangling link", [](const Scene& s, const std::string& at) { fs::create_symlink(s.dir / "nowhere", at); },
         "link:"},
        {"a second name of the user's file", [](const Scene& s, const std::string& at) { fs::create_hard_link(s.victim, at); },
         "file(2 links):victim"},
        {"a FIFO", [](const Scene&, const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "fifo"},
        {"a directory", [](const Scene&, const std::string& at) { fs::create_directory(at); }, ""},
        {"the archive itself", [](const Scene& s, const std::string& at) { fs::create_hard_link(s.archive, at); },
         "file(2 links):the archive"},
    };
    return things;
}

/// The new file's content written through what CreateDestinationFile returned,
/// and the name it then got.
std::string MadeAt(std::variant<PendingFile, LeftStanding>& made)
{
    // Throws std::bad_variant_access when creation already answered LeftStanding, so callers use
    // this only where a file must have been made.
    PendingFile& file = std::get<PendingFile>(made);
    file.Out().Write("new", 3);
    // The destination's name is taken only here, after the content is written. A refusal comes
    // back as a value, while a failing system call arrives as a FileError.
    std::variant<std::string, LeftStanding> named = file.Name();
    // Every refusal other than TheArchive is told as what stands, LeftStanding::Changed included;
    // a check that cares about that one has to look at the variant itself.
    if (const LeftStanding* left = std::get_if<LeftStanding>(&named))
        return *left == LeftStanding::TheArchive ? "<the archive>" : "<what stands>";
    return std::get<std::string>(named);
}

std::string Described(const Standing& standing, const std::string& name)
{
    // A missing name gets a word of its own, so that it cannot be mistaken for a directory, whose
    // description is empty.
    const auto found = standing.find(name);
    if (found == standing.end())
        return "<nothing>";
    // A link is told by its kind; where it points is the victim's check.
    return found->second.starts_with("link:") ? "link:" : found->second;
}

/// The routes to a name that this process can take: the one it found, and
/// every one after it in the order it tries them (the hidden name always).
std::vector<NamingRoute> RoutesHere()
{
    std::vector<NamingRoute> routes;
    // The comparison needs the enumerators declared in the order in which the routes are tried. If
    // the process found ThroughProc, ByDescriptor is left out and two routes remain.
    for (const NamingRoute route : {NamingRoute::ByDescriptor, NamingRoute::ThroughProc, NamingRoute::HiddenName})
        if (route >= UsedNamingRoute())
            routes.push_back(route);
    return routes;
}

// The labels only go into failure traces; the return after the switch serves a value that is none
// of the enumerators.
const char* Label(NamingRoute route)
{
    switch (route) {
    case NamingRoute::ByDescriptor: return "linked by descriptor";
    case NamingRoute::ThroughProc: return "linked through /proc";
    case NamingRoute::HiddenName: return "under a hidden name";
    }
    return "?";
}

/// Every later file takes `route` while it lives.
struct ScopedRoute {
    explicit ScopedRoute(NamingRoute route) { SetNamingRouteForTests(route); }
    // Clears the override instead of bringing back an earlier one, so two of these must not be
    // nested. As a destructor it also runs when a check throws or returns early.
    ~ScopedRoute() { SetNamingRouteForTests(std::nullopt); }
    // A copy's destructor would clear the route while the first object still counts on it.
    ScopedRoute(const ScopedRoute&) = delete;
    ScopedRoute& operator=(const ScopedRoute&) = delete;
};

/// Runs `check` once for every route to a name.
void OnEveryRoute(void (*check)())
{
    // The list of routes is built once, before the first override is set.
    for (const NamingRoute route : RoutesHere()) {
        SCOPED_TRACE(Label(route));
        const ScopedRoute scoped(route);
        // A fatal assertion only returns from `check`, so the remaining routes are still tried
        // after one has failed.
        check();
    }
}

// Under Never the answer comes from CreateDestinationFile itself, before there is anything to
// write to. The archive's second name is no special case here: it is reported as WhatStands, like
// the rest.
void NeverLeavesWhateverStandsThere()
{
    for (const Planted& thing : ThingsAtTheName()) {
        SCOPED_TRACE(thing.label);
        const Scene scene;
        const std::string at = scene.out / "a.txt";
        thing.plant(scene, at);
        // Opening a FIFO that nobody has open at the other end can block for ever. The guard
        // watches over the call, and Fired() must stay false.
        const test::FifoHangGuard guard(at);
        std::variant<PendingFile, LeftStanding> made =
            CreateDestinationFile(AT_FDCWD, at, at, scene.Archive(), Overwrite::Never);
        EXPECT_FALSE(guard.Fired());
        // Fatal, because the std::get below would throw on the other alternative.
        ASSERT_TRUE(std::holds_alternative<LeftStanding>(made));
        // A dangling link has to count as standing too, though a test that follows links would
        // find nothing there.
        EXPECT_EQ(std::get<LeftStanding>(made), LeftStanding::WhatStands);
        const Standing after = WhatStands(scene.out);
        EXPECT_EQ(Described(after, thing.standing.empty() ? "a.txt/" : "a.txt"),
                  thing.standing.empty() ? "" : thing.standing);
        EXPECT_EQ(test::ReadBytes(scene.victim), "victim");
        EXPECT_EQ(test::ReadBytes(scene.archive), "the archive");
    }
    // Where nothing stands, the file is made.
    const Scene scene;
    // The path used for the file and the path used for telling are separate arguments: the file
    // appears in `out`, while Name() answers with "shown/a.txt".
    std::variant<PendingFile, LeftStanding> made =
        CreateDestinationFile(AT_FDCWD, scene.out / "a.txt", "shown/a.txt", scene.Archive(), Overwrite::Never);
    EXPECT_EQ(MadeAt(made), "shown/a.txt");
    EXPECT_EQ(WhatStands(scene.out), (Standing{{"a.txt", PlainFile("new")}}));
}

// Each of the seven things at "a.txt" is combined with three states of "a (2).txt": free, a
// dangling link, a FIFO. When it is free the new file becomes number 2, otherwise number 3, so a
// link to nowhere uses up a number as well.
void KeepBothWritesBesideWhateverStandsThereAndNeverThroughIt()
{
    for (const Planted& first : ThingsAtTheName()) {
        // What stands at "a (2).txt" as well: the first free number is taken.
        for (const Planted* second : {static_cast<const Planted*>(nullptr), &ThingsAtTheName()[2],
                                      &ThingsAtTheName()[4]}) {
            SCOPED_TRACE(std::string(first.label) + (second ? std::string(" and ") + second->label : ""));
            const Scene scene;
            const std::string at = scene.out / "a.txt";
            first.plant(scene, at);
            if (second)
                second->plant(scene, scene.out / "a (2).txt");
            const test::FifoHangGuard guard(at);
            const test::FifoHangGuard guard2(scene.out / "a (2).txt");
            // Relative to a held directory, as an unpack creates its files.
            const int dirFd = ::open(scene.out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(dirFd, 0);
            // The number must reach both names: "a (2).txt" relative to dirFd for the file, and
            // "shown/a (2).txt" for the path that is told.
            std::variant<PendingFile, LeftStanding> made =
                CreateDestinationFile(dirFd, "a.txt", "shown/a.txt", scene.Archive(), Overwrite::KeepBoth);
            const std::string expected = second ? "shown/a (3).txt" : "shown/a (2).txt";
            // Name() is called inside MadeAt, so dirFd is still open when the file gets its name.
            EXPECT_EQ(MadeAt(made), expected);
            ::close(dirFd);
            EXPECT_FALSE(guard.Fired());
            EXPECT_FALSE(guard2.Fired());
            const Standing after = WhatStands(scene.out);
            // Dropping the six characters of "shown/" turns the told path into the name within
            // `out`: "shown/a (3).txt" is looked up as "a (3).txt".
            EXPECT_EQ(Described(after, expected.substr(6)), PlainFile("new"));
            EXPECT_EQ(Described(after, first.standing.empty() ? "a.txt/" : "a.txt"),
                      first.standing.empty() ? "" : first.standing);
            EXPECT_EQ(test::ReadBytes(scene.victim), "victim");
            EXPECT_EQ(test::ReadBytes(scene.archive), "the archive");
            // The planted entries and the new file, nothing more: a hidden name left behind would
            // raise the count.
            EXPECT_EQ(after.size(), second ? 3u : 2u);
        }
    }
}

// The calls here leave out the overwrite argument, so they also pin down that replacing is the
// default. What goes is the name alone: a link is removed, not the file it leads to.
void ReplaceRemovesWhatStandsButADirectoryOrTheArchive()
{
    for (const Planted& thing : ThingsAtTheName()) {
        SCOPED_TRACE(thing.label);
        const Scene scene;
        const std::string at = scene.out / "a.txt";
        thing.plant(scene, at);
        const test::FifoHangGuard guard(at);
        // Both exceptions are recognised by their `standing` text, so a change to those words in
        // ThingsAtTheName has to be made here as well.
        const bool isDirectory = thing.standing.empty();
        const bool isArchive = thing.standing == "file(2 links):the archive";
        // Both are found as the written file is to get the name, and it is discarded.
        if (isDirectory) {
            // Creation and naming share one try block, since the check accepts the error from
            // either step.
            try {
                std::variant<PendingFile, LeftStanding> made = CreateDestinationFile(AT_FDCWD, at, at, scene.Archive());
                MadeAt(made);
                ADD_FAILURE() << "a file took the name of a directory";
            } catch (const FileError& e) {
                EXPECT_EQ(std::string(e.what()), "Could not create \"" + at + "\": Is a directory.");
            }
            // The directory is still there, and the discarded file left no name beside it.
            EXPECT_EQ(WhatStands(scene.out), (Standing{{"a.txt/", ""}}));
            continue;
        }
        std::variant<PendingFile, LeftStanding> made = CreateDestinationFile(AT_FDCWD, at, at, scene.Archive());
        EXPECT_FALSE(guard.Fired());
        if (isArchive) {
            EXPECT_EQ(MadeAt(made), "<the archive>");
            EXPECT_EQ(WhatStands(scene.out), (Standing{{"a.txt", "file(2 links):the archive"}}));
            continue;
        }
        EXPECT_EQ(MadeAt(made), at);
        EXPECT_EQ(WhatStands(scene.out), (Standing{{"a.txt", PlainFile("new")}}));
        // Had the new content gone through the link or the second name, the user's file would now
        // read "new".
        EXPECT_EQ(test::ReadBytes(scene.victim), "victim");
    }
}

TEST(DestinationFileTest, NeverLeavesWhateverStandsThere) { OnEveryRoute(NeverLeavesWhateverStandsThere); }

TEST(DestinationFileTest, KeepBothWritesBesideWhateverStandsThereAndNeverThroughIt)
{
    OnEveryRoute(KeepBothWritesBesideWhateverStandsThereAndNeverThroughIt);
}

TEST(DestinationFileTest, ReplaceRemovesWhatStandsButADirectoryOrTheArchive)
{
    OnEveryRoute(ReplaceRemovesWhatStandsButADirectoryOrTheArchive);
}

TEST(DestinationFileTest, WhatCannotBeRemovedOrNumberedFailsNamingTheFileAndLeavesWhatStands)
{
    {
        SCOPED_TRACE("KeepBoth, and every numbered name is taken");
        const Scene scene;
        WriteBytes(scene.out / "a.txt", "old");
        // Together with "a.txt" this takes 9,999 names. The highest number tried is 9999, so the
        // search has to end in an error instead of going on to 10000.
        for (int n = 2; n <= 9999; ++n)
            WriteBytes(NumberedName(scene.out / "a.txt", n), "old");
        const std::size_t before = WhatStands(scene.out).size();
        try {
            std::variant<PendingFile, LeftStanding> made = CreateDestinationFile(
                AT_FDCWD, scene.out / "a.txt", "shown/a.txt", scene.Archive(), Overwrite::KeepBoth);
            MadeAt(made);
            ADD_FAILURE() << "made a file beside 9,999 of its names";
        } catch (const FileError& e) {
            // The error names the last candidate, not the name first asked for, and uses the shown
            // path instead of the scratch directory's.
            EXPECT_EQ(e.Path(), "shown/a (9999).txt");
            EXPECT_EQ(std::string(e.what()), "Could not create \"shown/a (9999).txt\": File exists.");
        }
        // An unchanged count means that the file which found no name did not stay behind under a
        // hidden one.
        EXPECT_EQ(WhatStands(scene.out).size(), before);
        EXPECT_EQ(test::ReadBytes(scene.out / "a (9999).txt"), "old");
    }
    {
        SCOPED_TRACE("Replace, and what stands cannot be removed");
        const Scene scene;
        const std::string at = scene.out / "a.txt";
        WriteBytes(at, "old");
        // Declared after the scene and so destroyed before it, which ends the attribute's hold
        // before the scratch directory is cleared away.
        const test::ScopedImmutable immutable(at);
        // Skipping returns from the whole test function, so this block has to stay the last: one
        // placed after it would not run where the attribute is refused.
        if (!immutable.Holds())
            GTEST_SKIP() << "the file system or the process's rights refuse the immutable attribute";
        try {
            std::variant<PendingFile, LeftStanding> made =
                CreateDestinationFile(AT_FDCWD, at, "shown/a.txt", scene.Archive());
            MadeAt(made);
            ADD_FAILURE() << "replaced a file that cannot be removed";
        } catch (const FileError& e) {
            // "Operation not permitted" is the text of EPERM, which must be classed as
            // AccessDenied. The message says "replace" here, where the directory and the used-up
            // numbers say "create".
            EXPECT_EQ(e.GetCause(), FileError::Cause::AccessDenied);
            EXPECT_EQ(e.Path(), "shown/a.txt");
            EXPECT_EQ(std::string(e.what()), "Could not replace \"shown/a.txt\": Operation not permitted.");
        }
        EXPECT_EQ(WhatStands(scene.out), (Standing{{"a.txt", PlainFile("old")}}));
    }
}

/// Writes "new" into what CreateDestinationFile made for `name` in `dir`,
/// lets `meanwhile` act before the name is given, and returns what Name() said.
std::string NamedAfter(const fs::path& dir, const std::string& name, const FileIdentity& archive, Overwrite overwrite,
                       const std::function<void()>& meanwhile, DestinationNames* names = nullptr)
{
    // ASSERT_GE needs a function returning void, so a failed open is only recorded here and the
    // run goes on with the bad descriptor.
    const int dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(dirFd, 0);
    // Declared outside the inner block so that the answer outlives the PendingFile, which is
    // destroyed before dirFd is closed.
    std::string said;
    {
        std::variant<PendingFile, LeftStanding> made =
            CreateDestinationFile(dirFd, name, "shown/" + name, archive, overwrite, names);
        // On this branch nothing is written and `meanwhile` is not called. The words differ from
        // the refusals below, so a test can tell an early refusal from one made at naming.
        if (std::holds_alternative<LeftStanding>(made)) {
            said = "<left before writing>";
        } else {
            PendingFile& file = std::get<PendingFile>(made);
            file.Out().Write("new", 3);
            meanwhile();
            std::variant<std::string, LeftStanding> named = file.Name();
            if (const std::string* path = std::get_if<std::string>(&named))
                said = *path;
            else
                said = std::get<LeftStanding>(named) == LeftStanding::TheArchive ? "<the archive>" : "<what stands>";
        }
    }
    ::close(dirFd);
    return said;
}

// The name is still free when CreateDestinationFile looks at it, so the decision has to be made
// again in Name(). An early refusal would give other words and fail the comparison.
void WhatAppearsWhileTheFileIsWrittenIsNeverReplacedUnlessAsked()
{
    struct Case {
        const char* label;
        Overwrite overwrite;
        std::size_t planted; ///< ThingsAtTheName()
        const char* said;
        std::string standing; ///< at a.txt afterwards
    };
    const Case cases[] = {
        {"-n, a plain file", Overwrite::Never, 0, "<what stands>", PlainFile("old")},
        {"-n, a link", Overwrite::Never, 1, "<what stands>", "link:"},
        {"-n, a FIFO", Overwrite::Never, 4, "<what stands>", "fifo"},
        {"-k, a plain file", Overwrite::KeepBoth, 0, "shown/a (2).txt", PlainFile("old")},
        {"-k, a link", Overwrite::KeepBoth, 1, "shown/a (2).txt", "link:"},
        {"replace, a link", Overwrite::Replace, 1, "shown/a.txt", PlainFile("new")},
        {"replace, a second name of the user's file", Overwrite::Replace, 3, "shown/a.txt", PlainFile("new")},
        {"replace, the archive", Overwrite::Replace, 6, "<the archive>", "file(2 links):the archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Scene scene;
        const std::string at = scene.out / "a.txt";
        // Set up while the name is still empty, because the FIFO is planted only inside
        // NamedAfter.
        const test::FifoHangGuard guard(at);
        // The archive's identity is read before the planting. In the last case the archive gains a
        // second link after that, and it must still be recognised although its link count has
        // changed.
        const std::string said = NamedAfter(scene.out, "a.txt", scene.Archive(), c.overwrite,
                                            [&] { ThingsAtTheName()[c.planted].plant(scene, at); });
        EXPECT_FALSE(guard.Fired());
        EXPECT_EQ(said, c.said);
        const Standing after = WhatStands(scene.out);
        EXPECT_EQ(Described(after, "a.txt"), c.standing);
        // The new file went only where it was said to go, and no hidden name is left.
        EXPECT_EQ(after.size(), c.overwrite == Overwrite::KeepBoth ? 2u : 1u);
        if (c.overwrite == Overwrite::KeepBoth) {
            EXPECT_EQ(Described(after, "a (2).txt"), PlainFile("new"));
        }
        EXPECT_EQ(test::ReadBytes(scene.victim), "victim");
        EXPECT_EQ(test::ReadBytes(scene.archive), "the archive");
    }
}

TEST(DestinationFileTest, WhatAppearsWhileTheFileIsWrittenIsNeverReplacedUnlessAsked)
{
    OnEveryRoute(WhatAppearsWhileTheFileIsWrittenIsNeverReplacedUnlessAsked);
}

// `asked` is the identity of the file that may be replaced. Name() goes ahead if that very file
// still stands there unchanged or if the name is free, and otherwise answers Changed and leaves
// what it found.
void ReplacesOnlyTheFileItWasToldOf()
{
    struct Case {
        const char* label;
        void (*meanwhile)(const std::string& at); // while the new file is written
        const char* said;
        const char* bytes; // at the name afterwards
    };
    // In the third case the inode stays the same and the file grows from 10 to 18 bytes, so the
    // edit does not show in the time stamps alone, which may be coarse.
    const Case cases[] = {
        {"the file it was told of stands there", [](const std::string&) {}, "shown/a.txt", "new"},
        {"another file renamed into its place",
         [](const std::string& at) {
             // Written under another name and then renamed over the first, so that the name leads
             // to a different inode instead of the old one with new bytes.
             WriteBytes(at + ".other", "another");
             fs::rename(at + ".other", at);
         },
         "<changed>", "another"},
        {"the same file written to", [](const std::string& at) { WriteBytes(at, "the user's, edited"); }, "<changed>",
         "the user's, edited"},
        {"removed: the name is free", [](const std::string& at) { fs::remove(at); }, "shown/a.txt", "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Scene scene;
        const std::string at = scene.out / "a.txt";
        WriteBytes(at, "the user's");
        struct stat st {};
        // lstat describes the name itself, so a link would be identified as a link and not as its
        // target.
        ASSERT_EQ(::lstat(at.c_str(), &st), 0);
        const FileIdentity asked = IdentityOfStat(st);
        std::string said;
        {
            // Passed by address, `asked` is declared outside this block and so outlives the
            // PendingFile. Creation must succeed although a file stands there, since the
            // comparison is due at naming.
            std::variant<PendingFile, LeftStanding> made = CreateDestinationFile(
                AT_FDCWD, at, "shown/a.txt", scene.Archive(), Overwrite::Replace, nullptr, &asked);
            PendingFile& file = std::get<PendingFile>(made);
            file.Out().Write("new", 3);
            c.meanwhile(at);
            const std::variant<std::string, LeftStanding> named = file.Name();
            if (const std::string* path = std::get_if<std::string>(&named))
                said = *path;
            else
                said = std::get<LeftStanding>(named) == LeftStanding::Changed ? "<changed>" : "<other>";
        }
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(test::ReadBytes(at), c.bytes);
        // Neither the new file nor the one it took the place of is left under another name.
        EXPECT_EQ(test::ListTree(scene.out), std::vector<std::string>{"a.txt"});
    }
}

TEST(DestinationFileTest, ReplacingTheFileTheUserWasAskedAboutReplacesThatFileAlone)
{
    OnEveryRoute(ReplacesOnlyTheFileItWasToldOf);
}

// A DestinationNames object carries the numbering of one run from call to call. Whatever it
// remembers, a name that is taken on disk must be stepped over.
TEST(DestinationFileTest, KeepBothGoesOnFromTheLastNumberAndSkipsNamesTakenBeforehand)
{
    const Scene scene;
    for (const char* taken : {"a.txt", "a (2).txt", "a (4).txt", "a (6).txt"})
        WriteBytes(scene.out / taken, "the user's");
    const auto none = [] {};
    std::vector<std::string> given;
    {
        DestinationNames run;
        // Gives 3, 5, 7 and 8: numbers 2, 4 and 6 belong to the user's files and are skipped, and
        // the earlier results are taken as well.
        for (int k = 0; k < 4; ++k)
            given.push_back(NamedAfter(scene.out, "a.txt", scene.Archive(), Overwrite::KeepBoth, none, &run));
        // Another name of the same run starts at the name itself.
        given.push_back(NamedAfter(scene.out, "b.txt", scene.Archive(), Overwrite::KeepBoth, none, &run));
        // A number taken while the run goes on is skipped as well.
        WriteBytes(scene.out / "a (9).txt", "the user's");
        // The last number given was 8 and 9 has just been taken on disk, so this call gets 10.
        given.push_back(NamedAfter(scene.out, "a.txt", scene.Archive(), Overwrite::KeepBoth, none, &run));
    }
    {
        // A second run finds the numbers the first gave.
        DestinationNames second;
        // It has no memory of the first run, yet 2 to 10 are all taken on disk by now, so it
        // arrives at 11.
        given.push_back(NamedAfter(scene.out, "a.txt", scene.Archive(), Overwrite::KeepBoth, none, &second));
    }
    EXPECT_EQ(given, (std::vector<std::string>{"shown/a (3).txt", "shown/a (5).txt", "shown/a (7).txt",
                                               "shown/a (8).txt", "shown/b.txt", "shown/a (10).txt",
                                               "shown/a (11).txt"}));
    for (const char* taken : {"a.txt", "a (2).txt", "a (4).txt", "a (6).txt", "a (9).txt"})
        EXPECT_EQ(test::ReadBytes(scene.out / taken), "the user's") << taken;
    // "a.txt", the ten numbers from 2 to 11, and "b.txt".
    EXPECT_EQ(WhatStands(scene.out).size(), 12u);
}

TEST(DestinationFileTest, OnlyOurOwnHiddenNamesAreTakenForUnfinishedFiles)
{
    struct Case {
        const char* name;
        bool ours;
    };
    // A match needs the exact prefix with its leading dot and then sixteen characters; the
    // accepted ones here are lower-case letters and digits from 2 to 7. Being too generous would
    // be costly, as a plain file with a matching name may be deleted by a later run.
    const Case cases[] = {
        {".vantrel-unfinished-abcdefghijklmnop", true},
        {".vantrel-unfinished-234567abcdefwxyz", true},
        {".vantrel-unfinished-abcdefghijklmno", false},   // one short
        {".vantrel-unfinished-abcdefghijklmnopq", false}, // one more
        {".vantrel-unfinished-ABCDEFGHIJKLMNOP", false},
        {".vantrel-unfinished-abcdefgh1jklmnop", false},  // 1 is no letter of ours
        {"vantrel-unfinished-abcdefghijklmnop", false},
        {".vantrel-unfinished-abcdefghijklmnop.txt", false},
        {".vantrel-unfinished-abcdefgh/jklmnop", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUnfinishedFileName(c.name), c.ours);
    }
}

TEST(DestinationFileTest, WhatAKilledRunLeftIsRemovedByTheNextRunAndNothingElse)
{
    const Scene scene;
    // A run killed while it wrote under a hidden name.
    const int status = test::ExitStatusOfChild([&] {
        // Forces a route that has a name in the directory while the file is being written. The
        // setting is made in the forked child and does not reach the parent.
        SetNamingRouteForTests(NamingRoute::HiddenName);
        std::variant<PendingFile, LeftStanding> made =
            CreateDestinationFile(AT_FDCWD, scene.out / "big.bin", "big.bin", scene.Archive());
        // SIGKILL cannot be caught, so no destructor gets to remove the file after these four
        // bytes.
        std::get<PendingFile>(made).Out().Write("half", 4);
        ::raise(SIGKILL);
        return 0;
    });
    // A child ended by a signal is reported as -1; had it lived on, its return value 0 would show
    // here.
    EXPECT_EQ(status, -1) << "the child was not killed";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scene.out))
        if (IsUnfinishedFileName(entry.path().filename().string()))
            left.push_back(entry.path().filename());
    // Fatal, since left[0] is used further down.
    ASSERT_EQ(left.size(), 1u) << "the killed run left no hidden name";

    // What must stay: names like ours but not ours, ours on something that is no
    // plain file, and one that a running unpack still writes (holds locked).
    const std::string exact = ".vantrel-unfinished-abcdefghijklmnop";
    WriteBytes(scene.out / ".vantrel-unfinished-abcdefghijklmno", "the user's");
    WriteBytes(scene.out / ".vantrel-unfinished-ABCDEFGHIJKLMNOP", "the user's");
    WriteBytes(scene.out / ".vantrel-unfinished-abcdefghijklmnop.txt", "the user's");
    // The name fits exactly, so only the kind of entry can save it; the victim's bytes are checked
    // at the end in case the link is followed.
    fs::create_symlink(scene.victim, scene.out / exact);
    fs::create_directory(scene.out / ".vantrel-unfinished-qrstuvwxyz234567");
    const std::string held = ".vantrel-unfinished-zzzzzzzzzzzzzzzz";
    WriteBytes(scene.out / held, "being written");
    // A flock lock belongs to the open file, so it lasts until `holder` is closed after the loop,
    // and it also stands against another open within this same process. A read-only descriptor is
    // enough for an exclusive lock.
    const int holder = ::open((scene.out / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // A snapshot of everything planted, less the killed run's file: the only entry that may
    // vanish.
    Standing expected = WhatStands(scene.out);
    expected.erase(left[0]);

    // The leftover must be gone after the first pass already; the later passes show that the other
    // routes spare the rest too.
    for (const NamingRoute route : RoutesHere()) {
        SCOPED_TRACE(Label(route));
        const ScopedRoute scoped(route);
        DestinationNames run;
        // The route's number keeps the names apart, so each pass adds one new file to `expected`
        // instead of replacing the last one.
        const std::string name = std::string("a-") + std::to_string(static_cast<int>(route)) + ".txt";
        EXPECT_EQ(NamedAfter(scene.out, name, scene.Archive(), Overwrite::Replace, [] {}, &run), "shown/" + name);
        expected.emplace(name, PlainFile("new"));
        EXPECT_EQ(WhatStands(scene.out), expected);
    }
    ::close(holder);
    EXPECT_EQ(test::ReadBytes(scene.victim), "victim");
}

} // namespace
} // namespace vantrel
