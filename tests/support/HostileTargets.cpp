// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileTargets.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "TestFiles.h"

namespace vantrel::test {

namespace fs = std::filesystem;

namespace {

// Builds a table of unpack scenes, each with something standing where d\a.txt should land or with
// an archive that changes under the reader. MakeScene writes the archive and the victim and then
// runs the case's arrange; a test loads the archive, runs afterLoad if there is one, unpacks, and
// compares what stands inside and outside the target with the case's two expectations. The Scene
// carries the paths and the archive's bytes through these steps, so the same case works with the
// landing "d/" and with an empty one.
const std::string kVictim = "victim";
// Most cases plant something at a.txt only; b.txt then shows whether the unpack went on after it.
const std::vector<StoredFile> kTwoFiles = {{"d\\a.txt", "new a"}, {"d\\b.txt", "new b"}};
// The archive as another program rewrote it after it was loaded: same names
// and lengths, other bytes.
const std::vector<StoredFile> kRewritten = {{"d\\a.txt", "NEW A"}, {"d\\b.txt", "NEW B"}};

// The exception takes its reason from errno, so a failed system call must be checked before
// another call can overwrite it.
void Check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::system_error(errno, std::generic_category(), what);
}

/// The folders above the landing, as WhatStands lists them.
Standing Landing(const Scene& s)
{
    Standing standing;
    // With an empty landing the files lie directly in the target, and an entry with an empty key
    // would match nothing on disk.
    if (!s.landing.empty())
        standing[s.landing] = "";
    return standing;
}

/// The landing with d\a.txt and d\b.txt as the archive holds them.
Standing BothWritten(const Scene& s)
{
    // Whatever was planted at a.txt must have given way to an ordinary file, since a link or a
    // FIFO left there would not be listed as one.
    Standing standing = Landing(s);
    standing[s.Rel("a.txt")] = PlainFile("new a");
    standing[s.Rel("b.txt")] = PlainFile("new b");
    return standing;
}

/// The victim and the archive, untouched.
Standing VictimAndArchive(const Scene& s)
{
    // Catches writes that went through a planted link: they would change the victim's text or add
    // an entry that is not listed here.
    return {{"victim.txt", PlainFile(kVictim)}, {"x.snarv", PlainFile(s.archiveBytes)}};
}

/// The user's file at d\a.txt's destination, and nothing else written.
Standing UsersFileKept(const Scene& s)
{
    // b.txt is absent on purpose: a failure about the archive must come before anything is
    // written.
    Standing standing = Landing(s);
    standing[s.Rel("a.txt")] = PlainFile("the user's");
    return standing;
}

// The parent is out/d for the landing "d/" and out itself for an empty one; a directory that
// already exists is no error.
void PlantParent(const Scene& s) { fs::create_directories(s.At("a.txt").parent_path()); }

void PlantUsersFile(Scene& s)
{
    PlantParent(s);
    WriteBytes(s.At("a.txt"), "the user's");
}

/// A socket at `path`, bound through the directory's descriptor so that a long
/// test path still fits the address.
void PlantSocket(const fs::path& path)
{
    // O_PATH gives a mere reference to the directory, which is enough to name it through /proc.
    const int dir = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    Check(dir >= 0, "open " + path.parent_path().string());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // With descriptor 5 and the name a.txt this is "/proc/self/fd/5/a.txt", 21 characters however
    // deep the test's directory lies.
    const std::string via = "/proc/self/fd/" + std::to_string(dir) + "/" + path.filename().string();
    // Strictly less leaves room for the terminating zero, which the zeroed address already holds.
    Check(via.size() < sizeof(address.sun_path), "socket path too long");
    via.copy(address.sun_path, via.size());
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(sock >= 0, "socket");
    // Binding creates the name on disk, and it stays there after the socket is closed.
    const int bound = ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    // Closing may change errno, and the Check below must report why bind failed.
    const int saved = errno;
    ::close(sock);
    ::close(dir);
    errno = saved;
    Check(bound == 0, "bind " + path.string());
}

// The fields are given by position, in the order HostileCase declares them. The lambdas capture
// nothing because they are stored as plain function pointers; what they need comes through the
// Scene.
std::vector<HostileCase> MakeCases()
{
    std::vector<HostileCase> cases;
    cases.push_back({"a link to a file outside the target", kTwoFiles,
                     [](Scene& s) {
                         PlantParent(s);
                         // Opening a.txt for writing in place would follow the link and put "new
                         // a" into the victim.
                         fs::create_symlink(s.dir / "victim.txt", s.At("a.txt"));
                     },
                     nullptr, false, false, Outcome::Written, "", BothWritten, VictimAndArchive});
    cases.push_back({"a dangling link", kTwoFiles,
                     [](Scene& s) {
                         PlantParent(s);
                         // Writing through this link would create ghost.txt beside the target,
                         // which the outside expectation would show as an extra entry.
                         fs::create_symlink(s.dir / "ghost.txt", s.At("a.txt"));
                     },
                     nullptr, false, false, Outcome::Written, "", BothWritten, VictimAndArchive});
    cases.push_back({"a hard link to a file outside the target", kTwoFiles,
                     [](Scene& s) {
                         PlantParent(s);
                         // Both names share one inode, so truncating a.txt in place would empty
                         // the victim too, without any link to notice in the path.
                         fs::create_hard_link(s.dir / "victim.txt", s.At("a.txt"));
                     },
                     nullptr, false, false, Outcome::Written, "", BothWritten, VictimAndArchive});
    cases.push_back({"a FIFO", kTwoFiles,
                     [](Scene& s) {
                         PlantParent(s);
                         // A blocking open for writing would wait here for a reader that never
                         // comes.
                         Check(::mkfifo(s.At("a.txt").c_str(), 0600) == 0, "mkfifo");
                     },
                     nullptr, false, false, Outcome::Written, "", BothWritten, VictimAndArchive});
    cases.push_back({"a socket", kTwoFiles,
                     [](Scene& s) {
                         PlantParent(s);
                         // A socket's name cannot be opened as a file, so the unpack succeeds only
                         // by putting a new file in its place.
                         PlantSocket(s.At("a.txt"));
                     },
                     nullptr, false, false, Outcome::Written, "", BothWritten, VictimAndArchive});
    cases.push_back({"a device node (the null device)", kTwoFiles,
                     [](Scene& s) {
                         PlantParent(s);
                         // Writing into the device would succeed and lose the bytes. Making the
                         // node takes privileges, hence needsRoot.
                         Check(::mknod(s.At("a.txt").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0, "mknod");
                     },
                     nullptr, true, false, Outcome::Written, "", BothWritten, VictimAndArchive});
    cases.push_back({"a directory (an error, as always)", kTwoFiles,
                     [](Scene& s) {
                         fs::create_directories(s.At("a.txt"));
                         // The file inside makes the directory non-empty and shows afterwards that
                         // nothing in it was removed.
                         WriteBytes(s.At("a.txt") / "inside", "kept");
                     },
                     nullptr, false, false, Outcome::Failed, "Is a directory",
                     [](const Scene& s) {
                         // b.txt is not listed, because the error at a.txt ends the unpack.
                         Standing standing = Landing(s);
                         standing[s.Rel("a.txt/")] = "";
                         standing[s.Rel("a.txt/inside")] = PlainFile("kept");
                         return standing;
                     },
                     VictimAndArchive});
    // Links inside the target are never followed, whoever made them; the
    // files below one are left out, each with a warning (one file here, so
    // that the one warning is the table's).
    cases.push_back({"a link to a directory outside, on the way", {{"d\\a.txt", "new a"}},
                     [](Scene& s) {
                         fs::create_directories(s.dir / "elsewhere");
                         // The link stands at the place of the folder d itself, so the case needs
                         // a landing of its own; with an empty landing the unpack would not pass
                         // through it.
                         fs::create_symlink(s.dir / "elsewhere", s.out / "d");
                     },
                     nullptr, false, true, Outcome::Skipped,
                     "is a symbolic link; links inside the target are not followed",
                     [](const Scene& s) { return Standing{{"d", "link:" + (s.dir / "elsewhere").string()}}; },
                     [](const Scene& s) {
                         // elsewhere/ is listed with nothing below it: a.txt must not have arrived
                         // through the link.
                         Standing standing = VictimAndArchive(s);
                         standing["elsewhere/"] = "";
                         return standing;
                     }});
    cases.push_back({"the archive itself at the name", kTwoFiles,
                     [](Scene& s) {
                         PlantParent(s);
                         fs::rename(s.archive, s.At("a.txt"));
                         // The scene must follow the move, or the test would load the archive from
                         // a path where nothing stands any more.
                         s.archive = s.At("a.txt");
                     },
                     nullptr, false, false, Outcome::Skipped, "is the archive being read",
                     [](const Scene& s) {
                         // Skipping the archive's own name does not end the unpack, so b.txt is
                         // still written.
                         Standing standing = Landing(s);
                         standing[s.Rel("a.txt")] = PlainFile(s.archiveBytes);
                         standing[s.Rel("b.txt")] = PlainFile("new b");
                         return standing;
                     },
                     [](const Scene&) { return Standing{{"victim.txt", PlainFile(kVictim)}}; }});
    cases.push_back({"a second name of the archive at the name", kTwoFiles,
                     [](Scene& s) {
                         PlantParent(s);
                         // The path differs from the archive's but the inode is the same, so
                         // comparing paths alone would not recognise it.
                         fs::create_hard_link(s.archive, s.At("a.txt"));
                     },
                     nullptr, false, false, Outcome::Skipped, "is the archive being read",
                     [](const Scene& s) {
                         Standing standing = Landing(s);
                         // Both names must survive with the old bytes; replacing a.txt would leave
                         // the archive with a single link.
                         standing[s.Rel("a.txt")] = "file(2 links):" + s.archiveBytes;
                         standing[s.Rel("b.txt")] = PlainFile("new b");
                         return standing;
                     },
                     [](const Scene& s) {
                         return Standing{{"victim.txt", PlainFile(kVictim)},
                                         {"x.snarv", "file(2 links):" + s.archiveBytes}};
                     }});
    // The user's file stands in the way so that the case can tell whether it was given up before
    // the archive proved readable.
    cases.push_back({"the archive gone after loading, the user's file at the name", kTwoFiles, PlantUsersFile,
                     [](const Scene& s) { fs::remove(s.archive); }, false, false, Outcome::Failed,
                     "No such file or directory", UsersFileKept,
                     [](const Scene&) { return Standing{{"victim.txt", PlainFile(kVictim)}}; }});
    cases.push_back({"the archive unreadable after loading (a link loop in its place)", kTwoFiles, PlantUsersFile,
                     [](const Scene& s) {
                         fs::remove(s.archive);
                         // The relative target names the link itself, so opening it fails with
                         // ELOOP, whose text the case expects.
                         fs::create_symlink("x.snarv", s.archive);
                     },
                     false, false, Outcome::Failed, "Too many levels of symbolic links", UsersFileKept,
                     [](const Scene&) {
                         return Standing{{"victim.txt", PlainFile(kVictim)}, {"x.snarv", "link:x.snarv"}};
                     }});
    cases.push_back({"the archive rewritten after loading", kTwoFiles, PlantUsersFile,
                     [](const Scene& s) {
                         WriteBytes(s.archive, BuildArchive(kRewritten));
                         // The size is unchanged and the rewrite may fall within the same clock
                         // tick as the first write, so the time is moved on by two seconds to make
                         // the change visible.
                         fs::last_write_time(s.archive, fs::last_write_time(s.archive) + std::chrono::seconds(2));
                     },
                     false, false, Outcome::Failed, "has changed since it was opened; open it again.", UsersFileKept,
                     [](const Scene&) {
                         return Standing{{"victim.txt", PlainFile(kVictim)},
                                         {"x.snarv", PlainFile(BuildArchive(kRewritten))}};
                     }});
    // "./a.txt" lists before "a.txt", so the file command meets the two in the
    // archive's order as well.
    cases.push_back({"two stored names for one file", {{"d\\./a.txt", "first"}, {"d\\a.txt", "second"}, {"d\\b.txt", "new b"}},
                     [](Scene&) {}, nullptr, false, false, Outcome::Skipped, "./a.txt\" was written to",
                     [](const Scene& s) {
                         // Both names lead to a.txt; the one written first stays and the second is
                         // skipped with the warning.
                         Standing standing = Landing(s);
                         standing[s.Rel("a.txt")] = PlainFile("first");
                         standing[s.Rel("b.txt")] = PlainFile("new b");
                         return standing;
                     },
                     VictimAndArchive});
    cases.push_back({"the same stored name twice (the later replaces, as always)",
                     {{"d\\a.txt", "first"}, {"d\\a.txt", "second"}}, [](Scene&) {}, nullptr, false, false,
                     Outcome::Written, "",
                     [](const Scene& s) {
                         // Here the stored names are identical, so the second entry replaces the
                         // first without a warning, unlike the case above.
                         Standing standing = Landing(s);
                         standing[s.Rel("a.txt")] = PlainFile("second");
                         return standing;
                     },
                     VictimAndArchive});
    // Nothing follows the last '\' in the first two names; they stand for folders, and no file may
    // come of them.
    cases.push_back({"an empty file name", {{"d\\", ""}, {"d\\e\\", ""}, {"d\\a.txt", "new a"}}, [](Scene&) {},
                     nullptr, false, false, Outcome::Written, "",
                     [](const Scene& s) {
                         // The file command meets only d\'s own entry, whose folder is the target.
                         Standing standing = Landing(s);
                         if (!s.landing.empty())
                             standing[s.Rel("e/")] = "";
                         standing[s.Rel("a.txt")] = PlainFile("new a");
                         return standing;
                     },
                     VictimAndArchive});
    return cases;
}

} // namespace

// Built on the first call and kept for the whole process, so references to the cases stay valid.
const std::vector<HostileCase>& HostileCases()
{
    static const std::vector<HostileCase> cases = MakeCases();
    return cases;
}

// Runs of other characters become one '_', and none is left at either end: "a directory (an error,
// as always)" gives "a_directory_an_error_as_always".
std::string HostileCaseName(const HostileCase& c)
{
    std::string name;
    for (const char ch : std::string(c.label)) {
        // The cast matters because isalnum is undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name.push_back(ch);
        else if (!name.empty() && name.back() != '_')
            name.push_back('_');
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

// The order matters: some arrange functions link to the victim or move the archive, so both must
// exist before arrange runs. The scene is returned as arrange left it, with the archive's new path
// if it moved.
Scene MakeScene(const HostileCase& c, const fs::path& dir, const std::string& landing)
{
    Scene scene;
    scene.dir = dir;
    scene.out = dir / "out";
    scene.landing = landing;
    scene.archive = dir / "x.snarv";
    // Kept in memory because the expectations still need these bytes after the archive has been
    // moved, replaced or removed.
    scene.archiveBytes = BuildArchive(c.files);
    fs::create_directories(scene.out);
    WriteBytes(scene.archive, scene.archiveBytes);
    WriteBytes(dir / "victim.txt", kVictim);
    c.arrange(scene);
    return scene;
}

Standing OutsideTarget(const Scene& scene)
{
    Standing outside;
    // The target is listed as "out/" and its contents begin with the same four characters; with
    // the slash in the test, a neighbour such as "outer.txt" would still be reported.
    for (const auto& [path, what] : WhatStands(scene.dir))
        if (path != "out/" && !path.starts_with("out/"))
            outside[path] = what;
    return outside;
}

} // namespace vantrel::test
