// SPDX-License-Identifier: GPL-3.0-or-later
// "Unsnarv files to..." and "Unsnarv folder to...", driven through the real
// context menus, with the folder picker answered through its test seam.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <signal.h>
#include <unistd.h>

#include "QtPrinters.h"
#include "ToolRun.h"
#include "UnpackWindowTest.h"
#include "WindowParts.h"
#include "app/Resource.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ListTree;
using test::ReadBytes;
using test::SeenBox;
using test::StoredFile;

using UnpackCommandsTest = test::UnpackWindowTest;

TEST_F(UnpackCommandsTest, FolderCommandWritesTheFolderWithItsSubfoldersAndNothingElse)
{
    Open({{"art\\maps\\town\\y.txt", "town y"},
          {"art\\maps\\town\\inn\\x.txt", "inn x"},
          {"art\\maps\\townhall\\z.txt", "townhall z"},
          {"art\\maps\\w.txt", "maps w"},
          {"art\\maps\\town\\empty.dat", ""},
          {"top.txt", "top"},
          {"\\nofolder.txt", "none"},
          {"Art\\maps\\town\\case.txt", "other case"}});
    const std::string out = Target("out");
    EXPECT_TRUE(UnsnarvFolder("art\\maps\\town\\", out).empty());
    EXPECT_EQ(theApp.m_strContextFolder, "art\\maps\\town\\");
    EXPECT_EQ(ListTree(out), (std::vector<std::string>{"town/", "town/empty.dat", "town/inn/", "town/inn/x.txt",
                                                        "town/y.txt"}));
    EXPECT_EQ(ReadBytes(out + "/town/y.txt"), "town y");
    EXPECT_EQ(ReadBytes(out + "/town/inn/x.txt"), "inn x");
    EXPECT_EQ(ReadBytes(out + "/town/empty.dat"), "");

    // A top-level folder, into a target written with a trailing '/'; an existing
    // file is replaced, an existing directory reused.
    test::WriteBytes(out + "/town/y.txt", "stale and longer than before");
    EXPECT_TRUE(UnsnarvFolder("art\\", out + "/").empty());
    EXPECT_EQ(ReadBytes(out + "/art/maps/town/y.txt"), "town y");
    EXPECT_EQ(ReadBytes(out + "/art/maps/townhall/z.txt"), "townhall z");
    EXPECT_EQ(ReadBytes(out + "/art/maps/w.txt"), "maps w");
    EXPECT_FALSE(fs::exists(out + "/top.txt"));
    EXPECT_FALSE(fs::exists(out + "/nofolder.txt"));
    EXPECT_FALSE(fs::exists(out + "/Art"));
}

TEST_F(UnpackCommandsTest, FilesCommandWritesTheSelectedRowsFlatInListOrder)
{
    Open({{"d\\b.txt", "bee"}, {"d\\a.txt", "ay"}, {"d\\sub\\deep.txt", "deep"}, {"d\\zero", ""}});
    Select("d\\");
    ASSERT_EQ(Column(0), (std::vector<QString>{"a.txt", "b.txt", "zero"}));
    const std::string out = Target("flat");
    test::WriteBytes(out + "/b.txt", "an older, longer b");
    // The older b.txt is replaced once the user has said so.
    m_answers = {"replaceButton"};
    EXPECT_TRUE(UnsnarvFiles({1, 2}, out + "/").empty());
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].text, "Replace \"b.txt\"?");
    EXPECT_EQ(ListTree(out), (std::vector<std::string>{"b.txt", "zero"}));
    EXPECT_EQ(ReadBytes(out + "/b.txt"), "bee");
    EXPECT_EQ(ReadBytes(out + "/zero"), "");

    // No row selected: the menu grays the command; run it anyway and it asks, then writes nothing.
    List()->clearSelection();
    CFolderDialog::SetNextResultForTesting(Target("none"));
    theApp.ExecuteCommand(ID_UNSNARV_FILES, List());
    EXPECT_TRUE(ListTree(m_dir / "none").empty());
}

TEST_F(UnpackCommandsTest, FilesAreWrittenInListOrderWhateverTheOrderOfTheClicks)
{
    // Each name is stored twice with different bytes. The same stored name
    // twice replaces, so what stands on disk is the row written last: the
    // lower row in list order, the upper one in the order of the clicks.
    Open({{"d\\a.txt", "upper a"}, {"d\\a.txt", "lower a"}, {"d\\b.txt", "upper b"}, {"d\\b.txt", "lower b"}});
    Select("d\\");
    ASSERT_EQ(Column(0), (std::vector<QString>{"a.txt", "a.txt", "b.txt", "b.txt"}));
    // The list shows the records in the archive's order: their positions rise.
    const std::vector<QString> positions = Column(3);
    for (std::size_t row = 1; row < positions.size(); ++row)
        ASSERT_LT(positions[row - 1].toLongLong(), positions[row].toLongLong());

    // The last row first, then the others upwards with Ctrl held.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        const QRect rect = List()->visualRect(List()->model()->index(row, 0));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, rect.center());
    };
    List()->setFocus();
    click(3, Qt::NoModifier);
    for (int row : {2, 1, 0})
        click(row, Qt::ControlModifier);
    ASSERT_EQ(List()->GetSelectedCount(), 4);

    const std::string out = Target("out");
    CFolderDialog::SetNextResultForTesting(out);
    const std::vector<SeenBox> boxes = test::CollectMessageBoxes(
        [&] { ChooseFromMenu([&] { QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier); }); });

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ListTree(out), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadBytes(out + "/a.txt"), "lower a");
    EXPECT_EQ(ReadBytes(out + "/b.txt"), "lower b");
}

TEST_F(UnpackCommandsTest, NamesAndFoldersThatClimbOutAreSkippedTheRestIsWrittenAndOneBoxSaysWhich)
{
    Open({{"town\\ok.txt", "ok"},
          {"town\\..\\..\\x\\evil.txt", "evil"},
          {"town\\../../up.txt", "up"},
          {"town\\sub/../../../side.txt", "side"}});
    const std::string out = Target("nest/out");
    std::vector<SeenBox> boxes = UnsnarvFolder("town\\", out);
    EXPECT_EQ(ListTree(m_dir / "nest"), (std::vector<std::string>{"out/", "out/town/", "out/town/ok.txt"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "VantrelExplorer");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].text, "3 files were not unsnarved:\n"
                             "\"town\\..\\..\\x\\evil.txt\": its path leads outside the target directory\n"
                             "\"town\\../../up.txt\": its path leads outside the target directory\n"
                             "\"town\\sub/../../../side.txt\": its path leads outside the target directory");

    Select("town\\");
    ASSERT_EQ(List()->model()->rowCount(), 3);
    boxes = UnsnarvFiles({0, 1, 2}, out);
    EXPECT_EQ(ListTree(m_dir / "nest"), (std::vector<std::string>{"out/", "out/ok.txt", "out/town/", "out/town/ok.txt"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(boxes[0].text.startsWith("2 files were not unsnarved:\n")) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains("\"../../up.txt\": its path leads outside")) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains("\"sub/../../../side.txt\": its path leads outside"))
        << boxes[0].text.toStdString();
}

TEST_F(UnpackCommandsTest, TheBoxOfSkippedFilesNamesTenAndCountsTheRest)
{
    std::vector<test::StoredFile> files;
    for (int i = 0; i < 25; ++i)
        files.push_back({"d\\..\\up" + std::to_string(100 + i), "x"});
    files.push_back({"d\\ok.txt", "ok"});
    Open(files);
    const std::string out = Target("out");
    const std::vector<SeenBox> boxes = UnsnarvFolder("d\\", out);
    EXPECT_EQ(ListTree(out), (std::vector<std::string>{"d/", "d/ok.txt"}));
    ASSERT_EQ(boxes.size(), 1u);
    const QStringList lines = boxes[0].text.split('\n');
    ASSERT_EQ(lines.size(), 12) << boxes[0].text.toStdString();
    EXPECT_EQ(lines.front(), "25 files were not unsnarved:");
    EXPECT_EQ(lines[1], "\"d\\..\\up100\": its path leads outside the target directory");
    EXPECT_EQ(lines[10], "\"d\\..\\up109\": its path leads outside the target directory");
    EXPECT_EQ(lines.back(), "and 15 more.");
}

TEST_F(UnpackCommandsTest, OneBoxListsWhatWasSkippedAndWhatCouldNotBeWrittenWhenTheUserStops)
{
    Open({{"d\\..\\up.txt", "up"},
          {"d\\a.txt", "a"},
          {"d\\./a.txt", "other a"},
          {"d\\taken", "refused"},
          {"d\\zlast.txt", "last"}});
    const std::string out = Target("out");
    std::filesystem::create_directories(out + "/d/taken");
    m_answers = {"stopButton"};
    const std::vector<SeenBox> boxes = UnsnarvFolder("d\\", out);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].text, "\"d\\taken\" could not be written.");
    const std::string reason = "Could not create \"" + out + "/d/taken\": Is a directory.";
    EXPECT_EQ(m_asked[0].details, QString::fromStdString(reason));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].text, QString::fromStdString(
                                 "3 files were not unsnarved:\n"
                                 "\"d\\..\\up.txt\": its path leads outside the target directory\n"
                                 "\"d\\./a.txt\": \"d\\a.txt\" was written to \"" + out + "/d/./a.txt\" already\n"
                                 "\"d\\taken\": " + reason));
    EXPECT_EQ(ListTree(out), (std::vector<std::string>{"d/", "d/a.txt", "d/taken/"}));
    EXPECT_EQ(ReadBytes(out + "/d/a.txt"), "a");
    EXPECT_EQ(test::StatusText(m_run->Frame()),
              QString::fromStdString("Stopped: 1 of 5 files unsnarved to " + out + "; 1 could not be written"));
}

TEST_F(UnpackCommandsTest, CancelSaysNothingAndAChoiceThatIsNoFolderSaysSo)
{
    Open({{"d\\a.txt", "a"}});
    Select("d\\");
    EXPECT_TRUE(UnsnarvFiles({0}, std::nullopt).empty());
    EXPECT_TRUE(UnsnarvFolder("d\\", std::nullopt).empty());

    for (int command : {0, 1}) {
        const std::vector<SeenBox> boxes =
            command == 0 ? UnsnarvFiles({0}, std::string("Computer")) : UnsnarvFolder("d\\", std::string("Computer"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Error");
        EXPECT_EQ(boxes[0].text, "Please select a valid folder!");
        EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
    }
    EXPECT_EQ(ListTree(m_dir.Path()).size(), 1u); // the archive alone
}

TEST_F(UnpackCommandsTest, AMissingArchiveWritesNothingKeepsTheUsersFileAndSaysWhichFile)
{
    Open({{"d\\a.txt", "a"}, {"d\\b.txt", "b"}});
    Select("d\\");
    fs::remove(LastArchive());
    const std::string out = Target("out");
    test::WriteBytes(out + "/a.txt", "the user's");
    const std::vector<SeenBox> boxes = UnsnarvFiles({0, 1}, out);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].title, "VantrelExplorer");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(LastArchive()))) << boxes[0].text.toStdString();
    EXPECT_EQ(ListTree(out), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(ReadBytes(out + "/a.txt"), "the user's");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(UnpackCommandsTest, AShortArchiveLeavesNothingOfTheFileItCutAndSaysSo)
{
    // The directory is whole; the data area ends 11 bytes early: "third" and "456789" are missing.
    const std::string bytes =
        test::BuildArchive({{"d\\first.txt", "first"}, {"d\\second.txt", "0123456789"}, {"d\\third.txt", "third"}});
    // The open has said that the data runs past the end; the unpack says which file it cut.
    EXPECT_EQ(test::CollectMessageBoxes([&] { OpenBytes(bytes.substr(0, bytes.size() - 5 - 6)); }).size(), 1u);
    const std::string archive = LastArchive();
    const std::string out = Target("out");
    const std::vector<SeenBox> boxes = UnsnarvFolder("d\\", out);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(archive)));
    EXPECT_TRUE(boxes[0].text.contains("second.txt")) << boxes[0].text.toStdString();
    EXPECT_EQ(ReadBytes(out + "/d/first.txt"), "first");
    // Neither "second.txt" with its 4 bytes nor a hidden name of it.
    EXPECT_EQ(ListTree(out + "/d"), (std::vector<std::string>{"first.txt"}));
}

// The write limit would also stop the test process's own writes, so the unpack
// runs in a second run of this same test, which finds the archive and the
// target in its environment and unpacks under the limit.
TEST_F(UnpackCommandsTest, AWriteFailureIsAskedAboutAndSkippingItWritesTheRest)
{
    if (const char* archive = std::getenv("VANTREL_LIMITED_ARCHIVE")) {
        OpenPath(archive);
        // The limit turns the large file's write into EFBIG instead of a signal.
        signal(SIGXFSZ, SIG_IGN);
        // Lifted again after the unpack: what the process itself writes at its
        // exit (a coverage build's profile) must not be cut at the limit.
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        // A file too large for the limit is asked about; later, smaller files are not kept from it.
        m_answers = {"skipButton"};
        const std::vector<SeenBox> boxes = UnsnarvFolder("d\\", std::string(std::getenv("VANTREL_LIMITED_OUT")));
        limit.rlim_cur = unlimited;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        ASSERT_EQ(m_asked.size(), 1u);
        EXPECT_EQ(m_asked[0].text, "\"d\\large.bin\" could not be written.");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains("large.bin")) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        return;
    }
    Open({{"d\\small.txt", "small"}, {"d\\large.bin", std::string(100000, 'L')}, {"d\\zlast.txt", "last"}});
    const std::string out = Target("out");
    test::Launch second;
    second.program = fs::read_symlink("/proc/self/exe").string();
    second.args = {"--gtest_filter=UnpackCommandsTest.AWriteFailureIsAskedAboutAndSkippingItWritesTheRest"};
    second.environment = {{"VANTREL_LIMITED_ARCHIVE", LastArchive()}, {"VANTREL_LIMITED_OUT", out}};
    const test::ToolResult run = test::Run(second);
    ASSERT_EQ(run.bySignal, 0) << "the second run ended by a signal\n" << run.out << run.err;
    EXPECT_EQ(run.status, 0) << "the limited unpack did not report the file that failed\n" << run.out << run.err;
    EXPECT_EQ(ReadBytes(out + "/d/small.txt"), "small");
    // Nothing of the file that failed after 4,096 bytes, under its name or
    // another; the file after it, skipped to, is written.
    EXPECT_EQ(ListTree(out + "/d"), (std::vector<std::string>{"small.txt", "zlast.txt"}));
    EXPECT_EQ(ReadBytes(out + "/d/zlast.txt"), "last");
}

/// Right-clicks the folder's label and chooses "Unsnarv folder to..."; the real
/// picker is handed to `act`, message boxes are answered with OK and returned.
std::vector<SeenBox> UnsnarvFolderWithPicker(CLeftView* tree, const std::string& folder,
                                            const std::function<void(QDialog&)>& act, bool* pickerShown)
{
    tree->expandAll();
    const QModelIndex item = test::FindTreeItem(tree, folder);
    tree->scrollTo(item);
    const QRect rect = tree->visualRect(item);
    const QPoint label(rect.left() + tree->iconSize().width() + 8, rect.center().y());
    std::vector<SeenBox> boxes;
    *pickerShown = false;
    test::WithModalDialogs(
        [&] {
            const bool met = test::WithPopupMenu(
                [&] { QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, label); },
                [](QMenu* menu) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().value(0)).center());
                });
            EXPECT_TRUE(met);
        },
        [&](QWidget* modal) {
            if (modal->objectName() == QLatin1String("folderDialog")) {
                *pickerShown = true;
                act(*static_cast<QDialog*>(modal));
                if (modal->isVisible())
                    static_cast<QDialog*>(modal)->reject();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes.push_back({box->windowTitle(), box->text(), box->icon()});
                box->accept();
            } else if (modal->objectName() != QLatin1String("unpackProgress")) {
                static_cast<QDialog*>(modal)->reject();
            }
        });
    return boxes;
}

std::string SelectedInPicker(QDialog& picker)
{
    const QTreeWidgetItem* current = picker.findChild<QTreeWidget*>("folderTree")->currentItem();
    return current ? current->data(0, Qt::UserRole).toByteArray().toStdString() : std::string("(none)");
}

TEST_F(UnpackCommandsTest, ThePickerOpensOnTheFolderLastUnpackedIntoAcrossRunsElseOnTheHome)
{
    const std::vector<StoredFile> files = {{"d\\a.txt", "a"}};
    Open(files);
    const std::string archive = LastArchive();
    const std::string home = qgetenv("HOME").toStdString();
    bool shown = false;

    // Nothing remembered yet: the home folder, selected, and OK takes it at once.
    std::string selected;
    EXPECT_TRUE(UnsnarvFolderWithPicker(Tree(), "d\\", [&](QDialog& picker) {
        selected = SelectedInPicker(picker);
        EXPECT_EQ(picker.findChild<QLineEdit*>("locationEdit")->text().toStdString(), home);
        QTest::mouseClick(picker.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    }, &shown).empty());
    EXPECT_TRUE(shown);
    EXPECT_EQ(selected, home);
    EXPECT_EQ(ReadBytes(home + "/d/a.txt"), "a");

    // A target whose name is no UTF-8, remembered as it is spelled on disk, in a later run too.
    const std::string target = Target("caf\xE9");
    EXPECT_TRUE(UnsnarvFolder("d\\", target).empty());
    m_run.reset();
    OpenPath(archive);
    fs::remove_all(target + "/d");
    EXPECT_TRUE(UnsnarvFolderWithPicker(Tree(), "d\\", [&](QDialog& picker) {
        selected = SelectedInPicker(picker);
        QTest::mouseClick(picker.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    }, &shown).empty());
    EXPECT_TRUE(shown);
    EXPECT_EQ(selected, target);
    EXPECT_EQ(ReadBytes(target + "/d/a.txt"), "a");

    // Once the folder is gone, the home again; and the computer is still no folder.
    fs::remove_all(target);
    const std::vector<SeenBox> boxes = UnsnarvFolderWithPicker(Tree(), "d\\", [&](QDialog& picker) {
        selected = SelectedInPicker(picker);
        auto* tree = picker.findChild<QTreeWidget*>("folderTree");
        QTreeWidgetItem* computer = tree->topLevelItem(0);
        EXPECT_EQ(computer->text(0), "Computer");
        tree->scrollToItem(computer);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(computer).center());
        QTest::mouseClick(picker.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    }, &shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(selected, home);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, "Please select a valid folder!");
}

TEST_F(UnpackCommandsTest, TheStatusBarSaysWhatWasWrittenWhereThenReadyAgain)
{
    Open({{"maps\\a.txt", "a"}, {"maps\\b.txt", "b"}, {"maps\\c\\d.txt", "d"}, {"maps\\..\\up.txt", "up"}});
    const std::string home = qgetenv("HOME").toStdString();
    std::filesystem::create_directories(home + "/maps");
    EXPECT_EQ(test::StatusText(m_run->Frame()), "Ready");
    // The name that climbs out is left out and said so; the three others are the count.
    const std::vector<SeenBox> skipped = UnsnarvFolder("maps\\", home + "/maps");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(skipped[0].text.contains("up.txt")) << skipped[0].text.toStdString();
    EXPECT_EQ(test::StatusText(m_run->Frame()), "3 files unsnarved to ~/maps");
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::StatusText(m_run->Frame()) == "Ready"; }, 30000))
        << test::StatusText(m_run->Frame()).toStdString();

    Select("maps\\");
    const std::string out = Target("out");
    EXPECT_TRUE(UnsnarvFiles({0}, out).empty());
    EXPECT_EQ(test::StatusText(m_run->Frame()), QString::fromStdString("1 file unsnarved to " + out));
    // A menu's prompts take over at once.
    QMenu* file = test::FileMenu(m_run->Frame());
    QTest::mouseClick(m_run->Frame()->menuBar(), Qt::LeftButton, {},
                      m_run->Frame()->menuBar()->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    EXPECT_EQ(test::StatusText(m_run->Frame()), "");
    file->hide();
    EXPECT_EQ(test::StatusText(m_run->Frame()), "Ready");
}

TEST_F(UnpackCommandsTest, CancelInTheProgressWindowStopsAfterTheFileBeingWritten)
{
    // The progress window shows once an unpack has run for about a second, so
    // the folder grows until it takes that long on this machine; then Cancel
    // is pressed in the window as soon as it shows.
    const auto nameOf = [](std::size_t k) {
        char name[32];
        std::snprintf(name, sizeof name, "f%06zu.bin", k);
        return std::string(name);
    };
    const auto contentOf = [](std::size_t k) {
        return std::string(64, static_cast<char>('a' + k % 26)) + std::to_string(k);
    };
    bool pressed = false;
    for (std::size_t files = 20000; files <= 160000 && !pressed; files *= 2) {
        SCOPED_TRACE(std::to_string(files) + " files");
        std::vector<StoredFile> table;
        for (std::size_t k = 0; k < files; ++k)
            table.push_back({"d\\" + nameOf(k), contentOf(k)});
        Open(table);
        const std::string out = Target("out" + std::to_string(files));

        Tree()->expandAll();
        ScrollToLabel(test::FindTreeItem(Tree(), "d\\"));
        CFolderDialog::SetNextResultForTesting(out);
        std::vector<SeenBox> boxes;
        test::WithModalDialogs(
            [&] {
                ChooseFromMenu([&] { QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, LabelOf("d\\")); });
            },
            [&](QWidget* modal) {
                if (modal->objectName() == QLatin1String("unpackProgress")) {
                    // The file being written, the files and bytes done of all, the time left.
                    const QString said = modal->findChild<QLabel*>("unpackProgressText")->text();
                    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Unsnarving files...\n"
                                                                  "d\\\\f\\d{6}\\.bin\n"
                                                                  "\\d+ of %1 files, [0-9.]+ ([kKM]B|bytes?) of [0-9.]+ [kKM]B\n"
                                                                  "About \\d+ (second|minute)s? left$")
                                                       .arg(files))
                                    .match(said)
                                    .hasMatch())
                        << said.toStdString();
                    auto* cancel = modal->findChild<QPushButton*>();
                    ASSERT_NE(cancel, nullptr);
                    EXPECT_EQ(cancel->text(), "Cancel");
                    QTest::mouseClick(cancel, Qt::LeftButton);
                    pressed = true;
                } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    boxes.push_back({box->windowTitle(), box->text(), box->icon()});
                    box->accept();
                } else {
                    static_cast<QDialog*>(modal)->reject();
                }
            });
        EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        const QString status = test::StatusText(m_run->Frame());
        std::vector<std::string> written = ListTree(out);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.front(), "d/");
        written.erase(written.begin());
        if (!pressed) {
            // Over before the window showed: everything is there.
            EXPECT_EQ(status, QStringLiteral("%1 files unsnarved to %2").arg(files).arg(QString::fromStdString(out)));
            EXPECT_EQ(written.size(), files);
            continue;
        }
        // The files before the press, in the archive's order, each whole; none after.
        const QRegularExpressionMatch said =
            QRegularExpression(QStringLiteral("^Cancelled: (\\d+) of (\\d+) files unsnarved to (.*)$")).match(status);
        ASSERT_TRUE(said.hasMatch()) << status.toStdString();
        const std::size_t done = said.captured(1).toULongLong();
        EXPECT_EQ(said.captured(2).toULongLong(), files);
        EXPECT_EQ(said.captured(3).toStdString(), out);
        EXPECT_GT(done, 0u);
        EXPECT_LT(done, files);
        ASSERT_EQ(written.size(), done);
        for (std::size_t k = 0; k < done; ++k) {
            ASSERT_EQ(written[k], "d/" + nameOf(k));
            ASSERT_EQ(ReadBytes(out + "/d/" + nameOf(k)), contentOf(k)) << nameOf(k);
        }
    }
    EXPECT_TRUE(pressed) << "the progress window never showed";
}

} // namespace
} // namespace vantrel
