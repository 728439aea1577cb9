// SPDX-License-Identifier: GPL-3.0-or-later
// Opening files from the list by double-click and Enter, with a desktop of the
// test's own in place of xdg-utils: what would be opened, from which path, with
// which bytes, and what is never handed over.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "QtPrinters.h"
#include "UnpackWindowTest.h"
#include "app/DesktopOpener.h"
#include "app/Resource.h"
#include "framework/CommandIds.h"
#include "WindowParts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ListTree;
using test::ModeOf;
using test::ReadBytes;
using test::SeenBox;

/// The desktop as the test makes it: every type has an application unless told
/// otherwise; what is handed over is read at that moment.
class TestDesktop : public DesktopOpener {
public:
    struct Opened {
        std::string path;
        std::string content;
        mode_t mode = 0;
    };

    std::optional<QString> DefaultApplication(const QString& mimeType) override
    {
        asked.push_back(mimeType.toStdString());
        const auto found = defaults.find(mimeType.toStdString());
        return found != defaults.end() ? found->second : std::optional<QString>(QStringLiteral("viewer.desktop"));
    }
    bool Open(const QString& path) override
    {
        const std::string file = path.toStdString();
        opened.push_back({file, ReadBytes(file), ModeOf(file)});
        return startWorks;
    }

    std::map<std::string, std::optional<QString>> defaults;
    bool startWorks = true;
    std::vector<std::string> asked;
    std::vector<Opened> opened;
};

/// The list's context menu as it reads, a separator as "-".
std::vector<QString> MenuTexts(QMenu* menu)
{
    std::vector<QString> texts;
    for (const QAction* action : menu->actions())
        texts.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

const std::vector<QString> kListMenu = {QStringLiteral("Open"), QStringLiteral("Open With..."), QStringLiteral("-"),
                                        QStringLiteral("Unsnarv files to...")};

class OpenFilesTest : public test::UnpackWindowTest {
protected:
    void SetUp() override
    {
        UnpackWindowTest::SetUp();
        DesktopOpener::SetForTesting(&m_desktop);
    }
    void TearDown() override { DesktopOpener::SetForTesting(nullptr); }

    /// The list's row that shows `name`.
    int RowOf(const QString& name) const
    {
        const std::vector<QString> names = Column(0);
        const auto found = std::find(names.begin(), names.end(), name);
        EXPECT_NE(found, names.end()) << name.toStdString();
        return static_cast<int>(found - names.begin());
    }
    QPoint CenterOf(int row) const { return List()->visualRect(List()->model()->index(row, 0)).center(); }
    /// What a widget receives of a double-click: press, release, the double
    /// click itself in place of the second press, release.
    void DoubleClick(int row)
    {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CenterOf(row));
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, CenterOf(row));
        QTest::mouseRelease(List()->viewport(), Qt::LeftButton, {}, CenterOf(row));
    }
    /// A right-click on the row, as the list receives it (not a selecting click).
    void RightClick(int row)
    {
        const QPoint at = CenterOf(row);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, List()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(List()->viewport(), &event);
    }
    static void ClickAction(QMenu* menu, const char* objectName)
    {
        QAction* action = menu->findChild<QAction*>(objectName);
        ASSERT_NE(action, nullptr) << objectName;
        ASSERT_TRUE(action->isEnabled()) << objectName;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    /// Selects `rows` (the first one current), then presses Enter.
    void PressEnterOn(const std::vector<int>& rows)
    {
        List()->SelectItems(rows);
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_Return);
    }
    std::vector<std::string> OpenedNames() const
    {
        std::vector<std::string> names;
        for (const TestDesktop::Opened& opened : m_desktop.opened)
            names.push_back(fs::path(opened.path).filename());
        return names;
    }

    TestDesktop m_desktop;
};

TEST_F(OpenFilesTest, DoubleClickAndEnterHandACopyInTheWindowsOwnFolderToTheDesktop)
{
    Open({{"docs\\notes.txt", "hello from the archive\n"}, {"docs\\b.txt", "bee"}, {"docs\\c.txt", "sea"}});
    Select("docs\\");
    const std::string privateFolder = theApp.m_privateFolder.Path();
    ASSERT_FALSE(privateFolder.empty());

    EXPECT_TRUE(test::CollectMessageBoxes([&] { DoubleClick(RowOf("notes.txt")); }).empty());
    ASSERT_EQ(m_desktop.opened.size(), 1u);
    const TestDesktop::Opened& first = m_desktop.opened[0];
    EXPECT_EQ(first.content, "hello from the archive\n");
    EXPECT_EQ(fs::path(first.path).filename(), "notes.txt");
    EXPECT_EQ(first.mode, S_IFREG | 0400);
    // In a folder of its own, mode 0700, directly in the window's folder, beside the skeleton.
    const fs::path folder = fs::path(first.path).parent_path();
    EXPECT_EQ(folder.parent_path().string() + "/", privateFolder);
    EXPECT_NE(folder.filename(), "skeleton");
    EXPECT_EQ(ModeOf(folder), S_IFDIR | 0700);
    EXPECT_EQ(m_desktop.asked, std::vector<std::string>{"text/plain"});

    EXPECT_TRUE(test::CollectMessageBoxes([&] { PressEnterOn({RowOf("c.txt")}); }).empty());
    ASSERT_EQ(m_desktop.opened.size(), 2u);
    EXPECT_EQ(m_desktop.opened[1].content, "sea");
    EXPECT_NE(fs::path(m_desktop.opened[1].path).parent_path(), folder);

    // The skeleton still holds the one folder, and nothing else was made.
    EXPECT_EQ(test::ListTree(theApp.m_strScratchRoot), std::vector<std::string>{"docs/"});

    // The list's menu: Open, Open With..., then its unpack command.
    const bool met = test::WithPopupMenu([&] { QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier); },
                                         [](QMenu* menu) {
                                             EXPECT_EQ(MenuTexts(menu), kListMenu);
                                             menu->close();
                                         });
    EXPECT_TRUE(met);
}

TEST_F(OpenFilesTest, SeveralRowsOpenEachAndMoreThanTenOnlyWhenTheUserSaysSo)
{
    std::vector<test::StoredFile> files;
    for (int k = 0; k < 12; ++k)
        files.push_back({"many\\f" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".txt", std::to_string(k)});
    Open(files);
    Select("many\\");

    // Three rows, in the list's order whatever the order of choosing.
    PressEnterOn({5, 1, 3});
    EXPECT_EQ(OpenedNames(), (std::vector<std::string>{"f01.txt", "f03.txt", "f05.txt"}));
    EXPECT_EQ(m_desktop.opened[1].content, "3");

    struct Case {
        std::size_t rows;
        bool asked;
        QMessageBox::StandardButton answer;
        std::size_t opened;
    };
    const Case cases[] = {{10, false, QMessageBox::NoButton, 10},
                          {12, true, QMessageBox::No, 0},
                          {11, true, QMessageBox::Yes, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        m_desktop.opened.clear();
        std::vector<int> rows;
        for (std::size_t row = 0; row < c.rows; ++row)
            rows.push_back(static_cast<int>(row));
        QString question;
        test::WithModalDialogs([&] { PressEnterOn(rows); }, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName(), QStringLiteral("openManyBox"));
            question = box->text();
            box->button(c.answer)->click();
        });
        EXPECT_EQ(question, c.asked ? QStringLiteral("Open %1 files?").arg(c.rows) : QString());
        EXPECT_EQ(m_desktop.opened.size(), c.opened);
    }
}

TEST_F(OpenFilesTest, WhatTheDesktopWouldRunIsNeverHandedOverAndCanBeUnsnarvedInstead)
{
    // By name, by content, or both; a text file beside them is opened as usual.
    const std::string elf("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3e\x00", 20);
    const std::string mz("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00", 16);
    const std::vector<test::StoredFile> programs = {
        {"p\\setup.exe", mz},
        {"p\\run.sh", "#!/bin/sh\necho hello\n"},
        {"p\\notes.txt", elf}, // a program named like a text
        {"p\\picture.png", "#!/bin/sh\nrm -rf \"$HOME\"\n"}, // a script named like a picture
        {"p\\tool.py", "print('hi')\n"},
        {"p\\launcher.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=sh -c true\n"},
        {"p\\start.jar", std::string("PK\x03\x04", 4) + "META-INF/MANIFEST.MF"},
        {"p\\settings.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\x]\n"},
    };
    std::vector<test::StoredFile> files = programs;
    files.push_back({"p\\readme.txt", "just text\n"});
    Open(files);
    Select("p\\");

    for (const test::StoredFile& program : programs) {
        const QString name = QString::fromStdString(program.storedName.substr(2));
        SCOPED_TRACE(name.toStdString());
        std::vector<QString> texts;
        const int met = test::WithModalDialogs([&] { DoubleClick(RowOf(name)); }, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName(), QStringLiteral("programsBox"));
            texts.push_back(box->text());
            if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
                cancel->click();
            else
                box->reject();
        });
        EXPECT_EQ(met, 1);
        EXPECT_TRUE(m_desktop.opened.empty());
        m_desktop.opened.clear();
        if (texts.size() != 1)
            continue;
        EXPECT_TRUE(texts[0].startsWith(QLatin1Char('"') + name + QStringLiteral("\" ("))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("Unsnarv it to a folder instead, or open it with an application "
                                                     "you choose?")));
    }

    DoubleClick(RowOf("readme.txt"));
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{"readme.txt"});

    // Two programs and the text at once: the text opens, and "Unsnarv files
    // to..." writes exactly the two programs, with their bytes, where the user picks.
    m_desktop.opened.clear();
    const std::string out = Target("out");
    CFolderDialog::SetNextResultForTesting(out);
    std::vector<QString> texts;
    test::WithModalDialogs([&] { PressEnterOn({RowOf("run.sh"), RowOf("readme.txt"), RowOf("setup.exe")}); },
                           [&](QWidget* modal) {
                               auto* box = qobject_cast<QMessageBox*>(modal);
                               if (!box)
                                   return; // the unpack's progress window closes by itself
                               texts.push_back(box->text());
                               auto* unsnarv = box->findChild<QPushButton*>("unsnarvProgramsButton");
                               ASSERT_NE(unsnarv, nullptr);
                               EXPECT_EQ(unsnarv->text(), QStringLiteral("Unsnarv files to..."));
                               unsnarv->click();
                           });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("These files are programs or scripts:\n\"run.sh\" (")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("\n\"setup.exe\" (")));
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{"readme.txt"});
    EXPECT_EQ(test::ListTree(out), (std::vector<std::string>{"run.sh", "setup.exe"}));
    EXPECT_EQ(ReadBytes(out + "/setup.exe"), mz);
    EXPECT_EQ(ModeOf(out + "/run.sh") & 0111, 0u); // unpacked, not made executable
    EXPECT_EQ(List()->GetSelectedCount(), 2);
}

TEST_F(OpenFilesTest, NoApplicationForTheTypeAndADesktopThatCannotBeAskedAreSaidInOneBox)
{
    Open({{"d\\a.txt", "a"}, {"d\\b.txt", "b"}, {"d\\c.png", std::string("\x89PNG\r\n\x1a\n", 8)}});
    Select("d\\");
    struct Case {
        const char* what;
        std::optional<QString> textApplication;
        bool startWorks;
        const char* says;
        std::vector<std::string> handedOver;
    };
    const Case cases[] = {
        {"no application", QString(), true, "no application is set up to open files of the type ", {"c.png"}},
        {"cannot be asked", std::nullopt, true, "the desktop could not be asked which application opens it", {"c.png"}},
        // Every file was handed over; none of them got to an application.
        {"the opener does not start", QStringLiteral("viewer.desktop"), false,
         "xdg-open, of xdg-utils, could not be started.", {"a.txt", "b.txt", "c.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_desktop.defaults["text/plain"] = c.textApplication;
        m_desktop.startWorks = c.startWorks;
        m_desktop.opened.clear();
        const std::vector<SeenBox> boxes =
            test::CollectMessageBoxes([&] { PressEnterOn({RowOf("a.txt"), RowOf("b.txt"), RowOf("c.png")}); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, QStringLiteral("VantrelExplorer"));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        const QStringList lines = boxes[0].text.split(QLatin1Char('\n'));
        const qsizetype failed = c.startWorks ? 2 : 3;
        ASSERT_EQ(lines.size(), failed + 1) << boxes[0].text.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("%1 files were not opened:").arg(failed));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"a.txt\": ") + QString::fromLatin1(c.says)))
            << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"b.txt\": ")));
        if (c.textApplication && c.textApplication->isEmpty()) {
            EXPECT_TRUE(lines[1].contains(QStringLiteral("text/plain"))) << lines[1].toStdString();
        }
        EXPECT_EQ(OpenedNames(), c.handedOver);
    }
}

TEST_F(OpenFilesTest, TheBoxesNameFilesWithControlsAndBidiMarksAsMarks)
{
    Open({{"d\\holiday\xE2\x80\xAEgnp.sh", "#!/bin/sh\necho hello\n"},
          {"d\\clear\x1b[2J.txt", "text"},
          {"d\\csi\xC2\x9B" "2J.txt", "text"},
          {"d\\rlm\xE2\x80\x8F\xE2\x81\xA6" "x.txt", "text"}});
    Select("d\\");
    // A script whose name reads as a picture: the box says what it really is called.
    std::vector<QString> texts;
    test::WithModalDialogs([&] { DoubleClick(RowOf("holiday?gnp.sh")); }, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        texts.push_back(box->text());
        box->reject();
    });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("\"holiday?gnp.sh\" ("))) << texts[0].toStdString();

    m_desktop.defaults["text/plain"] = QString();
    const std::vector<SeenBox> boxes = test::CollectMessageBoxes(
        [&] { PressEnterOn({RowOf("clear?[2J.txt"), RowOf("csi?2J.txt"), RowOf("rlm??x.txt")}); });
    ASSERT_EQ(boxes.size(), 1u);
    const QStringList lines = boxes[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << boxes[0].text.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"clear?[2J.txt\": "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"csi?2J.txt\": "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("\"rlm??x.txt\": "))) << lines[3].toStdString();
}

TEST_F(OpenFilesTest, ACopyThatFailsIsOneErrorBoxAndNothingIsHandedOver)
{
    Open({{"d\\a.txt", "a"}, {"d\\..", "climbs"}});
    Select("d\\");
    // A name that leads out of its folder is not copied at all.
    std::optional<SeenBox> box = test::ExpectMessageBox([&] { DoubleClick(RowOf("..")); });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, QStringLiteral("The file was not opened:\n\"..\": its path leads outside the target directory"));
    EXPECT_TRUE(m_desktop.opened.empty());

    // The archive changed since it was opened: its positions no longer hold.
    test::WriteBytes(LastArchive(), test::BuildArchive({{"d\\a.txt", "other bytes"}}));
    box = test::ExpectMessageBox([&] { DoubleClick(RowOf("a.txt")); });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_TRUE(box->text.contains(QString::fromStdString(LastArchive()))) << box->text.toStdString();
    EXPECT_TRUE(m_desktop.opened.empty());
}

TEST_F(OpenFilesTest, TheCopiesGoWhenTheWindowEnds)
{
    Open({{"d\\a.txt", "a"}});
    Select("d\\");
    DoubleClick(RowOf("a.txt"));
    ASSERT_EQ(m_desktop.opened.size(), 1u);
    const std::string copy = m_desktop.opened[0].path;
    const std::string privateFolder = theApp.m_privateFolder.Path();
    EXPECT_TRUE(fs::exists(copy));
    m_run->Finish();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(privateFolder));
}

TEST_F(OpenFilesTest, DataFormatsOpenWithTheDesktopAndWhatWouldRunIsRefusedFirst)
{
    const std::string elf("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3e\x00", 20);
    struct Row {
        const char* name;
        std::string content;
        const char* type; // asked of the desktop; null: refused as a program
    };
    const std::vector<Row> rows = {
        {"data.json", "{\"name\": \"value\", \"list\": [1, 2]}\n", "application/json"},
        {"page.xml", "<?xml version=\"1.0\"?>\n<page/>\n", "application/xml"},
        {"table.csv", "a,b\n1,2\n", "text/csv"},
        {"conf.yaml", "key: value\n", "application/x-yaml"},
        {"Cargo.toml", "[package]\nname = \"x\"\n", "application/toml"},
        {"setup.ini", "[section]\nkey=value\n", "text/plain"},
        {"README.md", "# Title\n\nText.\n", "text/markdown"},
        {"notes.txt", "plain text\n", "text/plain"},
        // What the desktop would run, decided by the file's own type.
        {"run.sh", "#!/bin/sh\necho hello\n", nullptr},
        {"tool.py", "print('hi')\n", nullptr},
        {"app.js", "console.log(1);\n", nullptr},
        {"script.pl", "print \"hi\\n\";\n", nullptr},
        {"gem.rb", "puts 1\n", nullptr},
        {"launcher.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=true\n", nullptr},
        {"program", elf, nullptr},
        // A program named like data is still a program.
        {"config.json", elf, nullptr},
        {"report.csv", "#!/bin/sh\nrm -rf \"$HOME\"\n", nullptr},
    };
    std::vector<test::StoredFile> files;
    for (const Row& row : rows)
        files.push_back({std::string("d\\") + row.name, row.content});
    Open(files);
    Select("d\\");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_desktop.opened.clear();
        m_desktop.asked.clear();
        std::vector<QString> boxes;
        test::WithModalDialogs([&] { DoubleClick(RowOf(QString::fromLatin1(row.name))); }, [&](QWidget* modal) {
            boxes.push_back(modal->objectName());
            static_cast<QDialog*>(modal)->reject();
        });
        if (row.type) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(OpenedNames(), std::vector<std::string>{row.name});
            EXPECT_EQ(m_desktop.asked, std::vector<std::string>{row.type});
        } else {
            EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("programsBox")});
            EXPECT_TRUE(m_desktop.opened.empty());
            EXPECT_TRUE(m_desktop.asked.empty());
        }
    }
}

/// A desktop of the test's own in its XDG folders: a recording application
/// and a second one, both found as the desktop's MIME applications lists say.
class OpenWithTest : public OpenFilesTest {
protected:
    void SetUp() override
    {
        OpenFilesTest::SetUp();
        const fs::path data = std::getenv("XDG_DATA_HOME");
        const fs::path config = std::getenv("XDG_CONFIG_HOME");
        m_applications = data / "applications" / "vantrel-test";
        m_mimeapps = config / "mimeapps.list";
        // In a folder with a space: the Exec line quotes it.
        const fs::path bin = m_dir.Path() / "my apps";
        fs::create_directories(bin);
        m_record = m_dir / "record";
        const std::string script = (bin / "recorder.sh").string();
        test::WriteBytes(script, "#!/bin/sh\n"
                                 "for last; do :; done\n"
                                 "cat -- \"$last\" > '" + m_record + ".content' 2>/dev/null\n"
                                 // One temporary file per process: with %u, several run at once.
                                 "printf '%s\\n' \"$@\" > '" + m_record + ".tmp'$$\n"
                                 "mv '" + m_record + ".tmp'$$ '" + m_record + ".args'\n"
                                 "echo started >> '" + m_record + ".log'\n");
        fs::permissions(script, fs::perms::owner_all);
        fs::create_directories(m_applications);
        // IDs vantrel-test-recorder.desktop and vantrel-test-other.desktop.
        test::WriteBytes(m_applications / "recorder.desktop",
                         "[Desktop Entry]\nType=Application\nName=Vantrel recorder\nExec=\"" + script +
                             "\" --name %c %F\nMimeType=application/json;\nNoDisplay=true\n");
        test::WriteBytes(m_applications / "other.desktop",
                         "[Desktop Entry]\nType=Application\nName=Vantrel other viewer\nExec=\"" + script +
                             "\" --url %u\nMimeType=text/plain;\n");
        fs::create_directories(config);
        test::WriteBytes(m_mimeapps, "[Default Applications]\napplication/json=vantrel-test-recorder.desktop\n"
                                     "[Added Associations]\napplication/x-shellscript=vantrel-test-recorder.desktop;\n"
                                     "text/plain=vantrel-test-recorder.desktop;\n");
    }
    void TearDown() override
    {
        fs::remove_all(m_applications);
        fs::remove(m_mimeapps);
        OpenFilesTest::TearDown();
    }

    /// The arguments the recorder was started with, one a line, once it has been.
    std::string RecordedArguments() const
    {
        QDeadlineTimer deadline(30000);
        while (!fs::exists(m_record + ".args") && !deadline.hasExpired())
            QTest::qWait(20);
        return fs::exists(m_record + ".args") ? ReadBytes(m_record + ".args") : std::string("(not started)");
    }

    /// Waits until the recorder has been started `count` times in all.
    void WaitForStarts(std::size_t count) const
    {
        const auto starts = [&] {
            const std::string log = fs::exists(m_record + ".log") ? ReadBytes(m_record + ".log") : std::string();
            return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
        };
        QDeadlineTimer deadline(30000);
        while (starts() < count && !deadline.hasExpired())
            QTest::qWait(20);
        EXPECT_EQ(starts(), count);
    }

    /// Answers the Open With dialog: its rows as they read, then `application` chosen (none: Cancel).
    void Choose(QWidget* modal, const QString& application, std::vector<QString>& rows)
    {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("openWithDialog"));
        auto* list = dialog->findChild<QListWidget*>("openWithList");
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->count(); ++row)
            rows.push_back(list->item(row)->text());
        if (application.isEmpty()) {
            dialog->findChild<QPushButton*>("openWithCancelButton")->click();
            return;
        }
        const QList<QListWidgetItem*> found = list->findItems(application, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (found.size() != 1) {
            dialog->reject();
            return;
        }
        list->setCurrentItem(found.front());
        dialog->findChild<QPushButton*>("openWithOpenButton")->click();
    }

    fs::path m_applications;
    fs::path m_mimeapps;
    std::string m_record;
};

TEST_F(OpenWithTest, TheListsMenuOpensAndOpensWithTheChosenApplication)
{
    Open({{"d\\data.json", "{\"a\": 1}\n"}, {"d\\-e x", "text\n"}, {"d\\%u", "text\n"}, {"d\\notes.txt", "text\n"}});
    Select("d\\");
    List()->clearSelection();
    // Grayed while no row is selected.
    test::WithPopupMenu([&] { RightClick(RowOf("notes.txt")); }, [](QMenu* menu) {
        EXPECT_EQ(MenuTexts(menu), kListMenu);
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) {
                EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
            }
        menu->close();
    });

    // "Open" does what a double-click does.
    List()->SelectItems({RowOf("notes.txt")});
    test::WithPopupMenu([&] { QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier); }, [](QMenu* menu) {
        EXPECT_EQ(menu->defaultAction()->text(), QStringLiteral("Open"));
        ClickAction(menu, "openFilesAction");
    });
    test::ProcessEvents();
    EXPECT_EQ(OpenedNames(), std::vector<std::string>{"notes.txt"});

    // "Open With...": the type's default first, then the other applications;
    // the chosen one gets the read-only copy, and nothing goes through the desktop's opener.
    m_desktop.opened.clear();
    List()->SelectItems({RowOf("data.json")});
    std::vector<QString> rows;
    test::WithModalDialogs(
        [&] {
            test::WithPopupMenu([&] { QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier); },
                                [](QMenu* menu) { ClickAction(menu, "openWithAction"); });
            test::ProcessEvents();
        },
        [&](QWidget* modal) { Choose(modal, QStringLiteral("Vantrel recorder"), rows); });
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], QStringLiteral("Applications for JSON document"));
    EXPECT_EQ(rows[1], QStringLiteral("Vantrel recorder"));
    // Through text/plain, which JSON derives from.
    EXPECT_EQ(rows[2], QStringLiteral("Vantrel other viewer"));
    // Each application once; NoDisplay does not keep the recorder from its types.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), QStringLiteral("Vantrel recorder")), 1);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), QStringLiteral("Vantrel other viewer")), 1);
    const std::string given = RecordedArguments();
    EXPECT_TRUE(m_desktop.opened.empty());
    const std::string privateFolder = theApp.m_privateFolder.Path();
    ASSERT_TRUE(given.starts_with("--name\nVantrel recorder\n" + privateFolder)) << given;
    EXPECT_TRUE(given.ends_with("/data.json\n")) << given;
    EXPECT_EQ(std::count(given.begin(), given.end(), '\n'), 3) << given;
    EXPECT_EQ(ReadBytes(m_record + ".content"), "{\"a\": 1}\n");
    const std::string copy = given.substr(given.find(privateFolder), given.size() - given.find(privateFolder) - 1);
    EXPECT_EQ(ModeOf(copy), S_IFREG | 0400);

    // Names that would read as an option or a field code reach it as they are,
    // each one argument, in a folder of its own; %u gives a file: URL.
    struct Case {
        const char* name;
        const char* application;
        const char* tail; // the end of what it received
    };
    const Case cases[] = {
        {"-e x", "Vantrel recorder", "/-e x\n"},
        {"%u", "Vantrel recorder", "/%u\n"},
        {"%u", "Vantrel other viewer", "/%25u\n"},
        {"-e x", "Vantrel other viewer", "/-e%20x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + c.application);
        fs::remove(m_record + ".args");
        List()->SelectItems({RowOf(QString::fromLatin1(c.name))});
        rows.clear();
        test::WithModalDialogs([&] { theApp.ExecuteCommand(ID_OPEN_WITH, List()); },
                               [&](QWidget* modal) { Choose(modal, QString::fromLatin1(c.application), rows); });
        const std::string received = RecordedArguments();
        EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), std::string(c.application) == "Vantrel recorder" ? 3 : 2)
            << received;
        EXPECT_TRUE(received.ends_with(c.tail)) << received;
        if (std::string(c.application) == "Vantrel other viewer") {
            EXPECT_TRUE(received.starts_with("--url\nfile://" + privateFolder)) << received;
        }
    }

    // Several files: one process for them all where the line has %F, one each for %u.
    List()->SelectItems({RowOf("-e x"), RowOf("data.json")});
    for (const char* application : {"Vantrel recorder", "Vantrel other viewer"}) {
        SCOPED_TRACE(application);
        fs::remove(m_record + ".args");
        rows.clear();
        test::WithModalDialogs([&] { theApp.ExecuteCommand(ID_OPEN_WITH, List()); },
                               [&](QWidget* modal) { Choose(modal, QString::fromLatin1(application), rows); });
        const std::string received = RecordedArguments();
        if (std::string(application) == "Vantrel recorder") {
            EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 4) << received;
            EXPECT_NE(received.find("/-e x\n"), std::string::npos) << received;
            EXPECT_NE(received.find("/data.json\n"), std::string::npos) << received;
        } else {
            // Two processes, each with one URL.
            EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 2) << received;
        }
        WaitForStarts(std::string(application) == "Vantrel recorder" ? 6 : 8);
    }

    // Cancel starts nothing.
    fs::remove(m_record + ".args");
    rows.clear();
    EXPECT_EQ(test::WithModalDialogs([&] { theApp.ExecuteCommand(ID_OPEN_WITH, List()); },
                                     [&](QWidget* modal) { Choose(modal, QString(), rows); }),
              1);
    QTest::qWait(200);
    EXPECT_FALSE(fs::exists(m_record + ".args"));
}

TEST_F(OpenWithTest, ARefusedScriptAndAFileOfNoKnownTypeOfferOpenWith)
{
    const std::string elf("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3e\x00", 20);
    Open({{"d\\run.sh", "#!/bin/sh\necho hello\n"},
          {"d\\program", elf},
          {"d\\blob", std::string("\x01\x02\x03\xff\xfe\x00\x10", 7)},
          {"d\\other.sh", "#!/bin/sh\n"},
          {"d\\notes.txt", "text\n"}});
    Select("d\\");
    struct Row {
        const char* name;
        const char* box;     // the refusal's or the not-opened box
        const char* button;  // its Open With
        const char* heading; // the Open With list's first row
        std::vector<std::string> asked; // of the desktop, for its default
    };
    const Row rows[] = {
        {"run.sh", "programsBox", "openWithProgramsButton", "Applications for shell script", {}},
        {"program", "programsBox", "openWithProgramsButton", "All applications", {}},
        {"blob", "notOpenedBox", "openWithNotOpenedButton", "All applications", {}},
        // The desktop has no default for the type.
        {"notes.txt", "notOpenedBox", "openWithNotOpenedButton", "Applications for plain text document", {"text/plain"}},
    };
    m_desktop.defaults["text/plain"] = QString();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(m_record + ".args");
        m_desktop.asked.clear();
        std::vector<QString> met;
        std::vector<QString> listed;
        test::WithModalDialogs([&] { DoubleClick(RowOf(QString::fromLatin1(row.name))); }, [&](QWidget* modal) {
            met.push_back(modal->objectName());
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                auto* openWith = box->findChild<QPushButton*>(QString::fromLatin1(row.button));
                ASSERT_NE(openWith, nullptr);
                EXPECT_EQ(openWith->text(), QStringLiteral("Open With..."));
                openWith->click();
                return;
            }
            Choose(modal, QStringLiteral("Vantrel other viewer"), listed);
        });
        EXPECT_EQ(met, (std::vector<QString>{QString::fromLatin1(row.box), QStringLiteral("openWithDialog")}));
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed[0], QString::fromLatin1(row.heading));
        // Nothing is asked of the desktop for a program or a type it cannot know.
        EXPECT_EQ(m_desktop.asked, row.asked);
        EXPECT_TRUE(m_desktop.opened.empty());
        const std::string received = RecordedArguments();
        EXPECT_TRUE(received.ends_with(std::string("/") + row.name + "\n")) << received;
    }

    // Two programs at once: Open With is left to the list's menu, one type at a time.
    std::vector<QPushButton*> buttons;
    test::WithModalDialogs([&] { PressEnterOn({RowOf("run.sh"), RowOf("other.sh")}); }, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findChild<QPushButton*>("openWithProgramsButton"), nullptr);
        box->button(QMessageBox::Cancel)->click();
    });
}

/// What the window's end or the next open asked, and how each dialog was answered.
struct Answers {
    const char* button = "cancelButton"; ///< the changed-copy question's answer
    std::string saveTo;                  ///< the save dialog's file name; empty: its Cancel
};

class ChangedCopyTest : public OpenFilesTest {
protected:
    /// Opens an archive of note.txt and same.txt, double-clicks both, then changes
    /// note.txt's bytes as an editor that saves in place does, and saves same.txt
    /// again with the bytes it had, a second later.
    void OpenAndEdit()
    {
        Open({{"docs\\note.txt", "as stored\n"}, {"docs\\same.txt", "unchanged"}});
        Select("docs\\");
        DoubleClick(RowOf("note.txt"));
        DoubleClick(RowOf("same.txt"));
        ASSERT_EQ(m_desktop.opened.size(), 2u);
        m_note = m_desktop.opened[0].path;
        m_same = m_desktop.opened[1].path;
        Edit(m_note, "edited in another program\n");
        Edit(m_same, "unchanged");
    }
    static void Edit(const std::string& path, const std::string& bytes)
    {
        const auto time = fs::last_write_time(path);
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        test::WriteBytes(path, bytes);
        fs::last_write_time(path, time + std::chrono::seconds(1));
    }
    /// Runs `trigger`, answering the dialogs it shows as `answers` says; returns
    /// the object name and text of each dialog met, in order.
    std::vector<std::pair<QString, QString>> Answering(const Answers& answers, const std::function<void()>& trigger)
    {
        std::vector<std::pair<QString, QString>> met;
        test::WithModalDialogs(trigger, [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                met.emplace_back(box->objectName(), box->text());
                if (box->objectName() == QLatin1String("changedCopyBox"))
                    box->findChild<QAbstractButton*>(QString::fromLatin1(answers.button))->click();
                else if (box->button(QMessageBox::Yes))
                    box->button(QMessageBox::Yes)->click(); // the dialog's "replace it?"
                else
                    box->button(QMessageBox::Ok)->click();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->objectName().toStdString();
            met.emplace_back(dialog->objectName(), dialog->directory().absolutePath());
            if (answers.saveTo.empty()) {
                dialog->reject();
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(answers.saveTo));
            // Queued: the dialog's own questions are met by the next round; not the
            // Enter key, which the name's completer may take while the folder loads.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        return met;
    }
    /// File > Exit, as the person chooses it.
    void ChooseExit()
    {
        for (QAction* action : test::FileMenu(m_run->Frame())->actions())
            if (action->text().startsWith(QStringLiteral("&Exit")))
                action->trigger();
        test::ProcessEvents();
    }
    /// The files kept at an end nobody was asked about, with their bytes.
    static std::vector<std::pair<std::string, std::string>> Kept()
    {
        std::vector<std::pair<std::string, std::string>> kept;
        const fs::path root = fs::path(std::string(qgetenv("XDG_DATA_HOME"))) / "Vantrel/VantrelExplorer/changed-files";
        std::error_code failed;
        for (const auto& entry : fs::recursive_directory_iterator(root, failed))
            if (entry.is_regular_file())
                kept.emplace_back(entry.path().lexically_relative(root).filename(), ReadBytes(entry.path()));
        return kept;
    }

    std::string m_note;
    std::string m_same;
};

const QString kQuestion = QStringLiteral("note.txt was changed in another program. Save it?");

TEST_F(ChangedCopyTest, FileExitAsksAboutTheChangedCopyAndDoesWhatTheAnswerSays)
{
    struct Row {
        const char* what;
        Answers answers;
        bool closes;              // the window goes
        std::string link;         // a symbolic link made at the chosen name first, to this target
        const char* savedAs;      // the file that then holds the edit, below the test's folder
        int dialogs;              // the question, the save dialog, the dialog's "replace it?"
    };
    const std::vector<Row> rows = {
        {"Cancel keeps the window", {"cancelButton", ""}, false, "", nullptr, 1},
        {"Discard removes the copy", {"discardButton", ""}, true, "", nullptr, 1},
        {"Save As writes the edit where chosen", {"saveAsButton", "saved/note.txt"}, true, "", "saved/note.txt", 2},
        {"Save As over a link replaces the link", {"saveAsButton", "saved/link.txt"}, true, "outside.txt",
         "saved/link.txt", 3},
        {"Save As, then the save dialog's Cancel, keeps the window", {"saveAsButton", ""}, false, "", nullptr, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_desktop.opened.clear();
        OpenAndEdit();
        fs::create_directories(m_dir / "saved");
        if (!row.link.empty()) {
            test::WriteBytes(m_dir / row.link, "theirs");
            fs::create_symlink(m_dir / row.link, m_dir / "saved/link.txt");
        }
        Answers answers = row.answers;
        if (!answers.saveTo.empty())
            answers.saveTo = m_dir / answers.saveTo;
        const auto met = Answering(answers, [&] { ChooseExit(); });
        ASSERT_EQ(met.size(), static_cast<std::size_t>(row.dialogs));
        EXPECT_EQ(met[0], std::make_pair(QStringLiteral("changedCopyBox"), kQuestion));
        if (row.dialogs > 1) {
            // The save dialog starts beside the archive.
            EXPECT_EQ(met[1].first, QStringLiteral("saveCopyDialog"));
            EXPECT_EQ(met[1].second, QString::fromStdString(m_dir.Path().string()));
        }
        EXPECT_EQ(m_run->Frame()->isVisible(), !row.closes);
        if (row.savedAs) {
            EXPECT_FALSE(fs::is_symlink(m_dir / row.savedAs));
            EXPECT_EQ(ReadBytes(m_dir / row.savedAs), "edited in another program\n");
            EXPECT_EQ(ListTree(m_dir / "saved").size(), 1u) << "no hidden file left beside it";
        }
        if (!row.link.empty()) {
            EXPECT_EQ(ReadBytes(m_dir / row.link), "theirs");
        }
        if (row.closes) {
            EXPECT_EQ(fs::exists(m_note), std::string(row.answers.button) != "discardButton");
        } else {
            // The window stays with its archive and the edited copy.
            EXPECT_EQ(ReadBytes(m_note), "edited in another program\n");
            EXPECT_EQ(m_run->Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - a%1.snarv").arg(m_count));
            // Asked again at the next exit: answered with Discard now.
            const auto again = Answering({"discardButton", ""}, [&] { ChooseExit(); });
            EXPECT_EQ(again.size(), 1u);
            EXPECT_FALSE(m_run->Frame()->isVisible());
        }
        m_run->Finish();
        EXPECT_FALSE(fs::exists(m_note));
        EXPECT_FALSE(fs::exists(m_same));
        EXPECT_TRUE(Kept().empty());
        m_run.reset();
        fs::remove_all(m_dir / "saved");
    }
}

TEST_F(ChangedCopyTest, TheQuestionNamesAFileWithBidiMarksAsMarks)
{
    // Read raw, "note\u202Etxt.gnp" would ask about "notepng.txt".
    Open({{"d\\note\xE2\x80\xAEtxt.gnp", "as stored\n"}});
    Select("d\\");
    DoubleClick(RowOf("note?txt.gnp"));
    ASSERT_EQ(m_desktop.opened.size(), 1u);
    Edit(m_desktop.opened[0].path, "edited in another program\n");
    const auto met = Answering({"discardButton", ""}, [&] { ChooseExit(); });
    ASSERT_EQ(met.size(), 1u);
    EXPECT_EQ(met[0].second, QStringLiteral("note?txt.gnp was changed in another program. Save it?"));
    m_run->Finish();
}

TEST_F(ChangedCopyTest, UnchangedCopiesAskNothingAndGoWithTheWindow)
{
    Open({{"docs\\note.txt", "as stored\n"}, {"docs\\same.txt", "unchanged"}});
    Select("docs\\");
    DoubleClick(RowOf("note.txt"));
    DoubleClick(RowOf("same.txt"));
    ASSERT_EQ(m_desktop.opened.size(), 2u);
    // One untouched, one saved again with the bytes it had.
    Edit(m_desktop.opened[1].path, "unchanged");
    EXPECT_TRUE(Answering({}, [&] { ChooseExit(); }).empty());
    EXPECT_FALSE(m_run->Frame()->isVisible());
    m_run->Finish();
    for (const TestDesktop::Opened& opened : m_desktop.opened)
        EXPECT_FALSE(fs::exists(opened.path));
    EXPECT_TRUE(Kept().empty());
}

TEST_F(ChangedCopyTest, OpeningAnotherArchiveAsksOnceItHasLoaded)
{
    OpenAndEdit();
    const std::string first = LastArchive();
    const std::string other = m_dir / "other.snarv";
    test::WriteBytes(other, test::BuildArchive({{"other\\x.txt", "x"}}));
    const std::string damaged = m_dir / "damaged.snarv";
    test::WriteBytes(damaged, "no archive at all");

    // A file that does not load asks nothing: it changes nothing.
    auto met = Answering({}, [&] { EXPECT_EQ(theApp.OpenDocumentFile(QString::fromStdString(damaged)), nullptr); });
    ASSERT_EQ(met.size(), 1u);
    EXPECT_EQ(met[0].first, QStringLiteral("errorBox"));
    EXPECT_TRUE(met[0].second.contains(QStringLiteral("damaged.snarv"))) << met[0].second.toStdString();

    // Cancel keeps the open archive.
    met = Answering({"cancelButton", ""}, [&] { EXPECT_EQ(theApp.OpenDocumentFile(QString::fromStdString(other)), nullptr); });
    ASSERT_EQ(met.size(), 1u);
    EXPECT_EQ(met[0].second, kQuestion);
    EXPECT_EQ(m_run->Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - a1.snarv"));
    EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 2u);
    EXPECT_EQ(ReadBytes(m_note), "edited in another program\n");

    // Save As, then the other archive opens; the saved copy is not asked about again.
    met = Answering({"saveAsButton", m_dir / "kept.txt"},
                    [&] { EXPECT_NE(theApp.OpenDocumentFile(QString::fromStdString(other)), nullptr); });
    ASSERT_EQ(met.size(), 2u);
    EXPECT_EQ(ReadBytes(m_dir / "kept.txt"), "edited in another program\n");
    EXPECT_EQ(m_run->Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - other.snarv"));
    EXPECT_TRUE(Answering({}, [&] { ChooseExit(); }).empty());
    EXPECT_NE(first, other);
}

TEST_F(ChangedCopyTest, AnEndThatNobodyIsAskedAboutKeepsTheChangedCopy)
{
    // As after SIGTERM: the run ends without the window's close.
    OpenAndEdit();
    const std::string privateFolder = theApp.m_privateFolder.Path();
    const auto boxes = test::CollectMessageBoxes([&] { m_run->Finish(); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(fs::exists(privateFolder));
    const std::vector<std::pair<std::string, std::string>> expected = {{"note.txt", "edited in another program\n"}};
    EXPECT_EQ(Kept(), expected);
}

TEST_F(ChangedCopyTest, ARecentArchiveWhoseOpenIsCancelledStaysInTheList)
{
    Open({{"first.txt", "1"}});
    OpenAndEdit();
    ASSERT_EQ(theApp.GetRecentFileList().Count(), 2);
    const QString second = theApp.GetRecentFileList()[0];
    // The first archive again, from the File menu's list; Cancel at the question.
    const auto met = Answering({"cancelButton", ""}, [&] { theApp.ExecuteCommand(ID_FILE_MRU_FIRST + 1); });
    ASSERT_EQ(met.size(), 1u);
    EXPECT_EQ(met[0].second, kQuestion);
    EXPECT_EQ(m_run->Frame()->windowTitle(), QStringLiteral("Vantrel Explorer - a2.snarv"));
    ASSERT_EQ(theApp.GetRecentFileList().Count(), 2);
    EXPECT_EQ(theApp.GetRecentFileList()[0], second);
    Answering({"discardButton", ""}, [&] { ChooseExit(); });
}

} // namespace
} // namespace vantrel
