// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop registration of the archive type, under the test's private XDG directories.
#include <filesystem>

#include <QFile>
#include <QStandardPaths>
#include <QSettings>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "app/DesktopRegistration.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Registers the program for a user and checks the outcome from both sides: the flags the call
// returns and the files it leaves. The expected paths are built from the same XDG variables that
// steer the registration, so the tests depend on those being set for the whole process. All tests
// share these directories, which is why the fixture clears them before each one. Two tests work on
// text alone, covering the merge into mimeapps.list and the quoting of program paths.
std::string Env(const char* name) { return std::string(qgetenv(name)); }

class RegistrationTest : public ::testing::Test {
protected:
    // Every test starts from a desktop that knows nothing of the program, with
    // two system-wide data directories of its own in place of /usr/local/share
    // and /usr/share.
    void SetUp() override
    {
        fs::remove_all(Env("XDG_DATA_HOME"));
        fs::remove(MimeAppsPath());
        // Removes both system directories at once, since they share this parent.
        fs::remove_all(SystemDir(0).parent_path());
        fs::create_directories(SystemDir(0));
        fs::create_directories(SystemDir(1));
        // The order matters: the first directory listed takes precedence, and the test of
        // system-wide packages relies on an entry in local-share hiding one in share.
        qputenv("XDG_DATA_DIRS", (SystemDir(0).string() + ":" + SystemDir(1).string()).c_str());
    }
    // The variable belongs to the process, so without this the next suite would still look in the
    // test's directories.
    void TearDown() override { qunsetenv("XDG_DATA_DIRS"); }

    static fs::path SystemDir(int i) { return test::TestHome() / "system" / (i == 0 ? "local-share" : "share"); }

    DesktopRegistration Registration() const { return DesktopRegistration::ForProgram("/opt/vantrel/bin/vantrel-explorer"); }
    static std::string MimePackagePath() { return Env("XDG_DATA_HOME") + "/mime/packages/vantrel-explorer.xml"; }
    static std::string DesktopEntryPath() { return Env("XDG_DATA_HOME") + "/applications/vantrel-explorer.desktop"; }
    static std::string MimeAppsPath() { return Env("XDG_CONFIG_HOME") + "/mimeapps.list"; }
    // The five files of a full registration. The MIME database is left out, as a separate tool
    // generates it and may not be installed.
    static std::vector<std::string> Written()
    {
        return {MimePackagePath(), DesktopEntryPath(), MimeAppsPath(),
                Env("XDG_DATA_HOME") + "/icons/hicolor/scalable/apps/vantrel-explorer.svg",
                Env("XDG_DATA_HOME") + "/icons/hicolor/scalable/mimetypes/application-x-snarv.svg"};
    }
};

TEST_F(RegistrationTest, WritesTheTypeTheEntryTheIconsAndTheDefault)
{
    // With the variable empty, the paths below would start at the root, such as
    // /applications/vantrel-explorer.desktop.
    ASSERT_FALSE(Env("XDG_DATA_HOME").empty());
    // Compared for equality and not bit by bit, so a missing flag fails as much as an extra one.
    EXPECT_EQ(RegisterForUser(Registration()), kWroteMimePackage | kWroteDesktopEntry | kWroteDefault | kWroteIcons);
    const std::string mime = test::ReadBytes(MimePackagePath());
    EXPECT_NE(mime.find("<mime-type type=\"application/x-snarv\">"), std::string::npos);
    EXPECT_NE(mime.find("<comment>Drommel File</comment>"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.snarv\"/>"), std::string::npos);
    // Compared whole, because a stray or reordered line matters here as well. The path holds no
    // reserved character and so stands unquoted; %f is where the desktop puts the file to open.
    EXPECT_EQ(test::ReadBytes(DesktopEntryPath()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Vantrel Explorer\n"
              "Comment=Browse and unpack snarv archives\n"
              "Exec=/opt/vantrel/bin/vantrel-explorer %f\n"
              "Icon=vantrel-explorer\n"
              "Terminal=false\n"
              "MimeType=application/x-snarv;\n"
              "Categories=Qt;Utility;Archiving;\n"
              "Keywords=archive;unpack;extract;snarv;\n");
    // SetUp removed the list, so the section is created at the top with no blank line before it.
    EXPECT_EQ(test::ReadBytes(MimeAppsPath()), "[Default Applications]\napplication/x-snarv=vantrel-explorer.desktop;\n");
    for (const std::string& path : Written())
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
    // The desktop's MIME database was refreshed from the package.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        EXPECT_TRUE(fs::exists(Env("XDG_DATA_HOME") + "/mime/mime.cache"));
        // Lines in globs2 start with a weight, as in 50:application/x-snarv:*.snarv, so only the
        // part after it is searched for.
        EXPECT_NE(test::ReadBytes(Env("XDG_DATA_HOME") + "/mime/globs2").find("application/x-snarv:*.snarv"),
                  std::string::npos);
    }
}

TEST_F(RegistrationTest, UnchangedFilesAreNotWrittenAgainAndChangedOnesAreMended)
{
    RegisterForUser(Registration());
    // A full hour back, so that a rewrite shows even where file times are coarse.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& path : Written())
        fs::last_write_time(path, past);
    EXPECT_EQ(RegisterForUser(Registration()), kWroteNothing);
    // The flags alone could claim that nothing was written; the untouched times prove it.
    for (const std::string& path : Written())
        EXPECT_EQ(fs::last_write_time(path), past) << path;

    test::WriteBytes(DesktopEntryPath(), "[Desktop Entry]\nName=Something else\n");
    EXPECT_EQ(RegisterForUser(Registration()), kWroteDesktopEntry);
    EXPECT_EQ(test::ReadBytes(DesktopEntryPath()), Registration().DesktopEntry().toStdString());
    // Mending the entry must not rewrite its neighbours: the package still carries the time set an
    // hour back.
    EXPECT_EQ(fs::last_write_time(MimePackagePath()), past);
}

TEST_F(RegistrationTest, TheDefaultTakesOverAnotherAssociationAndKeepsTheRest)
{
    struct Row {
        const char* before;
        const char* after;
    };
    // In turn: an empty list gets the section; a list without the section gets it at the end after
    // a blank line; another program's line is replaced where it stands; and the same key under
    // Removed Associations is left alone, the new line going to the end of the default section,
    // before the blank line.
    const Row rows[] = {
        {"", "[Default Applications]\napplication/x-snarv=vantrel-explorer.desktop;\n"},
        {"[Added Associations]\ntext/plain=gedit.desktop;\n",
         "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
         "application/x-snarv=vantrel-explorer.desktop;\n"},
        {"[Default Applications]\ntext/plain=gedit.desktop;\napplication/x-snarv=other.desktop;\n\n[Added Associations]\nx/y=z;\n",
         "[Default Applications]\ntext/plain=gedit.desktop;\napplication/x-snarv=vantrel-explorer.desktop;\n\n"
         "[Added Associations]\nx/y=z;\n"},
        {"[Default Applications]\ntext/plain=gedit.desktop;\n\n[Removed Associations]\napplication/x-snarv=a;\n",
         "[Default Applications]\ntext/plain=gedit.desktop;\napplication/x-snarv=vantrel-explorer.desktop;\n\n"
         "[Removed Associations]\napplication/x-snarv=a;\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        EXPECT_EQ(WithDefaultApplication(row.before, QStringLiteral("application/x-snarv"),
                                         QStringLiteral("vantrel-explorer.desktop")).toStdString(),
                  row.after);
    }
}

TEST_F(RegistrationTest, ProgramPathsAreQuotedForTheExecKey)
{
    struct Row {
        const char* path;
        const char* exec;
    };
    // Two layers of escaping meet here. A space only needs quotes, and a percent sign is doubled
    // without them. Inside quotes, a dollar sign or quote gets one backslash, which the escaping
    // of desktop file strings then doubles. A single backslash therefore becomes two, then four.
    const Row rows[] = {
        {"/usr/bin/vantrel-explorer", "/usr/bin/vantrel-explorer"},
        {"/home/a b/vantrel-explorer", "\"/home/a b/vantrel-explorer\""},
        {"/opt/100%/x", "/opt/100%%/x"},
        {"/opt/$HOME/\"q\"", "\"/opt/\\\\$HOME/\\\\\"q\\\\\"\""},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(QuoteExecArgument(QString::fromUtf8(row.path)).toStdString(), row.exec);
    }
}

TEST_F(RegistrationTest, APackagesRegistrationOfTheSameProgramIsNotCopiedForTheUser)
{
    const DesktopRegistration self = Registration();
    // Differs from self only in the program's path, so its entry has the right file name but the
    // wrong contents.
    const DesktopRegistration other = DesktopRegistration::ForProgram("/usr/local/bin/vantrel-explorer");
    DesktopRegistration renamed = self;
    renamed.typeName = QStringLiteral("Another File");
    const QByteArray none; // the file is absent
    struct Row {
        const char* what;
        QByteArray entry[2]; ///< the desktop entry in each system directory
        QByteArray mime[2];  ///< the MIME package in each system directory
        bool systemWide;
    };
    // Both files must match for the registration to count, though they may lie in different
    // directories. In the fourth row the right entry is present but hidden by another program's in
    // the directory before it.
    const Row rows[] = {
        {"the package's files", {none, self.DesktopEntry()}, {none, self.MimePackage()}, true},
        {"spread over both directories", {self.DesktopEntry(), none}, {none, self.MimePackage()}, true},
        {"an entry for another program", {none, other.DesktopEntry()}, {none, self.MimePackage()}, false},
        {"another program's entry found first", {other.DesktopEntry(), self.DesktopEntry()},
         {none, self.MimePackage()}, false},
        {"no MIME package", {none, self.DesktopEntry()}, {none, none}, false},
        {"a MIME package that says something else", {none, self.DesktopEntry()}, {none, renamed.MimePackage()}, false},
        {"a MIME package only", {none, none}, {none, self.MimePackage()}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Run again for each row, or files from the row before would decide this one.
        SetUp();
        for (int i = 0; i < 2; ++i) {
            fs::create_directories(SystemDir(i) / "applications");
            fs::create_directories(SystemDir(i) / "mime/packages");
            // Null means absent, which is not the same as a file that is there but empty.
            if (!row.entry[i].isNull())
                test::WriteBytes(SystemDir(i) / "applications/vantrel-explorer.desktop", row.entry[i].toStdString());
            if (!row.mime[i].isNull())
                test::WriteBytes(SystemDir(i) / "mime/packages/vantrel-explorer.xml", row.mime[i].toStdString());
        }
        EXPECT_EQ(RegisteredSystemWide(self), row.systemWide);
        if (row.systemWide) {
            EXPECT_EQ(RegisterForUser(self), kWroteNothing);
            // Not even the empty directory may appear, nor a default in the user's list.
            EXPECT_FALSE(fs::exists(Env("XDG_DATA_HOME")));
            EXPECT_FALSE(fs::exists(MimeAppsPath()));
        } else {
            // A partial match saves nothing: the user gets the full set, even in rows where the
            // system's MIME package is right.
            EXPECT_EQ(RegisterForUser(self), kWroteMimePackage | kWroteDesktopEntry | kWroteDefault | kWroteIcons);
            EXPECT_EQ(test::ReadBytes(DesktopEntryPath()), self.DesktopEntry().toStdString());
        }
    }
}

TEST_F(RegistrationTest, TheUsersOwnCopyIsNotTakenForASystemWideOne)
{
    // Some sessions list the user's data directory among the system-wide ones.
    qputenv("XDG_DATA_DIRS", (Env("XDG_DATA_HOME") + ":" + SystemDir(1).string()).c_str());
    EXPECT_NE(RegisterForUser(Registration()), kWroteNothing);
    EXPECT_FALSE(RegisteredSystemWide(Registration()));
    fs::remove(MimeAppsPath());
    // Had the user's own entry and package passed for a system-wide registration, this would
    // return kWroteNothing and the default would stay missing.
    EXPECT_EQ(RegisterForUser(Registration()), kWroteDefault);
}

TEST_F(RegistrationTest, AFailedWriteIsSilent)
{
    // A file where the applications directory should be.
    fs::create_directories(Env("XDG_DATA_HOME"));
    test::WriteBytes(Env("XDG_DATA_HOME") + "/applications", "in the way");
    // Only this bit is tested. The call must return normally and, as the next line shows, still
    // write the MIME package.
    EXPECT_EQ(RegisterForUser(Registration()) & kWroteDesktopEntry, 0);
    EXPECT_TRUE(fs::is_regular_file(MimePackagePath()));
}

} // namespace
} // namespace vantrel
