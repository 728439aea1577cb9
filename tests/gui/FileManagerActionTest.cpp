// SPDX-License-Identifier: GPL-3.0-or-later
// The file managers' "Unsnarv Here" and "Unsnarv to...": the installed service
// menu's and Nemo's actions run as the file manager runs them, the new folder
// they make beside the archive, the offer where it cannot be made, and the
// GNOME Files extension's menu.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "ExplorerHarness.h"
#include "SkipReasons.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "app/FileManagerActions.h"
#include "unpackui/FolderDialog.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::Tree;

const fs::path kFileManagers = fs::path(SOURCE_DIR) / "packaging/file-managers";

/// The keys of the group `group` of a desktop-entry style file.
std::map<std::string, std::string> Group(const fs::path& file, const std::string& group)
{
    // A file that cannot be opened gives an empty map; the at() calls of the tests then throw,
    // which fails the test.
    std::ifstream in(file);
    std::map<std::string, std::string> keys;
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        // Each header line switches the group on or off, so equal keys of other groups, such as a
        // second Name or Exec, are not picked up. A line is split at its first '=', which leaves
        // any later '=' in the value.
        if (line.starts_with('['))
            inGroup = line == "[" + group + "]";
        else if (inGroup && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

/// Runs an Exec line as a file manager does for one selected file: the
/// program is the built one, the field code the file's path as one argument.
test::ToolResult RunExec(const std::string& exec, const fs::path& file, const fs::path& cwd)
{
    // The line is split at white space before the path is put in, so a path such as "My Games/Game
    // Data.snarv" stays one argument. Quotes in an Exec line are not interpreted here.
    std::istringstream words(exec);
    std::vector<std::string> args;
    std::string program;
    std::string word;
    words >> program;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
    // name is only checked: what runs is the built program, not one found on PATH.
    EXPECT_EQ(program, "vantrel-explorer");
    while (words >> word)
        args.push_back(word == "%f" || word == "%F" ? file.string() : word);
    test::Launch launch;
    launch.program = VANTREL_EXPLORER_PATH;
    launch.args = args;
    launch.workDir = cwd;
    launch.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
    return test::Run(launch, std::chrono::seconds(60));
}

// One installed action file and where to find its "Unsnarv Here" entry, so that the same test can
// run over the formats of both file managers.
struct ActionFile {
    const char* label;
    fs::path file;
    std::string hereGroup; ///< the group whose Exec is "Unsnarv Here"
    std::string nameKey;
};

// Built from kFileManagers, which has to stay above it: within one source file, such objects are
// initialized in the order they are defined.
const ActionFile kActionFiles[] = {
    {"KDE service menu", kFileManagers / "vantrel-explorer-unsnarv.desktop", "Desktop Action unsnarvHere", "Name"},
    {"Nemo action", kFileManagers / "vantrel-explorer-unsnarv-here.nemo_action", "Nemo Action", "Name"},
};

TEST(FileManagerActionTest, UnsnarvHereMakesANewFolderBesideTheArchiveAndTouchesNothingElse)
{
    for (const ActionFile& action : kActionFiles) {
        SCOPED_TRACE(action.label);
        const std::map<std::string, std::string> here = Group(action.file, action.hereGroup);
        // Makes sure the Exec line run below belongs to the entry the user sees under this name.
        ASSERT_EQ(here.at(action.nameKey), "Unsnarv Here");
        test::TestDir dir;
        const fs::path folder = dir.Path() / "My Games";
        // A folder with the archive's name is already there, so the new one has to become "Game
        // Data (2)"; old.txt would show any merging into the existing folder. The spaces in both
        // names also test that the path arrives as one argument.
        fs::create_directories(folder / "Game Data");
        test::WriteBytes(folder / "Game Data" / "old.txt", "must stay");
        test::WriteBytes(folder / "keep.txt", "must stay too");
        test::WriteBytes(folder / "Game Data.snarv", test::BuildArchive({{"a.txt", "a"}, {"d\\b.txt", "bb"}}));
        // Started from elsewhere, as a file manager starts it.
        const test::ToolResult run = RunExec(here.at("Exec"), folder / "Game Data.snarv", dir.Path());
        EXPECT_EQ(run.status, 0) << run.err;
        // The whole folder is compared, so a stray file fails as well as a missing one. Folders
        // end in '/' and have empty content. The archive is compared with a second build from the
        // same entries, which relies on BuildArchive giving the same bytes each time.
        EXPECT_EQ(test::ReadTree(folder),
                  (Tree{{"Game Data (2)/", ""},
                        {"Game Data (2)/a.txt", "a"},
                        {"Game Data (2)/d/", ""},
                        {"Game Data (2)/d/b.txt", "bb"},
                        {"Game Data/", ""},
                        {"Game Data/old.txt", "must stay"},
                        {"Game Data.snarv", test::BuildArchive({{"a.txt", "a"}, {"d\\b.txt", "bb"}})},
                        {"keep.txt", "must stay too"}}));
    }
}

// Checks the fixed texts of the action files without starting anything. The "Unsnarv to..." lines
// are compared word for word here because running them would open a picker and wait for an answer.
TEST(FileManagerActionTest, TheActionsAreForSnarvArchivesAndNamedAsTheMenuShowsThem)
{
    const auto kde = kFileManagers / "vantrel-explorer-unsnarv.desktop";
    EXPECT_EQ(Group(kde, "Desktop Entry").at("MimeType"), "application/x-snarv;");
    EXPECT_EQ(Group(kde, "Desktop Entry").at("Actions"), "unsnarvHere;unsnarvTo;");
    EXPECT_EQ(Group(kde, "Desktop Action unsnarvTo").at("Name"), "Unsnarv to...");
    EXPECT_EQ(Group(kde, "Desktop Action unsnarvTo").at("Exec"), "vantrel-explorer --unsnarv-to -- %f");
    const auto nemoTo = kFileManagers / "vantrel-explorer-unsnarv-to.nemo_action";
    EXPECT_EQ(Group(nemoTo, "Nemo Action").at("Name"), "Unsnarv to...");
    EXPECT_EQ(Group(nemoTo, "Nemo Action").at("Exec"), "vantrel-explorer --unsnarv-to -- %F");
    for (const fs::path& nemo : {nemoTo, kFileManagers / "vantrel-explorer-unsnarv-here.nemo_action"}) {
        EXPECT_EQ(Group(nemo, "Nemo Action").at("Mimetypes"), "application/x-snarv;");
        // In a Nemo action, "s" shows the entry for a single selected item only, which is why %F
        // also stands for just one path in RunExec.
        EXPECT_EQ(Group(nemo, "Nemo Action").at("Selection"), "s");
    }
}

TEST(FileManagerActionTest, OneTopFolderIsTheNewFolder)
{
    // Hides the meaning Row has in other tests: here it is the entries of pack.snarv and the tree
    // they should leave beside it.
    struct Row {
        const char* label;
        std::vector<test::StoredFile> files;
        Tree expected; // below the archive's folder, the archive left out
    };
    // Only when every entry lies below one top folder does that folder itself become the new one,
    // as with Data/ in the first row. In the others a folder named after the archive, pack/, is
    // put around the entries, so that they do not scatter beside it. A leading '\' or ".\" names
    // no folder: "\readme.txt" becomes pack/readme.txt and ".\a.txt" becomes pack/a.txt.
    const Row rows[] = {
        {"every entry in Data", {{"Data\\a.txt", "a"}, {"Data\\sub\\b.txt", "b"}},
         {{"Data/", ""}, {"Data/a.txt", "a"}, {"Data/sub/", ""}, {"Data/sub/b.txt", "b"}}},
        {"a file beside the top folder", {{"Data\\a.txt", "a"}, {"top.txt", "t"}},
         {{"pack/", ""}, {"pack/Data/", ""}, {"pack/Data/a.txt", "a"}, {"pack/top.txt", "t"}}},
        {"two top folders", {{"A\\a.txt", "a"}, {"B\\b.txt", "b"}},
         {{"pack/", ""}, {"pack/A/", ""}, {"pack/A/a.txt", "a"}, {"pack/B/", ""}, {"pack/B/b.txt", "b"}}},
        {"a file without a folder beside the top folder", {{"\\readme.txt", "r"}, {"Data\\a.txt", "a"}},
         {{"pack/", ""}, {"pack/Data/", ""}, {"pack/Data/a.txt", "a"}, {"pack/readme.txt", "r"}}},
        {"a top folder of a dot is the archive's own top", {{".\\a.txt", "a"}, {".\\b.txt", "b"}},
         {{"pack/", ""}, {"pack/a.txt", "a"}, {"pack/b.txt", "b"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        test::TestDir dir;
        test::WriteBytes(dir / "pack.snarv", test::BuildArchive(row.files));
        // The option is written out here, since the first test already covers the Exec lines of
        // the installed files.
        const test::ToolResult run =
            RunExec("vantrel-explorer --unsnarv-here -- %f", dir.Path() / "pack.snarv", dir.Path());
        EXPECT_EQ(run.status, 0) << run.err;
        Tree tree = test::ReadTree(dir.Path());
        // The archive lies in the same folder as the result; without this, every expected tree
        // would have to list it.
        tree.erase("pack.snarv");
        EXPECT_EQ(tree, row.expected);
    }
}

TEST(FileManagerActionTest, TheFolderNameIsTheArchivesWithoutItsExtension)
{
    // Only a final .snarv is taken off, in either case: "v1.2.snarv" keeps its inner dot, and
    // "a.snarv.bak" does not end in it. ".snarv" stays whole, because nothing would be left to
    // name the folder with.
    const std::pair<const char*, const char*> rows[] = {
        {"Game Data.snarv", "Game Data"}, {"GAME.SNARV", "GAME"}, {"v1.2.snarv", "v1.2"},
        {".snarv", ".snarv"},             {"archive", "archive"}, {"a.snarv.bak", "a.snarv.bak"},
    };
    for (const auto& [file, folder] : rows)
        EXPECT_EQ(FolderNameFor(file), folder) << file;
}

TEST(FileManagerActionTest, WhereTheFolderCannotBeWrittenUnsnarvToIsOffered)
{
    test::TestDir dir;
    const fs::path folder = dir.Path() / "read-only";
    fs::create_directory(folder);
    test::WriteBytes(folder / "g.snarv", test::BuildArchive({{"a.txt", "a"}}));
    // Read and execute still let the program list the folder and open g.snarv; without write
    // permission, making a new folder in it fails.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path target = dir.Path() / "chosen";
    fs::create_directory(target);

    // Root writes into a folder without write permission; not while this holds.
    const test::ScopedFileModesBind modesBind;
    // Where the mode bits cannot be made to count for this process, the folder would be written
    // after all and no box would appear, so there is nothing to test.
    if (!modesBind.Why().empty())
        GTEST_SKIP() << modesBind.Why();
    // Cancel has to come first: both rounds share the target folder, and the round that unpacks
    // leaves a.txt in it, which would break the check for an empty tree.
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "Unsnarv to..." : "Cancel");
        // Answers the folder picker in advance so that none waits for a person. It is set for
        // Cancel too: if the program went on regardless, a.txt would appear in the target and the
        // check below would fail.
        CFolderDialog::SetNextResultForTesting(target.string());
        QString seen;
        // The first function runs the action, which blocks while its box is open; the second is
        // called with that box and has to close it by a button for the action to return. The
        // action gives 0 in both rounds, so declining the offer does not count as an error.
        const int shown = test::WithModalDialogs(
            [&] {
                EXPECT_EQ(RunFileManagerAction(CommandLineInfo::FileAction::UnsnarvHere, (folder / "g.snarv").string(),
                                               CodePage::Auto()),
                          0);
            },
            [&](QWidget* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                ASSERT_NE(box, nullptr);
                seen = box->text();
                EXPECT_EQ(box->objectName(), "folderNotWritableBox");
                if (take)
                    box->findChild<QPushButton*>("unsnarvToButton")->click();
                else
                    box->button(QMessageBox::Cancel)->click();
            });
        // One dialog in either round: the picker's prepared answer does not show up as a second
        // one.
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(seen.contains("Permission denied")) << seen.toStdString();
        // In the folder the user chose, the entries are put directly, with no folder "g" around
        // them.
        EXPECT_EQ(test::ReadTree(target), (take ? Tree{{"a.txt", "a"}} : Tree{}));
        // The prepared answer is shared by the whole process, so one that Cancel left unused must
        // not reach a later test.
        CFolderDialog::SetNextResultForTesting(std::nullopt);
    }
    // Given back before the test folder goes, since deleting g.snarv needs write permission on the
    // folder it lies in.
    fs::permissions(folder, fs::perms::owner_all);
    // Neither round left a partly made folder beside the archive.
    EXPECT_EQ(test::ListTree(folder), (std::vector<std::string>{"g.snarv"}));
}

TEST(FileManagerActionTest, UnsnarvToAsksWithThePickerFirst)
{
    test::TestDir dir;
    test::WriteBytes(dir / "g.snarv", test::BuildArchive({{"a.txt", "a"}, {"d\\b.txt", "b"}}));
    const fs::path target = dir.Path() / "chosen";
    fs::create_directory(target);
    // The prepared answer takes the place of the picker; this action reaches it directly, without
    // the box about a folder that cannot be written.
    CFolderDialog::SetNextResultForTesting(target.string());
    EXPECT_EQ(RunFileManagerAction(CommandLineInfo::FileAction::UnsnarvTo, dir / "g.snarv", CodePage::Auto()), 0);
    EXPECT_EQ(test::ReadTree(target), (Tree{{"a.txt", "a"}, {"d/", ""}, {"d/b.txt", "b"}}));
    // Cancelled, it writes nothing.
    CFolderDialog::SetNextResultForTesting(std::nullopt);
    // An empty answer stands for a cancelled picker, and the action still returns 0, as it does
    // after unpacking.
    EXPECT_EQ(RunFileManagerAction(CommandLineInfo::FileAction::UnsnarvTo, dir / "g.snarv", CodePage::Auto()), 0);
    // The files under chosen/ come from the first call; the list shows that the cancelled one
    // added nothing beside them or beside the archive.
    EXPECT_EQ(test::ListTree(dir.Path()), (std::vector<std::string>{"chosen/", "chosen/a.txt", "chosen/d/", "chosen/d/b.txt", "g.snarv"}));
}

TEST(FileManagerActionTest, AnArchiveThatCannotBeReadIsTheStandardErrorBox)
{
    test::TestDir dir;
    // The length is given because the bytes contain zeros: without it the string would end after
    // the first byte, and the file would be one byte long and not four.
    test::WriteBytes(dir / "bad.snarv", std::string("\x05\0\0\0", 4));
    std::optional<test::SeenBox> box = test::ExpectMessageBox([&] {
        // 2 tells a failed action from a finished or cancelled one, which returns 0.
        EXPECT_EQ(RunFileManagerAction(CommandLineInfo::FileAction::UnsnarvHere, dir / "bad.snarv", CodePage::Auto()), 2);
    });
    // Fatal, because the next line reads the box through the optional, which is empty if none
    // appeared.
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text.contains("bad.snarv")) << box->text.toStdString();
    EXPECT_EQ(test::ListTree(dir.Path()), (std::vector<std::string>{"bad.snarv"})) << "no folder is made for it";
}

/// Runs the GNOME Files extension in python3 against `gi`, found on `pythonPath` first.
test::ToolResult RunExtension(const std::string& script, const fs::path& pythonPath, const fs::path& cwd)
{
    test::Launch launch;
    launch.program = "/usr/bin/python3";
    // With -c, the arguments after the script start at sys.argv[1], where the driver script
    // expects the extension's path. It loads the extension from that path because a file name with
    // hyphens cannot be named in an import statement.
    launch.args = {"-c", script, (kFileManagers / "vantrel-explorer-unsnarv.py").string()};
    launch.workDir = cwd;
    // An empty path leaves PYTHONPATH alone, so python3 finds the gi installed on the system, if
    // there is one.
    if (!pythonPath.empty())
        launch.environment = {{"PYTHONPATH", pythonPath.string()}};
    return test::Run(launch, std::chrono::seconds(60));
}

// What the extension asks of each file and what it starts, with a gi of our
// own standing in for the real one: the menu's logic, wherever python3 is.
const char kDriveExtension[] = R"(
import importlib.util, subprocess, sys
started = []
subprocess.Popen = lambda args: started.append(args)
spec = importlib.util.spec_from_file_location("ext", sys.argv[1])
ext = importlib.util.module_from_spec(spec)
spec.loader.exec_module(ext)
class Location:
    def __init__(self, path): self.path = path
    def get_path(self): return self.path
class File:
    def __init__(self, path, mime, scheme="file"): self.path, self.mime, self.scheme = path, mime, scheme
    def get_uri_scheme(self): return self.scheme
    def is_mime_type(self, mime): return mime == self.mime
    def get_location(self): return Location(self.path)
provider = ext.UnsnarvMenuProvider()
archive = File("/games/My Game.snarv", "application/x-snarv")
print(len(provider.get_file_items([archive, archive])), len(provider.get_file_items([File("/a.txt", "text/plain")])),
      len(provider.get_file_items([File("/x.snarv", "application/x-snarv", "sftp")])))
items = provider.get_file_items(None, [archive])
for item in items:
    print(item.props.label if hasattr(item, "props") else item.label)
    item.emit("activate") if hasattr(item, "emit") else item.activate()
print(started)
)";

// Written as gi/__init__.py. Putting the module into sys.modules under "gi.repository" lets the
// extension import from it although no such file exists. Versions other than 4.0 are refused with
// ValueError, as the real gi does for one it lacks. This MenuItem has neither props nor emit, so
// the driver script falls back to label and activate().
const char kStubGi[] = R"(
import types
def require_version(name, version):
    if version != "4.0": raise ValueError(version)
class _Object:
    pass
class MenuItem:
    def __init__(self, name, label): self.name, self.label, self.handlers = name, label, []
    def connect(self, signal, handler, *args): self.handlers.append((signal, handler, args))
    def activate(self):
        for signal, handler, args in self.handlers: handler(self, *args)
repository = types.ModuleType("gi.repository")
repository.GObject = types.SimpleNamespace(GObject=_Object)
repository.Nautilus = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}), MenuItem=MenuItem)
import sys
sys.modules["gi.repository"] = repository
)";

// The driver script calls get_file_items both with the files alone and with a window before them,
// the two forms used by Nautilus 4.0 and 3.0, so the extension has to accept either. Popen is
// replaced by a function that records its arguments, so activating an item starts no program.
TEST(FileManagerActionTest, TheGnomeFilesExtensionOffersBothActionsForOneLocalArchive)
{
    if (!fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3 to load the extension with";
    test::TestDir dir;
    fs::create_directories(dir.Path() / "stub/gi");
    test::WriteBytes(dir.Path() / "stub/gi/__init__.py", kStubGi);
    const test::ToolResult run = RunExtension(kDriveExtension, dir.Path() / "stub", dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The three zeros are the cases that get no menu: two archives at once, a text file, and an
    // archive reached over sftp. Each command is a list of arguments, so the space in "My
    // Game.snarv" needs no quoting.
    EXPECT_EQ(run.out, "0 0 0\nUnsnarv Here\nUnsnarv to...\n"
                       "[['vantrel-explorer', '--unsnarv-here', '--', '/games/My Game.snarv'], "
                       "['vantrel-explorer', '--unsnarv-to', '--', '/games/My Game.snarv']]\n");
}

TEST(FileManagerActionTest, TheGnomeFilesExtensionLoadsAgainstNautilus)
{
    test::TestDir dir;
    // Asks for 4.0 first and 3.0 after it, then imports Nautilus. If both versions are missing, or
    // gi itself, the uncaught exception gives a status other than 0 and the test is skipped.
    const test::ToolResult probe = RunExtension(
        "import gi\ntry:\n gi.require_version('Nautilus', '4.0')\nexcept ValueError:\n gi.require_version('Nautilus', "
        "'3.0')\nfrom gi.repository import Nautilus\n",
        {}, dir.Path());
    if (probe.status != 0)
        GTEST_SKIP() << "no Nautilus introspection data (gir1.2-nautilus-4.0 with python3-gi) to load it against";
    // The same driver script as above, but with no stub on the path, so the menu items are real
    // Nautilus objects activated through their signal.
    const test::ToolResult run = RunExtension(kDriveExtension, {}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Searched for and not compared as a whole, so that other output around these lines does not
    // fail the test; the counts are checked only against the stub.
    EXPECT_NE(run.out.find("Unsnarv Here\nUnsnarv to...\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("'--unsnarv-here', '--', '/games/My Game.snarv'"), std::string::npos) << run.out;
}

} // namespace
} // namespace vantrel
