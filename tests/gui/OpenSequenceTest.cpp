// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and the open sequence, driven through the real window.
#include <filesystem>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ArchiveBuilder.h"
#include "ExplorerHarness.h"
#include "FifoHangGuard.h"
#include "NotRegularFiles.h"
#include "TestFiles.h"
#include "WindowParts.h"
#include "app/Resource.h"
#include "framework/CommandIds.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "encodings/CodePage.h"
#include "scratch/ScratchRoot.h"
#include "unpackui/FolderDialog.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::BuildArchive;
using test::CollectMessageBoxes;
using test::ExpectMessageBox;
using test::ExplorerRun;

// Decodes the bytes as UTF-8, so a byte that is not valid UTF-8 turns into U+FFFD and the result
// no longer names the file. Tests on such paths hand the std::string itself to OpenDocumentFile
// and compare it with GetPath().
QString Q(const std::string& path) { return QString::fromStdString(path); }

/// What the window receives when files from a file manager are dragged onto it and dropped.
void DropOn(QWidget* frame, const QMimeData& data)
{
    // Both events point at the caller's `data`, which has to outlive this call. Qt delivers a drop
    // only to a widget that accepted the drag before it, hence the check between the two. A failed
    // ASSERT returns from this helper alone; the calling test goes on.
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    // Lets work that the drop has queued run before the caller counts boxes and updates.
    test::ProcessEvents();
}

// Fixture for tests that start a window with ExplorerRun, act on it and then read the global
// theApp, the document and the panes. theApp is one object for the whole process, so two runs in a
// test follow each other, the first ending with its scope or with Finish(). The settings outlive a
// run: that is how a later run finds the recent files of an earlier one. Doc() and Scratch() read
// the state of theApp at the moment of the call, so they follow whatever archive was opened last.
class OpenSequenceTest : public ::testing::Test {
protected:
    // Every test starts with no recent files, whichever ran before in this process.
    void SetUp() override { QSettings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer")).clear(); }

    /// A small archive below the test's directory, holding the folders `folders`.
    std::string Archive(const std::string& name, const std::vector<std::string>& folders = {"docs"})
    {
        // The readme lies outside the folders, so an archive holds one file more than it has
        // folders: two by default, three for {"docs", "img"}. The catalog sizes expected below
        // rest on this, and so does the text "in docs" that the unpacking test reads back.
        std::vector<test::StoredFile> files = {{"readme.txt", "hello"}};
        for (const std::string& folder : folders)
            files.push_back({folder + "\\file.txt", "in " + folder});
        const std::string path = m_dir / name;
        test::WriteBytes(path, BuildArchive(files));
        return path;
    }
    /// The scratch root of this test's environment, shared by every window.
    static std::string SharedRoot() { return DefaultScratchRoot(); }
    /// The skeleton of the running window.
    static std::string Scratch() { return theApp.m_strScratchRoot; }
    // Neither cast nor pointer is checked: a document has to exist, so call this while a run is
    // up.
    static CVantrelExplorerDoc& Doc() { return static_cast<CVantrelExplorerDoc&>(*theApp.GetDocument()); }
    static QStringList SettingsList()
    {
        // Uses a settings object of its own, so it sees what was stored and not the list in
        // memory. An entry comes back as its key and text, as in "File1=/dir/r5.snarv". With eight
        // entries at most the numbers have one digit, and sorting the keys as text keeps them in
        // numeric order.
        QSettings settings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer"));
        settings.beginGroup(QStringLiteral("Recent File List"));
        QStringList values;
        for (const QString& key : settings.childKeys())
            values.append(key + QLatin1Char('=') + settings.value(key).toString());
        return values;
    }

    /// Selects the tree's item for `folderPath`, which lists its files, and
    /// remembers it as the folder of the tree's context menu, as a right-click does.
    static void ShowFolder(const ExplorerRun& run, const std::string& folderPath)
    {
        // `folderPath` is written as the archive stores it, with a backslash at the end
        // ("docs\\"), unlike the skeleton's "docs/". Making the item current is what fills the
        // list, and the last check demands a folder that directly holds files. The asserts end
        // this helper, not the test that called it.
        CLeftView* tree = test::FolderTree(run.Frame());
        const QModelIndex item = test::FindTreeItem(tree, folderPath);
        ASSERT_TRUE(item.isValid()) << folderPath;
        tree->setCurrentIndex(item);
        theApp.m_strContextFolder = folderPath;
        ASSERT_GT(test::FileList(run.Frame())->model()->rowCount(), 0);
    }
    /// Catalog and skeleton empty, and so the tree and the list.
    static void ExpectNothingShown(const ExplorerRun& run)
    {
        // Serves an untitled window as well as an open archive without entries. The two differ in
        // one point, the archive's own item in the tree, which is expected exactly when the
        // document has a path.
        EXPECT_TRUE(theApp.m_catalog.m_fileList.empty());
        EXPECT_TRUE(theApp.m_catalog.m_folderList.empty());
        EXPECT_EQ(theApp.m_catalog.m_nFileCount, 0);
        EXPECT_TRUE(fs::is_directory(Scratch()));
        EXPECT_TRUE(test::ListTree(Scratch()).empty());
        // An open archive, if empty, still has its own item, with nothing below it.
        const CLeftView* tree = test::FolderTree(run.Frame());
        const QModelIndex archive = tree->ArchiveItem();
        // Ties the item to the document's path in both directions: an untitled document with an
        // item fails here, and so does an open archive without one.
        EXPECT_EQ(archive.isValid(), !Doc().GetPath().empty());
        EXPECT_EQ(tree->model()->rowCount(), archive.isValid() ? 1 : 0);
        if (archive.isValid()) {
            EXPECT_EQ(tree->model()->rowCount(archive), 0);
        }
        EXPECT_EQ(test::FileList(run.Frame())->model()->rowCount(), 0);
    }

    // googletest builds a new fixture for each test, so archive names need to be unique within one
    // test only. Being a member, the directory outlives the runs that a test body creates.
    test::TestDir m_dir;
};

TEST_F(OpenSequenceTest, StartWithoutFileShowsAnUntitledDocumentWithEmptyPanes)
{
    ExplorerRun run;
    ASSERT_TRUE(run.Started());
    CMainFrame* frame = run.Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Vantrel Explorer - Untitled"));
    EXPECT_TRUE(Doc().GetPathName().isEmpty());
    EXPECT_FALSE(Doc().IsModified());
    // The list registered itself at the first initial update.
    EXPECT_EQ(Doc().m_pListView, test::FileList(frame));
    EXPECT_TRUE(theApp.m_catalog.m_fileList.empty());
    // The scratch root lies in the private runtime directory of the test; the
    // window's skeleton in a private folder of its own below it.
    EXPECT_EQ(SharedRoot(), std::string(qgetenv("XDG_RUNTIME_DIR")) + "/Vantrel/");
    // The path ends with a slash, which the next checks rely on. For "/run/Vantrel/window-x/" the
    // first parent_path() just drops that slash and the second gives "/run/Vantrel"; for the
    // shared root "/run/Vantrel/" one call gives the same.
    const std::string folder = theApp.m_privateFolder.Path();
    EXPECT_EQ(fs::path(folder).parent_path().parent_path(), fs::path(SharedRoot()).parent_path());
    EXPECT_EQ(Scratch(), folder + "skeleton/");
    EXPECT_TRUE(fs::is_directory(Scratch()));
    EXPECT_TRUE(test::ListTree(Scratch()).empty());
    EXPECT_EQ(QApplication::focusWidget(), reinterpret_cast<QWidget*>(test::FolderTree(frame)));
}

TEST_F(OpenSequenceTest, CommandLineFileOpensAndTheExitRemovesTheScratchRoot)
{
    const std::string archive = Archive("one.snarv", {"docs", "img"});
    ExplorerRun run({Q(archive)});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - one.snarv"));
    // The document keeps the canonical path, so the expected value has to be resolved too: the
    // test directory itself may be reached through a symbolic link.
    EXPECT_EQ(Doc().GetPathName(), Q(fs::canonical(archive)));
    EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 3u);
    EXPECT_TRUE(fs::is_directory(Scratch() + "docs"));
    EXPECT_TRUE(fs::is_directory(Scratch() + "img"));
    // The path is copied while the window still runs, because the checks after Finish() need the
    // name of a folder that is gone by then. As this was the sole window, the shared root has to
    // disappear along with it.
    const std::string folder = theApp.m_privateFolder.Path();
    EXPECT_EQ(run.Finish(), 0);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(SharedRoot()));
}

TEST_F(OpenSequenceTest, CommandLineFileThatCannotOpenEndsTheStartAfterTheMessage)
{
    // A folder left behind by an earlier run that did not end normally.
    fs::create_directories(SharedRoot() + "window-stale/skeleton/docs");
    // Sets the mode to exactly 0700, whatever the umask left when the directories were created, so
    // the leftover root is private to its owner.
    fs::permissions(SharedRoot(), fs::perms::owner_all, fs::perm_options::replace);
    const std::string missing = m_dir / "missing.snarv";
    std::optional<test::SeenBox> box;
    // Starts as true so that the check below fails unless the run was really constructed and
    // reported that it did not start. The run lives inside the lambda and is over before the
    // scratch root is looked at.
    bool started = true;
    box = ExpectMessageBox([&] {
        ExplorerRun run({Q(missing)});
        started = run.Started();
    });
    EXPECT_FALSE(started);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, QStringLiteral("VantrelExplorer"));
    EXPECT_TRUE(box->text.contains(Q(missing))) << box->text.toStdString();
    EXPECT_EQ(theApp.GetMainWnd(), nullptr);
    EXPECT_FALSE(fs::exists(SharedRoot()));
}

TEST_F(OpenSequenceTest, PrintSwitchesOpenHiddenPrintNothingAndFail)
{
    const std::string archive = Archive("print.snarv");
    // Both switches are tried with an archive that does open, so the refused start comes from the
    // switch and not from the file. The boxes are collected rather than expected, since the run
    // has to end without a word.
    for (const QStringList& args : {QStringList{"/p", Q(archive)},
                                    QStringList{"/pt", Q(archive), "printer", "driver", "port"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        std::vector<test::SeenBox> boxes;
        bool started = true;
        boxes = CollectMessageBoxes([&] {
            ExplorerRun run(args);
            started = run.Started();
        });
        EXPECT_FALSE(started);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(theApp.GetMainWnd(), nullptr);
        EXPECT_FALSE(fs::exists(SharedRoot()));
    }
}

TEST_F(OpenSequenceTest, CodePageSwitchSetsTheCodePageOfTheRun)
{
    {
        // The two runs share theApp. The second, started without the switch, shows that the code
        // page of the first does not carry over.
        ExplorerRun run({"-O", "CP932"});
        ASSERT_TRUE(run.Started());
        EXPECT_TRUE(theApp.NameEncoding().IsDoubleByte());
    }
    {
        ExplorerRun run;
        EXPECT_TRUE(theApp.NameEncoding().IsAuto());
    }
}

TEST_F(OpenSequenceTest, OpenThroughTheMenuDialogAddsTheDefaultSuffix)
{
    const std::string archive = Archive("picked.snarv");
    ExplorerRun run;
    CMainFrame* frame = run.Frame();
    // value(0) gives a null pointer for an empty menu where operator[] would be out of range, so
    // the next line can report the failure.
    QAction* open = test::FileMenu(frame)->actions().value(0);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("&Open...\tCtrl+O"));
    QStringList filters;
    // The trigger does not return until the dialog is closed, so the dialog is handled in the
    // second function, called while it is up. An ASSERT there leaves just that function. The
    // result is the number of dialogs met.
    const int dialogs = test::WithModalDialogs([&] { open->trigger(); }, [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->setDirectory(Q(m_dir.Path()));
        // Typed without the extension, as a person may.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("picked"));
        // Return accepts the dialog with the name "picked", which is no file in the folder. The
        // title checked below shows that the suffix was added before the open.
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(filters, (QStringList{"VantrelExplorer Files (*.snarv)", "All Files (*)"}));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Vantrel Explorer - picked.snarv"));
    EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 2u);
}

TEST_F(OpenSequenceTest, CtrlOOpensTheDialogAndCancelChangesNothing)
{
    ExplorerRun run;
    CMainFrame* frame = run.Frame();
    // A shortcut of a window takes effect only while that window is active. The key then goes to
    // the tree and not to the frame, so the test also shows that a focused pane does not swallow
    // Ctrl+O.
    frame->activateWindow();
    const int dialogs = test::WithModalDialogs([&] { QTest::keyClick(test::FolderTree(frame), Qt::Key_O, Qt::ControlModifier); },
                                               [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Vantrel Explorer - Untitled"));
}

TEST_F(OpenSequenceTest, TheSameUnchangedFileAgainReadsNothingEvenThroughALink)
{
    const std::string archive = Archive("same.snarv", {"docs"});
    ExplorerRun run({Q(archive)});
    // The signal is the tests' measure of a load: it comes once for an archive that was read and
    // shown. The spy is made after the start, so the load from the command line is not counted,
    // and 0 below means that nothing was read again.
    QSignalSpy updates(&Doc(), &Document::viewsInitialised);
    fs::create_symlink(archive, m_dir / "link.snarv");
    // Three spellings of one file: the path itself, the path with a "." step in it, and a symbolic
    // link. A plain comparison of the strings would take the last two for other files. The result
    // is still a document and not null, as the file is open.
    for (const std::string& again : {archive, m_dir.Path().string() + "/./same.snarv", m_dir / "link.snarv"}) {
        SCOPED_TRACE(again);
        EXPECT_NE(theApp.OpenDocumentFile(Q(again)), nullptr);
    }
    EXPECT_EQ(updates.count(), 0);
    EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 2u);
    EXPECT_TRUE(fs::is_directory(Scratch() + "docs"));
}

TEST_F(OpenSequenceTest, TheSameFileChangedSinceItWasReadIsReadAnew)
{
    using Clock = fs::file_time_type::clock;
    // `change` gets the path of the open archive and that of a second one it may copy from or move
    // into place. Rows without need of the second leave it unused.
    struct Row {
        const char* what;
        std::function<void(const std::string& archive, const std::string& changed)> change;
        std::vector<std::string> folders; // what the tree must show afterwards
    };
    // The changed archive has the same size as the first: only its identity tells.
    const std::vector<Row> rows = {
        {"rewritten with another size",
         [](const std::string& archive, const std::string&) {
             test::WriteBytes(archive, BuildArchive({{"other\\x.txt", "x"}}));
         },
         {"other"}},
        {"rewritten in place with as many bytes, a later modification time",
         [](const std::string& archive, const std::string& changed) {
             // The time is read before the write and then set one second later. Two writes in
             // quick succession could otherwise get the same time on a file system with coarse
             // time stamps, and the row would not test what it says.
             const auto time = fs::last_write_time(archive);
             test::WriteBytes(archive, test::ReadBytes(changed));
             fs::last_write_time(archive, time + std::chrono::seconds(1));
         },
         {"othr"}},
        {"replaced by another file of its size and modification time",
         [](const std::string& archive, const std::string& changed) {
             // First the second file takes over the modification time, then the rename puts it
             // under the open archive's name. Size and time now agree with what was read, but the
             // name leads to another file with its own inode.
             fs::last_write_time(changed, fs::last_write_time(archive));
             fs::rename(changed, archive);
         },
         {"othr"}},
        {"touched only", [](const std::string& archive, const std::string&) {
             // The content stays as it was, yet the file counts as changed: the check below
             // expects one load for this row too, with the same folder as before.
             fs::last_write_time(archive, Clock::now() + std::chrono::hours(1));
         },
         {"docs"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string archive = Archive("changing.snarv", {"docs"});
        // "othr" has as many letters as "docs", and the text "in othr" as many as "in docs", so
        // both archives have the same number of bytes. A name of another length would let the size
        // give the change away.
        const std::string changed = Archive("changed.snarv", {"othr"});
        ExplorerRun run({Q(archive)});
        ASSERT_TRUE(fs::is_directory(Scratch() + "docs"));
        // The document object stays the same when an archive is opened in the window, so a spy set
        // up before the change still hears the load after it.
        QSignalSpy updates(&Doc(), &Document::viewsInitialised);
        row.change(archive, changed);
        EXPECT_NE(theApp.OpenDocumentFile(Q(archive)), nullptr);
        EXPECT_EQ(updates.count(), 1);
        std::vector<std::string> expected;
        // ListTree marks a directory with a slash at its end. The skeleton is expected to hold the
        // folders alone: the first row's archive contains other\x.txt, and still "other/" is the
        // whole list.
        for (const std::string& folder : row.folders)
            expected.push_back(folder + "/");
        EXPECT_EQ(test::ListTree(Scratch()), expected);
        const auto* tree = test::FolderTree(run.Frame())->model();
        ASSERT_EQ(tree->rowCount(), 1);
        EXPECT_EQ(tree->index(0, 0).data().toString(), QStringLiteral("changing.snarv"));
        // The archive's item has one child although the archive also holds readme.txt: files do
        // not appear in the tree.
        ASSERT_EQ(tree->rowCount(tree->index(0, 0)), 1);
        EXPECT_EQ(tree->index(0, 0, tree->index(0, 0)).data().toString(), Q(row.folders[0]));
        EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - changing.snarv"));
    }
}

TEST_F(OpenSequenceTest, TheSameFileGoneOrNoLongerAFileShowsTheErrorAndChangesNothing)
{
    struct Row {
        const char* what;
        std::function<void(const std::string& archive)> change;
        QString says;
    };
    const std::vector<Row> rows = {
        {"deleted", [](const std::string& archive) { fs::remove(archive); }, QStringLiteral("No such file")},
        {"a FIFO in its place",
         [](const std::string& archive) {
             fs::remove(archive);
             // A failed mkfifo ends just this function. The row would then continue with no file
             // at the path and fail on the text it expects.
             ASSERT_EQ(mkfifo(archive.c_str(), 0600), 0);
         },
         QStringLiteral("not a regular file")},
        {"a directory in its place",
         [](const std::string& archive) {
             fs::remove(archive);
             fs::create_directory(archive);
         },
         QStringLiteral("Is a directory")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string archive = Archive("going.snarv", {"docs"});
        ExplorerRun run({Q(archive)});
        QSignalSpy updates(&Doc(), &Document::viewsInitialised);
        row.change(archive);
        // Opening a FIFO for reading can block until someone opens it for writing. The guard
        // covers the open below, so that a wait shows up as a failed check and not as a test run
        // that hangs. It is set up after the change, when the thing it guards is in place.
        const test::FifoHangGuard guard(archive);
        const auto box = ExpectMessageBox([&] { EXPECT_EQ(theApp.OpenDocumentFile(Q(archive)), nullptr); });
        EXPECT_FALSE(guard.Fired()) << "the open waited";
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->text.contains(Q(archive))) << box->text.toStdString();
        EXPECT_TRUE(box->text.contains(row.says)) << box->text.toStdString();
        EXPECT_EQ(updates.count(), 0);
        EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - going.snarv"));
        // Compared with the plain path, as fs::canonical would throw for the row in which the file
        // is deleted.
        EXPECT_EQ(Doc().GetPathName(), Q(archive));
        EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 2u);
        EXPECT_TRUE(fs::is_directory(Scratch() + "docs"));
        // The window is closed before its path is cleared for the next row. Without the removal
        // Archive() would write to a FIFO or a directory at the same name. remove_all copes with
        // both, and with a path where nothing is left.
        run.Finish();
        fs::remove_all(archive);
    }
}

TEST_F(OpenSequenceTest, NamesDifferingOnlyInCaseAreDifferentFiles)
{
    // Needs a file system that tells upper from lower case; on another, the second archive would
    // overwrite the first.
    const std::string lower = Archive("case.snarv", {"lower"});
    const std::string upper = Archive("CASE.snarv", {"upper"});
    ExplorerRun run({Q(lower)});
    ASSERT_NE(theApp.OpenDocumentFile(Q(upper)), nullptr);
    EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - CASE.snarv"));
    EXPECT_TRUE(fs::is_directory(Scratch() + "upper"));
    // The skeleton belongs to the archive now open: its folders replace those of the one before
    // and are not added to them.
    EXPECT_FALSE(fs::exists(Scratch() + "lower"));
}

TEST_F(OpenSequenceTest, AZeroByteFileOpensAsAnEmptyArchive)
{
    const std::string archive = Archive("full.snarv", {"docs"});
    const std::string empty = m_dir / "empty.snarv";
    test::WriteBytes(empty, "");
    ExplorerRun run({Q(archive)});
    // Fills the list first, so that the empty panes checked below are the result of the open and
    // not the state the window started in.
    ShowFolder(run, "docs\\");
    QSignalSpy updates(&Doc(), &Document::viewsInitialised);
    ASSERT_NE(theApp.OpenDocumentFile(Q(empty)), nullptr);
    EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - empty.snarv"));
    EXPECT_EQ(Doc().GetPathName(), Q(fs::canonical(empty)));
    EXPECT_EQ(updates.count(), 1);
    ExpectNothingShown(run);
    EXPECT_EQ(theApp.GetRecentFileList()[0], Q(fs::canonical(empty)));
}

TEST_F(OpenSequenceTest, ALoadThatFailsChangesNothingAndTheOpenArchiveStaysUsable)
{
    struct Row {
        const char* what;
        std::string bytes;
        QString says;
    };
    // The numbers in the second row follow from its text. The bytes of "hell", read with the
    // lowest first, are 0x6C6C6568, which is 1,819,043,176. At 9 bytes or more for an entry, plus
    // the 4 of the count, that makes 16,371,388,588, against the 13 bytes of the text. The first
    // row gives its length of 2 explicitly, since a zero byte would end a plain C string.
    const std::vector<Row> rows = {
        {"too short for the entry count", std::string("\x02\x00", 2), QStringLiteral("too short")},
        // No archive at all: its first bytes announce more entries than it could hold.
        {"a text", "hello, world\n",
         QStringLiteral("damaged.snarv\" is not a snarv archive (or is damaged).\nIts first 4 bytes announce 1,819,043,176 "
                        "entries, which take at least 16,371,388,588 bytes; the file has 13.")},
        // Two entries announced, the directory ends inside the second.
        {"the directory ends inside an entry",
         test::BuildRawArchive(2, {test::RawEntryFor("kept\\a.txt", 1)}) + "\x05", QStringLiteral("ends inside")},
        {"an impossible name length", test::BuildRawArchive(2, {test::RawEntryFor("kept\\a.txt", 1), {1, -5, ""}}),
         QStringLiteral("impossible name length")},
        {"a name that runs past the end",
         test::BuildRawArchive(2, {test::RawEntryFor("kept\\a.txt", 1), {1, 100, "x"}}),
         QStringLiteral("runs past the end")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string archive = Archive("good.snarv", {"docs"});
        const std::string damaged = m_dir / "damaged.snarv";
        test::WriteBytes(damaged, row.bytes);
        ExplorerRun run({Q(archive)});
        // The person looks at a folder's files before opening the damaged archive.
        ShowFolder(run, "docs\\");
        QSignalSpy updates(&Doc(), &Document::viewsInitialised);
        // Starts as a valid pointer so that the null checked below must have come from the open.
        Document* result = &Doc();
        const auto box = ExpectMessageBox([&] { result = theApp.OpenDocumentFile(Q(damaged)); });
        EXPECT_EQ(result, nullptr);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->title, QStringLiteral("VantrelExplorer"));
        EXPECT_EQ(box->icon, QMessageBox::Warning);
        EXPECT_TRUE(box->text.contains(QStringLiteral("damaged"))) << box->text.toStdString();
        EXPECT_TRUE(box->text.contains(row.says)) << box->text.toStdString();
        // The open archive stays: its title, its tree, the folder's files in the
        // list, its catalog and skeleton, and the recent files.
        EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - good.snarv"));
        EXPECT_EQ(Doc().GetPathName(), Q(fs::canonical(archive)));
        EXPECT_FALSE(Doc().IsModified());
        EXPECT_EQ(updates.count(), 0);
        EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 2u);
        // The skeleton has to be that of the good archive still. In the rows whose first entry is
        // sound, a load that created folders while reading would leave "kept/" here.
        EXPECT_EQ(test::ListTree(Scratch()), std::vector<std::string>{"docs/"});
        EXPECT_EQ(test::FolderTree(run.Frame())->model()->rowCount(), 1);
        EXPECT_EQ(test::FileList(run.Frame())->model()->rowCount(), 1);
        EXPECT_EQ(test::FileList(run.Frame())->model()->index(0, 0).data().toString(), QStringLiteral("file.txt"));
        ASSERT_EQ(theApp.GetRecentFileList().Count(), 1);
        EXPECT_EQ(theApp.GetRecentFileList()[0], Q(fs::canonical(archive)));

        // Both commands, on every row the list shows and on the folder the tree
        // last offered, unpack the open archive's files.
        auto* list = test::FileList(run.Frame());
        // The two commands take their input from different places: the one for files from the
        // selection in the list, the one for the folder from the context folder that ShowFolder
        // stored. Both have to have survived the failed open.
        list->selectAll();
        struct Command {
            int id;
            View* view;
            const char* writes;
            std::vector<std::string> tree; // what the target then holds
        };
        // The files command writes the selected file straight into the target, while the folder
        // command recreates the folder there, so the expected trees differ for the same stored
        // file.
        for (const Command& command : {Command{ID_UNSNARV_FILES, list, "file.txt", {"file.txt"}},
                                       Command{ID_UNSNARV_FOLDER, test::FolderTree(run.Frame()), "docs/file.txt",
                                                       {"docs/", "docs/file.txt"}}}) {
            SCOPED_TRACE(command.id);
            // A new target for each command; the file of the first would otherwise turn up in the
            // tree of the second. The dialog's answer is also set anew before each command.
            test::TestDir target;
            CFolderDialog::SetNextResultForTesting(target.Path().string());
            const auto boxes = test::CollectMessageBoxes([&] { theApp.ExecuteCommand(command.id, command.view); });
            // googletest evaluates what follows the check only when it fails, so front() is not
            // called on an empty vector.
            EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            EXPECT_EQ(test::ListTree(target.Path()), command.tree);
            EXPECT_EQ(test::ReadBytes(target.Path() / command.writes), "in docs");
        }
    }
}

TEST_F(OpenSequenceTest, AFileThatCannotBeOpenedChangesNothing)
{
    const std::string archive = Archive("kept.snarv", {"docs"});
    ExplorerRun run({Q(archive)});
    QSignalSpy updates(&Doc(), &Document::viewsInitialised);
    const std::string missing = m_dir / "gone.snarv";
    // Unlike the row of the deleted archive above, the path here was never open. The open archive
    // still exists, so its canonical path can be compared.
    const auto box = ExpectMessageBox([&] { theApp.OpenDocumentFile(Q(missing)); });
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text.contains(Q(missing)));
    EXPECT_EQ(updates.count(), 0);
    EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - kept.snarv"));
    EXPECT_EQ(Doc().GetPathName(), Q(fs::canonical(archive)));
    EXPECT_TRUE(fs::is_directory(Scratch() + "docs"));
}

TEST_F(OpenSequenceTest, WhatIsNotARegularFileIsRefusedAsAFileThatCannotBeOpened)
{
    const std::string archive = Archive("kept.snarv", {"docs"});
    const test::TestDir specials;
    for (const test::NotRegularFile& thing : test::MakeNotRegularFiles(specials.Path())) {
        SCOPED_TRACE(thing.label);
        {
            // The block ends this run before the second part starts another one, since both work
            // on theApp.
            ExplorerRun run({Q(archive)});
            QSignalSpy updates(&Doc(), &Document::viewsInitialised);
            const test::FifoHangGuard guard(thing.path);
            const auto box = ExpectMessageBox([&] { EXPECT_EQ(theApp.OpenDocumentFile(Q(thing.path)), nullptr); });
            EXPECT_FALSE(guard.Fired()) << "the open waited";
            ASSERT_TRUE(box);
            EXPECT_EQ(box->icon, QMessageBox::Warning);
            // The message names the resolved path. It can be resolved here because the thing
            // exists; it is just no regular file.
            EXPECT_TRUE(box->text.contains(Q(fs::canonical(thing.path)))) << box->text.toStdString();
            EXPECT_TRUE(box->text.contains(Q(thing.reason))) << box->text.toStdString();
            EXPECT_EQ(updates.count(), 0);
            EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - kept.snarv"));
            EXPECT_EQ(Doc().GetPathName(), Q(fs::canonical(archive)));
            EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 2u);
            EXPECT_TRUE(fs::is_directory(Scratch() + "docs"));
            EXPECT_EQ(theApp.GetRecentFileList().Count(), 1);
        }
        {
            // Named on the command line: the message, and the run ends.
            const test::FifoHangGuard guard(thing.path);
            // The failed start has to do more than give the message: after the run's end the
            // shared scratch root must be gone as well.
            bool started = true;
            const auto box = ExpectMessageBox([&] {
                ExplorerRun run({Q(thing.path)});
                started = run.Started();
            });
            EXPECT_FALSE(guard.Fired()) << "the start waited";
            EXPECT_FALSE(started);
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->text.contains(Q(thing.reason))) << box->text.toStdString();
            EXPECT_FALSE(fs::exists(SharedRoot()));
        }
    }
}

TEST_F(OpenSequenceTest, DroppedFilesOpenOneAfterAnotherAndTheLastThatOpensStays)
{
    // The path without a file stands third and not last, so the test shows that a failure does not
    // stop the files after it. Four paths thus give one box and three loads, and the recent files
    // read d3, d2, d1.
    const std::vector<std::string> archives = {Archive("d1.snarv", {"one"}), Archive("d2.snarv", {"two"}),
                                               m_dir / "missing.snarv", Archive("d3.snarv", {"three"})};
    ExplorerRun run;
    QSignalSpy updates(&Doc(), &Document::viewsInitialised);
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : archives)
        urls.append(QUrl::fromLocalFile(Q(path)));
    data.setUrls(urls);
    const auto boxes = CollectMessageBoxes([&] { DropOn(run.Frame(), data); });
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(updates.count(), 3);
    EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - d3.snarv"));
    EXPECT_TRUE(fs::is_directory(Scratch() + "three"));
    const RecentFileList& recent = theApp.GetRecentFileList();
    ASSERT_EQ(recent.Count(), 3);
    EXPECT_EQ(recent[0], Q(fs::canonical(archives[3])));
    EXPECT_EQ(recent[2], Q(fs::canonical(archives[0])));
}

TEST_F(OpenSequenceTest, ADroppedArchiveWhosePathIsNotUtf8Opens)
{
    const std::string latin = Archive("caf\xE9.snarv", {"latin"});
    ExplorerRun run;
    QMimeData data;
    // As a file manager drags it: the URL keeps the bytes percent-encoded.
    data.setUrls({QUrl::fromEncoded(QByteArray("file://") + QByteArray::fromStdString(latin).toPercentEncoding("/"))});
    const auto boxes = CollectMessageBoxes([&] { DropOn(run.Frame(), data); });
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    // The title can show just the replacement character, so it does not prove that the right file
    // was found. The comparison of GetPath() with the original bytes does.
    EXPECT_EQ(run.Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - caf\uFFFD.snarv"));
    EXPECT_EQ(Doc().GetPath(), latin);
}

TEST_F(OpenSequenceTest, RecentFilesKeepTheEightNewestNewestFirst)
{
    // Nine archives, one more than the list holds, so that the oldest has to drop out.
    std::vector<std::string> archives;
    for (int i = 1; i <= 9; ++i)
        archives.push_back(Archive("r" + std::to_string(i) + ".snarv"));
    {
        ExplorerRun run;
        CMainFrame* frame = run.Frame();
        // Empty list: the grayed placeholder between the separators.
        frame->UpdateRecentFileMenu();
        const QList<QAction*> before = test::FileMenu(frame)->actions();
        // Without recent files the menu has six actions: Open, the unpack command, a separator,
        // the placeholder, a separator and Exit. The indexes below count on this order.
        ASSERT_EQ(before.size(), 6);
        EXPECT_EQ(before[1]->text(), QStringLiteral("Unsnarv &all to...\tCtrl+U"));
        EXPECT_TRUE(before[2]->isSeparator());
        EXPECT_EQ(before[3]->text(), QStringLiteral("Letzte Datei"));
        EXPECT_TRUE(before[3]->isVisible());
        EXPECT_FALSE(before[3]->isEnabled());
        EXPECT_TRUE(before[4]->isSeparator());
        EXPECT_EQ(before[5]->text(), QStringLiteral("&Exit\tCtrl+E"));

        // After the loop the list runs from r9 down to r2, and r1 has fallen out. Opening
        // archives[4], which is r5, moves it to the front without adding an entry: r5, r9, r8, r7,
        // r6, r4, r3, r2.
        for (const std::string& archive : archives)
            ASSERT_NE(theApp.OpenDocumentFile(Q(archive)), nullptr);
        // Opening one again moves it up.
        ASSERT_NE(theApp.OpenDocumentFile(Q(archives[4])), nullptr);

        // What the person sees when the File menu opens.
        QMenu* menu = test::FileMenu(frame);
        // popup() returns at once, unlike exec(), so the entries can be read while the menu is up;
        // it has to be hidden again afterwards.
        menu->popup(frame->mapToGlobal(QPoint(10, 10)));
        QStringList entries;
        // Recent entries are told by the command id in their data. An action without data gives 0
        // here, and hidden actions are passed over.
        for (QAction* action : menu->actions())
            if (action->isVisible() && action->data().toInt() >= ID_FILE_MRU_FIRST &&
                action->data().toInt() <= ID_FILE_MRU_LAST)
                entries.append(action->text());
        menu->hide();
        ASSERT_EQ(entries.size(), 8);
        EXPECT_TRUE(entries[0].startsWith(QStringLiteral("&1 "))) << entries[0].toStdString();
        EXPECT_TRUE(entries[0].endsWith(QStringLiteral("r5.snarv")));
        EXPECT_TRUE(entries[1].endsWith(QStringLiteral("r9.snarv")));
        EXPECT_TRUE(entries[7].startsWith(QStringLiteral("&8 ")));
        EXPECT_TRUE(entries[7].endsWith(QStringLiteral("r2.snarv")));
        // The first three characters are the mnemonic and a blank, as in "&1 ", and do not count:
        // the path shown after them may have 30 characters at most.
        for (const QString& entry : entries)
            EXPECT_LE(entry.size() - 3, 30) << entry.toStdString();
        EXPECT_FALSE(frame->findChild<QAction*>(QStringLiteral("recentFilePlace"))->isVisible());
    }
    QStringList expected;
    // Numbers of the archives as in their names, from 1, hence the -1 for the index: the first, 5,
    // is archives[4] and is stored as File1.
    const std::size_t order[] = {5, 9, 8, 7, 6, 4, 3, 2};
    for (std::size_t i = 0; i < 8; ++i)
        expected.append(QStringLiteral("File%1=").arg(i + 1) +
                        Q(fs::canonical(archives[order[i] - 1])));
    // Read after the run's scope has closed, so these are the values the run left behind, and
    // before the next run could write its own.
    EXPECT_EQ(SettingsList(), expected);

    // The next run reads them back.
    ExplorerRun again;
    EXPECT_EQ(theApp.GetRecentFileList().Count(), 8);
    EXPECT_EQ(theApp.GetRecentFileList()[0], Q(fs::canonical(archives[4])));
}

TEST_F(OpenSequenceTest, ArchivesInAWindowsScratchFolderNeverGoToTheRecentFiles)
{
    const std::string tmp = std::string(qgetenv("TMPDIR"));
    ExplorerRun run;
    struct Row {
        const char* what;
        std::string folder; // where the archive is opened from
        bool remembered;
    };
    // The first row asks the running window for a folder, so the table cannot be built before the
    // run. The folders end with a slash because the file name is simply appended to them.
    const std::vector<Row> rows = {
        // Where a file opened from the list lands, a nested archive say.
        {"this window's folder", theApp.m_privateFolder.MakeFolder("opened-"), false},
        {"another window's folder", SharedRoot() + "window-Ab12Cd/opened-Ef34Gh/", false},
        {"anywhere below the scratch root", SharedRoot() + "other/", false},
        {"a window's folder outside the scratch root", tmp + "/Vantrel-window-Xy12Zw/opened-Qr34St/", false},
        {"a window's folder being removed", tmp + "/Vantrel-removing-Xy12Zw/opened-Qr34St/", false},
        {"a folder of the temporary directory that is no window's", tmp + "/Vantrel-notes/", true},
        {"a file right in the temporary directory named like one", tmp + "/", true},
        {"the test's own folder", m_dir.Path().string() + "/", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::create_directories(row.folder);
        // In the rows that are remembered, the file's own name starts like a window's folder. This
        // shows that the folders on the way decide and not the name of the file.
        const std::string archive = row.folder + (row.remembered ? "Vantrel-window-inner.snarv" : "inner.snarv");
        test::WriteBytes(archive, BuildArchive({{"nested\\x.txt", "x"}}));
        const int before = theApp.GetRecentFileList().Count();
        ASSERT_NE(theApp.OpenDocumentFile(Q(archive)), nullptr);
        EXPECT_EQ(run.Frame()->windowTitle(), QString::fromStdString("Vantrel Explorer - " + fs::path(archive).filename().string()));
        if (row.remembered) {
            ASSERT_EQ(theApp.GetRecentFileList().Count(), before + 1);
            EXPECT_EQ(theApp.GetRecentFileList()[0], Q(fs::canonical(archive)));
        } else {
            // The archive opens and gets its title like any other; it is just left out of the
            // list.
            EXPECT_EQ(theApp.GetRecentFileList().Count(), before);
        }
        fs::remove(archive);
    }
    // The run is ended before the settings are read. Of the eight rows three are remembered, which
    // gives the three values expected.
    run.Finish();
    EXPECT_EQ(SettingsList().size(), 3);
}

TEST_F(OpenSequenceTest, AnArchiveWhosePathIsNotUtf8OpensAndStaysInTheRecentFilesAsItsBytes)
{
    // Latin-1 bytes under a UTF-8 locale: shown with a replacement character.
    const std::string latin = Archive("caf\xE9.snarv", {"latin"});
    const QString shown = QStringLiteral("caf\uFFFD.snarv");
    const std::string other = Archive("other.snarv", {"other"});
    {
        // Remembered by an earlier run, as its bytes.
        QSettings settings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer"));
        // Stores one path as a byte array and the other as text, the two forms the list has to
        // read. The block closes the settings object, so the values are written before the run
        // starts.
        settings.setValue(QStringLiteral("Recent File List/File1"), QByteArray::fromStdString(latin));
        settings.setValue(QStringLiteral("Recent File List/File2"), Q(other));
    }
    {
        ExplorerRun run;
        CMainFrame* frame = run.Frame();
        QMenu* menu = test::FileMenu(frame);
        menu->popup(frame->mapToGlobal(QPoint(10, 10)));
        // Stays null when no visible entry starts with "&1 ", which the check after the loop
        // reports.
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->isVisible() && action->text().startsWith(QStringLiteral("&1 ")))
                entry = action;
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->text().endsWith(shown)) << entry->text().toStdString();
        const auto boxes = CollectMessageBoxes([&] { entry->trigger(); });
        menu->hide();
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Vantrel Explorer - ") + shown);
        // The title showed the replacement character; the path behind it must still be the
        // original bytes, or the file could not have been opened.
        EXPECT_EQ(Doc().GetPath(), latin);
        EXPECT_TRUE(fs::is_directory(Scratch() + "latin"));
        ASSERT_EQ(theApp.GetRecentFileList().Count(), 2);
        EXPECT_EQ(theApp.GetRecentFileList().PathAt(0), latin);

        // Opened anew by its bytes, from elsewhere first: the same entry moves up again.
        ASSERT_NE(theApp.OpenDocumentFile(Q(other)), nullptr);
        // Passes the bytes themselves. Q(latin) would put U+FFFD in place of the byte E9 and so
        // name a file that does not exist. The count stays at 2, which shows that the entry was
        // recognised and not added a second time.
        ASSERT_NE(theApp.OpenDocumentFile(latin), nullptr);
        EXPECT_EQ(theApp.GetRecentFileList().Count(), 2);
        EXPECT_EQ(theApp.GetRecentFileList().PathAt(0), latin);
    }
    // Written back as the bytes, the UTF-8 path as text.
    QSettings settings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer"));
    // The form depends on the path: the one that is no valid UTF-8 is kept as a byte array, from
    // which it can be restored exactly, the other as a string.
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File1")).toByteArray().toStdString(), latin);
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File2")).typeId(), QMetaType::QString);
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File2")).toString(), Q(fs::canonical(other)));

    // Gone, it is named as shown, and leaves the list.
    fs::remove(latin);
    // The list is read from the settings at the start, so the deleted file is again the first
    // entry when the command for it runs. After the failure only the other archive is left.
    ExplorerRun run;
    const auto box = ExpectMessageBox([&] { theApp.ExecuteCommand(ID_FILE_MRU_FIRST); });
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text.contains(shown)) << box->text.toStdString();
    EXPECT_EQ(theApp.GetRecentFileList().Count(), 1);
}

TEST_F(OpenSequenceTest, TheOpenDialogOpensAnArchiveWhosePathIsNotUtf8)
{
    const std::string latin = Archive("caf\xE9.snarv", {"latin"});
    const std::string lookalike = Archive("caf\xE8.snarv", {"other"});
    ExplorerRun run;
    CMainFrame* frame = run.Frame();
    QAction* open = test::FileMenu(frame)->actions().value(0);
    ASSERT_NE(open, nullptr);
    // Both names show alike in the dialog, which cannot tell them apart: the
    // choice stays as the dialog gave it, and its open says that it is not there.
    const QString chosen = Q(m_dir.Path()) + QStringLiteral("/caf\uFFFD.snarv");
    // With two files that look alike the choice is merely encoded and names neither of them. Once
    // one is removed, the shown name fits a single file, and the same call gives that file's real
    // bytes.
    EXPECT_EQ(Application::PathOfChosenFile(chosen), QFile::encodeName(chosen).toStdString());
    fs::remove(lookalike);
    EXPECT_EQ(Application::PathOfChosenFile(chosen), latin);
    const int dialogs = test::WithModalDialogs([&] { open->trigger(); }, [&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            // The dialog refused the choice ("File not found"): the test fails, and
            // the dialog is left with Cancel.
            auto* box = qobject_cast<QMessageBox*>(modal);
            ADD_FAILURE() << "a second dialog: " << (box ? box->text().toStdString() : "");
            static_cast<QDialog*>(modal)->reject();
            // The box runs inside the file dialog's own event loop, so the dialog is cancelled
            // from a timer, once the box has been left. With the dialog as the timer's context,
            // the call is dropped if the dialog is gone by then.
            if (auto* parent = qobject_cast<QFileDialog*>(modal->parentWidget()))
                QTimer::singleShot(0, parent, [parent] { parent->reject(); });
            return;
        }
        dialog->setDirectory(Q(m_dir.Path()));
        // The person picks the entry the dialog shows, then Open (queued: the
        // dialog's own questions are met by the next round; not the Enter key,
        // which the name's completer may take while the folder still loads).
        dialog->selectFile(QStringLiteral("caf\uFFFD.snarv"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("caf\uFFFD.snarv"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Vantrel Explorer - caf\uFFFD.snarv"));
    EXPECT_EQ(Doc().GetPath(), latin);
}

TEST_F(OpenSequenceTest, ARecentEntryOpensFromTheMenuAndOneThatFailsDisappears)
{
    const std::string first = Archive("first.snarv", {"first"});
    const std::string second = Archive("second.snarv", {"second"});
    {
        ExplorerRun run;
        // This run just fills the stored list: second.snarv becomes entry 1 and first.snarv entry
        // 2. The file of entry 1 is then deleted, and a new run reads the list.
        theApp.OpenDocumentFile(Q(first));
        theApp.OpenDocumentFile(Q(second));
    }
    fs::remove(second);
    ExplorerRun run;
    CMainFrame* frame = run.Frame();
    QMenu* menu = test::FileMenu(frame);
    // Leaves the menu open so that the action found can be triggered as a person would; the caller
    // has to hide it. Gives null when no visible entry has the number.
    auto recentAction = [&](int number) -> QAction* {
        menu->popup(frame->mapToGlobal(QPoint(10, 10)));
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (action->isVisible() && action->text().startsWith(QStringLiteral("&%1 ").arg(number)))
                found = action;
        return found;
    };
    QAction* missing = recentAction(1);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->statusTip(), QStringLiteral("Open the archive."));
    const auto box = ExpectMessageBox([&] { missing->trigger(); });
    menu->hide();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text.contains(QStringLiteral("second.snarv")));
    ASSERT_EQ(theApp.GetRecentFileList().Count(), 1);
    EXPECT_EQ(theApp.GetRecentFileList()[0], Q(fs::canonical(first)));

    // Looked up anew, because the failed entry has left the list and first.snarv has moved from
    // number 2 to number 1.
    QAction* entry = recentAction(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->text().endsWith(QStringLiteral("first.snarv")));
    entry->trigger();
    menu->hide();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Vantrel Explorer - first.snarv"));
    // Opening the entry that is already first adds nothing, so there is no second one.
    EXPECT_EQ(recentAction(2), nullptr);
    menu->hide();
}

TEST_F(OpenSequenceTest, ContextCommandsReachTheDocumentInsideTheGuard)
{
    ExplorerRun run;
    CMainFrame* frame = run.Frame();
    // Each command first asks for a folder; the answer is Cancel.
    CFolderDialog::SetNextResultForTesting(std::nullopt);
    // The return value tells that the command found a handler, not that anything was unpacked: it
    // is true even though the folder dialog is cancelled. The id 4711 at the end has no handler
    // and gives false.
    EXPECT_TRUE(theApp.ExecuteCommand(ID_UNSNARV_FILES, test::FileList(frame)));
    CFolderDialog::SetNextResultForTesting(std::nullopt);
    EXPECT_TRUE(theApp.ExecuteCommand(ID_UNSNARV_FOLDER, test::FolderTree(frame)));
    EXPECT_FALSE(theApp.ExecuteCommand(4711));
}

TEST_F(OpenSequenceTest, FileOpenStartsInTheFolderOfTheArchiveOpenedLast)
{
    // The folder the dialog shows as File > Open opens it, then cancelled.
    const auto startFolder = [](CMainFrame* frame) {
        QString shown;
        QAction* open = test::FileMenu(frame)->actions().value(0);
        // An EXPECT and not an ASSERT, which cannot be used in a function that returns a value.
        EXPECT_NE(open, nullptr);
        const int dialogs = test::WithModalDialogs(
            [&] { open->trigger(); },
            [&](QWidget* modal) {
                // The folder is read before the dialog is rejected. Any other modal window is
                // closed as well, so that the trigger returns, and then shows up in the count.
                if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                    shown = dialog->directory().absolutePath();
                static_cast<QDialog*>(modal)->reject();
            });
        EXPECT_EQ(dialogs, 1);
        return shown;
    };
    fs::create_directories(m_dir / "first");
    fs::create_directories(m_dir / "second");
    // The name may contain a folder, but that folder has to exist already, hence the two calls
    // above.
    const std::string first = Archive("first/a.snarv");
    const std::string second = Archive("second/b.snarv");
    // Nothing opened yet: the dialog's own choice (the working directory, or
    // where Qt's dialog was last in this process).
    {
        ExplorerRun run;
        EXPECT_FALSE(startFolder(run.Frame()).isEmpty());
    }
    {
        ExplorerRun run({Q(first)});
        EXPECT_EQ(startFolder(run.Frame()), Q(m_dir / "first"));
        // The second open in the same run has to move the starting folder along; it is not fixed
        // by the archive named at the start.
        ASSERT_NE(theApp.OpenDocumentFile(Q(second)), nullptr);
        EXPECT_EQ(startFolder(run.Frame()), Q(m_dir / "second"));
    }
    {
        ExplorerRun run; // a later run, with no archive: where the last one lay
        EXPECT_EQ(startFolder(run.Frame()), Q(m_dir / "second"));
    }
    // Removes the folder that the settings still name, so the next run has to cope with a
    // remembered folder that no longer exists.
    fs::remove_all(m_dir / "second");
    {
        ExplorerRun run; // that folder is gone: the dialog's own choice again
        const QString shown = startFolder(run.Frame());
        // Which folder the dialog then picks is left open, as it depends on the process. The test
        // asks just that it is not the removed one and that it exists.
        EXPECT_NE(shown, Q(m_dir / "second"));
        EXPECT_TRUE(QDir(shown).exists()) << shown.toStdString();
    }
}

} // namespace
} // namespace vantrel
