// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a native Wayland client (Qt's wayland platform) of a headless
// Weston: the title it gives its window, as the client's own requests show it
// (WAYLAND_DEBUG=client; Weston lets no other client read a title), and an
// unpack through the window's command. Skipped where Weston, Qt's Wayland
// plugin or a runtime directory for the compositor's socket is missing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLibraryInfo>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "ExplorerHarness.h"
#include "SearchPath.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "ToolRun.h"
#include "WindowParts.h"
#include "unpackui/FolderDialog.h"
#include "views/MainFrame.h"

extern char** environ;

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using test::FindProgram;

/// A line of the request that names the window `title`, as libwayland logs a
/// client's requests.
std::string SetTitleRequest(const std::string& title)
{
    return ".set_title(\"" + title + "\")";
}

/// Waits (a generous limit) until the file at `path` holds `text`.
bool WaitForText(const fs::path& path, const std::string& text)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (fs::exists(path) && test::ReadBytes(path).find(text) != std::string::npos)
            return true;
        QTest::qWait(50);
    }
    return false;
}

/// A headless Weston for this test process, and a QApplication that is its
/// client, its requests logged to a file in place of standard error.
class HeadlessWeston : public testing::Environment {
public:
    HeadlessWeston(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

    static inline std::string s_skipReason;
    static inline std::string s_socket;
    static inline fs::path s_clientLog;

    void SetUp() override
    {
        const std::optional<std::string> weston = FindProgram("weston");
        if (!weston) {
            s_skipReason = "weston is not installed (on Debian: apt-get install weston)";
            return;
        }
        const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
        if (QDir(plugins).entryList({QStringLiteral("libqwayland-generic.so")}).isEmpty()) {
            s_skipReason = "Qt's Wayland platform plugin is not installed (on Debian: apt-get install qt6-wayland)";
            return;
        }
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat status{};
        if (!runtime || !*runtime || stat(runtime, &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != geteuid() || (status.st_mode & 0077) != 0) {
            s_skipReason = "XDG_RUNTIME_DIR is no private directory of this user, where weston wants its socket";
            return;
        }
        s_socket = "vantrel-" + std::to_string(getpid());
        const fs::path socketPath = fs::path(runtime) / s_socket;
        if (socketPath.string().size() >= sizeof(sockaddr_un{}.sun_path)) {
            s_skipReason = "the path of weston's socket would be too long: " + socketPath.string();
            return;
        }
        const fs::path serverLog = test::TestHome() / "weston.log";
        const std::string socketArg = "--socket=" + s_socket;
        const std::string logArg = "--log=" + serverLog.string();
        const char* args[] = {weston->c_str(), "--backend=headless-backend.so", "--use-pixman", socketArg.c_str(),
                              logArg.c_str(), "--idle-time=0", nullptr};
        if (posix_spawn(&m_server, weston->c_str(), nullptr, nullptr, const_cast<char**>(args), environ) != 0) {
            m_server = 0;
            s_skipReason = "weston cannot be started";
            return;
        }
        // Weston makes the socket once it takes clients; it ends at once where it cannot run.
        QDeadlineTimer deadline(30000);
        int ended = 0;
        while (!fs::exists(socketPath) && !deadline.hasExpired()) {
            if (waitpid(m_server, &ended, WNOHANG) == m_server) {
                m_server = 0;
                std::string log = fs::exists(serverLog) ? test::ReadBytes(serverLog) : std::string();
                while (!log.empty() && log.back() == '\n')
                    log.pop_back();
                s_skipReason = "weston cannot start here: " + log.substr(log.rfind('\n') + 1);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(fs::exists(socketPath)) << "weston did not make its socket in 30 s";

        setenv("WAYLAND_DISPLAY", s_socket.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        unsetenv("DISPLAY"); // no way back to X11
        // libwayland logs the client's requests to standard error from the
        // connection on: into a file, which the tests read.
        s_clientLog = test::TestHome() / "client.log";
        const int log = open(s_clientLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(log, 0);
        std::fflush(stderr);
        m_stderr = dup(STDERR_FILENO);
        dup2(log, STDERR_FILENO);
        close(log);
        setenv("WAYLAND_DEBUG", "client", 1);
        // The widgets draw into shared memory as everywhere; what this skips is
        // Mesa's EGL, which a compositor drawing with pixman cannot use and whose
        // driver, unloaded at exit, leaves the sanitizer build a leak of its own.
        // Qt reads it when the first window shows. The real program in the other
        // test keeps Qt's default.
        setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 1);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        unsetenv("WAYLAND_DEBUG"); // the programs the tests start choose for themselves
    }

    void TearDown() override
    {
        m_app.reset();
        if (m_stderr >= 0) {
            std::fflush(stderr);
            dup2(m_stderr, STDERR_FILENO);
            close(m_stderr);
        }
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }

private:
    int& m_argc;
    char** m_argv;
    pid_t m_server = 0;
    int m_stderr = -1;
    std::unique_ptr<QApplication> m_app;
};

class WaylandTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HeadlessWeston::s_skipReason.empty())
            GTEST_SKIP() << HeadlessWeston::s_skipReason;
        ASSERT_TRUE(fs::exists(VANTREL_DEMO_ARCHIVE)) << VANTREL_DEMO_ARCHIVE;
    }

    test::TestDir m_dir;
};

TEST_F(WaylandTest, TheProgramOpensTheDemoInANativeWindowWithItsTitle)
{
    // The real program, with nothing but the compositor to talk to.
    const fs::path log = m_dir / "program.log";
    test::Launch launch;
    launch.program = VANTREL_EXPLORER_PATH;
    launch.args = {VANTREL_DEMO_ARCHIVE};
    launch.err = test::ToFile(log);
    launch.environment = {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", HeadlessWeston::s_socket},
                          {"WAYLAND_DEBUG", "client"}, {"DISPLAY", std::nullopt},
                          {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", std::nullopt}};
    test::Child program(launch);
    const bool titled = WaitForText(log, SetTitleRequest("Vantrel Explorer - demo.snarv"));
    const bool running = program.Running();
    ::kill(program.Pid(), SIGKILL);
    program.Wait(std::chrono::seconds(10));
    const std::string requests = test::ReadBytes(log);
    EXPECT_TRUE(titled) << requests.substr(0, 4000);
    EXPECT_TRUE(running) << "the program ended: " << requests.substr(requests.size() - std::min<std::size_t>(requests.size(), 2000));
    // A window of the xdg-shell, not one through XWayland.
    EXPECT_NE(requests.find("xdg_wm_base@"), std::string::npos);
}

TEST_F(WaylandTest, TheProgramUnpacksAFolderThroughTheTreesMenu)
{
    // A person at the real program, a native client: a right-click on the
    // folder, "Unsnarv folder to...", and a folder picked (tests/gui/UnpackDriver.cpp).
    const fs::path out = m_dir.Path() / "out";
    fs::create_directory(out);
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    test::Launch launch;
    launch.program = VANTREL_EXPLORER_PATH;
    launch.args = {VANTREL_DEMO_ARCHIVE};
    launch.environment = {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", HeadlessWeston::s_socket},
                          {"DISPLAY", std::nullopt}, {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", std::nullopt},
                          {"LD_PRELOAD", UNPACK_DRIVER_PATH},
                          // Under AddressSanitizer the preloaded driver comes before its runtime.
                          {"ASAN_OPTIONS", std::string(asanOptions ? asanOptions : "") + ":verify_asan_link_order=0"},
                          {"VANTREL_DRIVE_FOLDER", "art"},
                          {"VANTREL_DRIVE_TARGET", out.string()}};
    test::Child program(launch);
    const fs::path last = out / "art" / "maps" / "townhall" / "z.txt";
    QDeadlineTimer deadline(60000);
    while (!fs::exists(last) && program.Running() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(program.Pid(), SIGKILL);
    const test::ToolResult run = program.Wait(std::chrono::seconds(10));
    ASSERT_TRUE(fs::exists(last)) << "the folder was not unpacked: " << run.err;

    // What unsnarv writes of the same folder.
    const std::string tool = m_dir / "tool";
    const test::ToolResult result = test::RunUnsnarv({"-q", "-d", tool, VANTREL_DEMO_ARCHIVE, "art\\"}, m_dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> written = test::ListTree(out);
    EXPECT_EQ(written, test::ListTree(tool));
    for (const std::string& entry : written) {
        if (!entry.ends_with('/')) {
            EXPECT_EQ(test::ReadBytes(out / entry), test::ReadBytes(fs::path(tool) / entry)) << entry;
        }
    }
}

TEST_F(WaylandTest, TheWindowUnpacksTheDemoThroughItsCommand)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    test::ExplorerRun run({QStringLiteral(VANTREL_DEMO_ARCHIVE)});
    ASSERT_TRUE(run.Started());
    CMainFrame* frame = run.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_TRUE(WaitForText(HeadlessWeston::s_clientLog, SetTitleRequest("Vantrel Explorer - demo.snarv")))
        << test::ReadBytes(HeadlessWeston::s_clientLog).substr(0, 4000);

    // File > Unsnarv all to..., as a person chooses it, into a folder of the picker's.
    const std::string window = m_dir / "window";
    CFolderDialog::SetNextResultForTesting(window);
    const std::vector<test::SeenBox> boxes = test::CollectMessageBoxes([&] {
        QAction* unsnarvAll = frame->findChild<QAction*>(QStringLiteral("unsnarvAllAction"));
        ASSERT_NE(unsnarvAll, nullptr);
        ASSERT_TRUE(unsnarvAll->isEnabled());
        QMenu* file = test::FileMenu(frame);
        file->popup(frame->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
        file->setActiveAction(unsnarvAll);
        QTest::keyClick(file, Qt::Key_Return);
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();

    // What unsnarv writes of the same archive, byte for byte.
    const std::string tool = m_dir / "tool";
    const test::ToolResult result = test::RunUnsnarv({"-q", "-d", tool, VANTREL_DEMO_ARCHIVE}, m_dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> written = test::ListTree(window);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written, test::ListTree(tool));
    for (const std::string& entry : written) {
        if (!entry.ends_with('/')) {
            EXPECT_EQ(test::ReadBytes(fs::path(window) / entry), test::ReadBytes(fs::path(tool) / entry)) << entry;
        }
    }
}

} // namespace
} // namespace vantrel

int main(int argc, char** argv)
{
    return vantrel::test::RunTestsWith(
        argc, argv, [](int& args, char** arguments) { return new vantrel::HeadlessWeston(args, arguments); });
}
