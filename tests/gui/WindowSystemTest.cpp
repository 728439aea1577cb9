// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a real X server (Xvfb) with Qt's xcb platform: the titles as
// the window system receives them, each top-level window's _NET_WM_NAME read
// back with xprop, a client of its own; and a file opened from the list through
// the real xdg-open. Skipped only where Xvfb is missing.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "ExplorerHarness.h"
#include "NamesWithControls.h"
#include "QtPrinters.h"
#include "SearchPath.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "ToolRun.h"
#include "WindowParts.h"
#include "XvfbApplication.h"
#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "unpackui/FolderDialog.h"
#include "unpackui/UnpackProgress.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"


namespace vantrel {
namespace {

namespace fs = std::filesystem;

using test::FindProgram;

/// Runs an X client of x11-utils to its end; its output.
QString RunXTool(const QString& program, const QStringList& arguments)
{
    const std::optional<std::string> path = FindProgram(program.toStdString());
    if (!path) {
        ADD_FAILURE() << program.toStdString() << " is missing";
        return {};
    }
    test::Launch tool;
    tool.program = *path;
    for (const QString& argument : arguments)
        tool.args.push_back(argument.toStdString());
    tool.environment = {{"LC_ALL", "C.UTF-8"}}; // titles printed as UTF-8, not escaped
    const test::ToolResult run = test::Run(tool, std::chrono::seconds(30));
    if (run.timedOut) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    return QString::fromStdString(run.out);
}

/// _NET_WM_NAME of window `id` as the X server holds it; nothing when unset.
std::optional<QString> NetWmName(unsigned long id)
{
    const QString out = RunXTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id),
                                                           QStringLiteral("_NET_WM_NAME")});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^_NET_WM_NAME\\(UTF8_STRING\\) = \"(.*)\"\\s*$"))
                                              .match(out.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

/// The title of `window` as the window system has it, once Qt has told it (a generous limit).
QString TitleOf(QWidget* window)
{
    std::optional<QString> name;
    QDeadlineTimer deadline(20000);
    while (!(name = NetWmName(window->winId())) && !deadline.hasExpired())
        QTest::qWait(20);
    return name.value_or(QStringLiteral("(no _NET_WM_NAME)"));
}

/// The mapped top-level windows of process `pid` with their _NET_WM_NAME.
std::vector<QString> TitlesOfProcess(qint64 pid)
{
    std::vector<QString> titles;
    const QString tree = RunXTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    static const QRegularExpression window(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    for (const QString& line : tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = window.match(line);
        if (!match.hasMatch())
            continue;
        const QString id = match.captured(1);
        const QString props = RunXTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_PID")});
        if (!props.contains(QStringLiteral(" = %1").arg(pid)))
            continue;
        if (!RunXTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("IsViewable")))
            continue;
        if (const std::optional<QString> name = NetWmName(id.toULong(nullptr, 16)))
            titles.push_back(*name);
    }
    return titles;
}

/// An environment variable set (or, with null, unset) for as long as the object lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* before = std::getenv(name))
            m_before = before;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnvironment() { m_before ? setenv(m_name.c_str(), m_before->c_str(), 1) : unsetenv(m_name.c_str()); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_before;
};

class WindowSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test::XvfbApplication::SkipReason().empty())
            GTEST_SKIP() << test::XvfbApplication::SkipReason();
        for (const char* tool : {"xprop", "xwininfo"})
            ASSERT_TRUE(FindProgram(tool)) << tool << " is missing (on Debian: apt-get install x11-utils)";
        m_archive = m_dir / "demo.snarv";
        test::WriteBytes(m_archive, test::BuildArchive({{"docs\\manual.txt", "m"}, {"docs\\img\\logo.png", "p"}}));
    }

    /// Starts the real program with `arguments` on the X server and waits until it
    /// shows a window titled `title`; returns the titles of its windows then.
    std::vector<QString> RunProgramUntil(const QStringList& arguments, const QString& title)
    {
        test::Launch launch;
        launch.program = VANTREL_EXPLORER_PATH;
        for (const QString& argument : arguments)
            launch.args.push_back(argument.toStdString());
        launch.environment = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", test::XvfbApplication::Display()}};
        test::Child program(launch);
        std::vector<QString> titles;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && program.Running()) {
            titles = TitlesOfProcess(program.Pid());
            if (std::find(titles.begin(), titles.end(), title) != titles.end())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(program.Pid(), SIGKILL);
        program.Wait(std::chrono::seconds(10));
        return titles;
    }

    /// Runs `trigger` in this process's run of the program; the first modal window
    /// that comes up gets its title read and is then closed.
    QString TitleOfModal(const std::function<void()>& trigger)
    {
        QString title = QStringLiteral("(no window)");
        test::WithModalDialogs(trigger, [&](QWidget* modal) {
            if (title != QLatin1String("(no window)"))
                return;
            title = TitleOf(modal);
            static_cast<QDialog*>(modal)->reject();
        });
        return title;
    }

    test::TestDir m_dir;
    std::string m_archive;
};

TEST_F(WindowSystemTest, TheProgramsWindowsCarryTheirCaptionsAndNothingElse)
{
    // The real program: its main window, and the framework's box for a file that cannot be opened.
    const QString main = QStringLiteral("Vantrel Explorer - demo.snarv");
    EXPECT_EQ(RunProgramUntil({QString::fromStdString(m_archive)}, main), std::vector<QString>{main});
    const std::vector<QString> failed =
        RunProgramUntil({QString::fromStdString(m_dir / "missing.snarv")}, QStringLiteral("VantrelExplorer"));
    EXPECT_EQ(failed, std::vector<QString>{QStringLiteral("VantrelExplorer")});
}

TEST_F(WindowSystemTest, EveryDialogCarriesItsOwnCaption)
{
    // The program assembled as main() does, in this process, to open each dialog.
    test::ExplorerRun run({QString::fromStdString(m_archive)});
    ASSERT_TRUE(run.Started());
    CMainFrame* frame = run.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_EQ(TitleOf(frame), QStringLiteral("Vantrel Explorer - demo.snarv"));

    EXPECT_EQ(TitleOfModal([&] { theApp.ExecuteCommand(ID_APP_ABOUT); }), QString::fromUtf8("Info über VantrelExplorer"));
    EXPECT_EQ(TitleOfModal([&] { theApp.ExecuteCommand(ID_FILE_OPEN); }), QStringLiteral("Open"));
    EXPECT_EQ(TitleOfModal([&] { theApp.OpenDocumentFile(QString::fromStdString(m_dir / "missing.snarv")); }),
              QStringLiteral("VantrelExplorer"));
    theApp.m_strContextFolder = "docs\\";
    EXPECT_EQ(TitleOfModal([&] { theApp.ExecuteCommand(ID_UNSNARV_FOLDER, test::FolderTree(frame)); }),
              QStringLiteral("Browse for Folder"));
    CFolderDialog::SetNextResultForTesting(std::string("Computer"));
    EXPECT_EQ(TitleOfModal([&] { theApp.ExecuteCommand(ID_UNSNARV_FOLDER, test::FolderTree(frame)); }),
              QStringLiteral("Error"));

    // The progress window: its caption, and a frame wide enough for all of it.
    UnpackProgress progress(frame, 10);
    auto* window = frame->findChild<QProgressDialog*>(QStringLiteral("unpackProgress"));
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(TitleOf(window), QStringLiteral("VantrelExplorer"));
    QFont bold = window->font();
    bold.setBold(true);
    EXPECT_GT(window->width(), QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 100);
}

TEST_F(WindowSystemTest, AnArchiveNamedWithControlsIsCaptionedWithMarks)
{
    // The caption the window manager draws and a taskbar lists: no override can
    // turn "holiday<U+202E>gnp.sh" into "holidayhs.png" there.
    test::ExplorerRun run({QString::fromStdString(m_archive)});
    ASSERT_TRUE(run.Started());
    CMainFrame* frame = run.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    for (const test::NameWithControls& c : test::NamesWithControls()) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir / (c.raw + ".snarv");
        test::WriteBytes(path, test::BuildArchive({{"docs\\a.txt", "a"}}));
        ASSERT_NE(theApp.OpenDocumentFile(QString::fromStdString(path)), nullptr);
        const QString expected = QStringLiteral("Vantrel Explorer - ") + c.shown + QStringLiteral(".snarv");
        // Qt tells the window system a moment after the title changes.
        QDeadlineTimer deadline(20000);
        while (TitleOf(frame) != expected && !deadline.hasExpired())
            QTest::qWait(20);
        EXPECT_EQ(TitleOf(frame), expected);
    }
}

TEST_F(WindowSystemTest, ADoubleClickOpensTextAndJsonWithTheDesktopsDefaultApplication)
{
    for (const char* tool : {"xdg-open", "xdg-mime", "file"})
        ASSERT_TRUE(FindProgram(tool)) << tool << " is missing (on Debian: apt-get install xdg-utils file)";
    // The default application for text/plain, of our own making: a desktop entry
    // for a script that records what it was given and the bytes it found there,
    // made the default in this test's own XDG_CONFIG_HOME. XDG_DATA_DIRS keeps
    // /usr/share, where the desktop's own types and applications live.
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    const fs::path data = std::getenv("XDG_DATA_HOME");
    ASSERT_FALSE(config.empty());
    ASSERT_FALSE(data.empty());
    const std::string record = m_dir / "record";
    const std::string script = m_dir / "viewer.sh";
    test::WriteBytes(script, "#!/bin/sh\n"
                             "cat \"$1\" > '" + record + ".content'\n"
                             "printf '%s\\n' \"$@\" > '" + record + ".tmp'\n"
                             "mv '" + record + ".tmp' '" + record + ".args'\n");
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directories(data / "applications");
    test::WriteBytes(data / "applications" / "vantrel-test-viewer.desktop",
                     "[Desktop Entry]\nType=Application\nName=Vantrel test viewer\nExec=" + script +
                         " %f\nMimeType=text/plain;application/json;\nNoDisplay=true\n");
    fs::create_directories(config);
    test::WriteBytes(config / "mimeapps.list", "[Default Applications]\ntext/plain=vantrel-test-viewer.desktop\n"
                                               "application/json=vantrel-test-viewer.desktop\n");
    // No desktop session: xdg-open takes its own way, the one that reads mimeapps.list.
    std::vector<std::unique_ptr<ScopedEnvironment>> environment;
    environment.push_back(std::make_unique<ScopedEnvironment>("XDG_DATA_DIRS", "/usr/share"));
    for (const char* session : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                "GNOME_DESKTOP_SESSION_ID", "BROWSER"})
        environment.push_back(std::make_unique<ScopedEnvironment>(session, nullptr));

    const std::string archive = m_dir / "notes.snarv";
    test::WriteBytes(archive, test::BuildArchive({{"docs\\notes.txt", "hello from the archive\n"},
                                                  {"docs\\data.json", "{\"from\": \"the archive\"}\n"},
                                                  {"docs\\other.txt", "another file\n"}}));
    test::ExplorerRun run({QString::fromStdString(archive)});
    ASSERT_TRUE(run.Started());
    CMainFrame* frame = run.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CLeftView* tree = test::FolderTree(frame);
    const QRect folder = tree->visualRect(test::FindTreeItem(tree, "docs\\"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(folder.left() + tree->iconSize().width() + 8, folder.center().y()));
    QAbstractItemView* list = test::FileList(frame);
    ASSERT_EQ(list->model()->rowCount(), 3);

    // Plain text, and JSON, which the desktop's types derive from JavaScript.
    struct Row {
        const char* name;
        const char* content;
    };
    std::vector<std::string> copies;
    for (const Row& file : {Row{"notes.txt", "hello from the archive\n"}, Row{"data.json", "{\"from\": \"the archive\"}\n"}}) {
        SCOPED_TRACE(file.name);
        fs::remove(record + ".args");
        fs::remove(record + ".content");
        int index = -1;
        for (int k = 0; k < list->model()->rowCount(); ++k)
            if (list->model()->index(k, 0).data().toString() == QLatin1String(file.name))
                index = k;
        ASSERT_GE(index, 0);
        // What a widget receives of a double-click on the row.
        const QPoint row = list->visualRect(list->model()->index(index, 0)).center();
        std::vector<test::SeenBox> boxes = test::CollectMessageBoxes([&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row);
        });
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();

        // xdg-open runs on its own; a generous limit turns a hang into a failure.
        QDeadlineTimer deadline(30000);
        while (!fs::exists(record + ".args") && !deadline.hasExpired())
            QTest::qWait(50);
        ASSERT_TRUE(fs::exists(record + ".args")) << "the default application was not started";
        const std::string given = test::ReadBytes(record + ".args");
        const std::string privateFolder = theApp.m_privateFolder.Path();
        EXPECT_TRUE(given.starts_with(privateFolder)) << given;
        EXPECT_TRUE(given.ends_with(std::string("/") + file.name + "\n")) << given;
        EXPECT_EQ(std::count(given.begin(), given.end(), '\n'), 1) << given; // one argument
        EXPECT_EQ(test::ReadBytes(record + ".content"), file.content);
        copies.push_back(given.substr(0, given.size() - 1));
    }
    run.Finish();
    for (const std::string& copy : copies)
        EXPECT_FALSE(fs::exists(copy)) << copy; // the copy went with the window
}

} // namespace
} // namespace vantrel

int main(int argc, char** argv)
{
    return vantrel::test::RunTestsWith(argc, argv, [](int& args, char** arguments) {
        return new vantrel::test::XvfbApplication(args, arguments, "1280x1024x24");
    });
}
