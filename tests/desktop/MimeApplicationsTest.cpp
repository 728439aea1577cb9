// SPDX-License-Identifier: GPL-3.0-or-later
// The applications for a type, from a desktop of the test's own: entries,
// mimeapps.list files and caches in every place the rules name, each row
// checking where one of them stands in the order.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestFiles.h"
#include "desktop/MimeApplications.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

/// A desktop below a private folder: home, two system data folders, the
/// user's and one system config folder.
class MimeApplicationsTest : public testing::Test {
protected:
    // The folders are set directly, so these tests do not depend on the user's environment. gtest
    // builds a new fixture for each test, and the constructor runs before any entry is written.
    MimeApplicationsTest()
    {
        m_dirs.configHome = m_dir / "config";
        m_dirs.configDirs = {m_dir / "etc-xdg"};
        m_dirs.dataHome = m_dir / "data";
        // The order is the precedence: an entry in usr-local-share hides one with the same ID in
        // usr-share.
        m_dirs.dataDirs = {m_dir / "usr-local-share", m_dir / "usr-share"};
        // These names, in lower case, select the lists of a desktop: test-mimeapps.list is asked
        // before gnome-mimeapps.list. They are also what OnlyShowIn and NotShowIn are compared
        // with.
        m_dirs.desktops = {"Test", "GNOME"};
        // TryExec programs are looked up here. The folder stays empty until a test puts a program
        // into it.
        m_dirs.searchPath = m_dir / "bin";
        fs::create_directories(m_dir.Path() / "bin");
    }

    /// An application entry `id` in `folder` (a data folder) opening `types`.
    void App(const std::string& folder, const std::string& id, const std::string& name, const std::string& types,
             const std::string& extra = "", const std::string& exec = "app %F")
    {
        std::string relative = id;
        // kde4-x.desktop in a kde4 subfolder shows that an ID joins folders with '-'.
        if (relative.starts_with("kde4-"))
            relative = "kde4/" + relative.substr(5);
        // `extra` follows the MimeType line as it is, so each line in it has to bring its own
        // newline.
        Write(folder + "/applications/" + relative, "[Desktop Entry]\nType=Application\nName=" + name +
                                                        "\nExec=" + exec + "\nMimeType=" + types + "\n" + extra);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        const fs::path path = m_dir.Path() / relative;
        fs::create_directories(path.parent_path());
        test::WriteBytes(path, text);
    }
    std::vector<std::string> Ids(const std::vector<const DesktopEntry*>& entries) const
    {
        std::vector<std::string> ids;
        for (const DesktopEntry* entry : entries)
            ids.push_back(entry->id);
        return ids;
    }
    // Reads the folders anew on each call, so a list rewritten between two calls takes effect. The
    // temporary lives until the whole expression is done, so the entries are still there while Ids
    // copies their IDs.
    std::vector<std::string> ForTypes(const std::vector<std::string>& types) const
    {
        return Ids(MimeApplications(m_dirs).ForTypes(types));
    }

    test::TestDir m_dir;
    XdgDirectories m_dirs;
};

TEST_F(MimeApplicationsTest, EntriesAreFoundByIdTheFirstFolderWinningAndHiddenHiding)
{
    // The user's data folder wins over the system's for the same ID.
    App("data", "mine.desktop", "Mine (home)", "text/plain;");
    App("usr-share", "mine.desktop", "Mine (system)", "text/plain;");
    App("usr-local-share", "local.desktop", "Local", "text/plain;");
    App("usr-share", "local.desktop", "Local (below)", "text/plain;");
    // A hidden entry is not merely skipped: it also keeps the system's entry with the same ID from
    // being found.
    App("data", "gone.desktop", "Gone", "text/plain;", "Hidden=true\n");
    App("usr-share", "gone.desktop", "Gone (system)", "text/plain;");
    App("usr-share", "kde4-old.desktop", "Old", "text/plain;");
    // An entry that is no application takes its ID as well, so the valid application written next
    // under that ID stays out of reach.
    Write("data/applications/link.desktop", "[Desktop Entry]\nType=Link\nURL=http://example.org/\n");
    App("usr-share", "link.desktop", "Under a link", "text/plain;");
    const MimeApplications apps(m_dirs);
    struct Row {
        const char* id;
        const char* name; // null: none
    };
    // "old.desktop" finds nothing, because the file lies in the kde4 subfolder and its ID includes
    // that folder.
    const Row rows[] = {
        {"mine.desktop", "Mine (home)"}, {"local.desktop", "Local"}, {"gone.desktop", nullptr},
        {"kde4-old.desktop", "Old"},     {"old.desktop", nullptr},   {"link.desktop", nullptr},
        {"absent.desktop", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const DesktopEntry* entry = apps.Find(row.id);
        if (!row.name) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, row.name);
    }
    // No null check is needed: the loop has already asserted that this ID is found.
    EXPECT_EQ(apps.Find("kde4-old.desktop")->path, m_dir / "usr-share/applications/kde4/old.desktop");
}

TEST_F(MimeApplicationsTest, TheDefaultComesFromTheMostImportantListThatNamesAnInstalledApplication)
{
    // All six open text/plain, yet the row "none" expects no default: being able to open a type
    // does not make an application its default.
    for (const char* id : {"a.desktop", "b.desktop", "c.desktop", "d.desktop", "e.desktop", "f.desktop"})
        App("usr-share", id, id, "text/plain;");
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::string>> lists; // (file, its [Default Applications] text/plain=)
        std::optional<std::string> chosen;
    };
    // Several rows name the less important list first, so the order in which the files are written
    // cannot explain the result.
    const std::vector<Row> rows = {
        {"none", {}, std::nullopt},
        {"the user's config", {{"config/mimeapps.list", "a.desktop"}, {"etc-xdg/mimeapps.list", "b.desktop"}}, "a.desktop"},
        {"the desktop's own list before the general one",
         {{"config/mimeapps.list", "a.desktop"}, {"config/gnome-mimeapps.list", "c.desktop"}}, "c.desktop"},
        {"the first desktop named before the second",
         {{"config/gnome-mimeapps.list", "c.desktop"}, {"config/test-mimeapps.list", "d.desktop"}}, "d.desktop"},
        {"config before data", {{"data/applications/mimeapps.list", "e.desktop"}, {"etc-xdg/mimeapps.list", "b.desktop"}},
         "b.desktop"},
        {"data home before data dirs",
         {{"usr-share/applications/mimeapps.list", "f.desktop"}, {"data/applications/mimeapps.list", "e.desktop"}},
         "e.desktop"},
        {"an uninstalled one is passed over", {{"config/mimeapps.list", "missing.desktop;b.desktop"}}, "b.desktop"},
        {"a list of only uninstalled ones gives way to the next list",
         {{"config/mimeapps.list", "missing.desktop"}, {"usr-share/applications/mimeapps.list", "f.desktop"}},
         "f.desktop"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each list also holds an association for another type, in a group before the defaults, so
        // that reading the wrong group or key would give x.desktop.
        for (const auto& [file, ids] : row.lists)
            Write(file, "[Added Associations]\nimage/png=x.desktop\n[Default Applications]\ntext/plain=" + ids + "\n");
        // Made after the lists of this row are written, as it has to see them.
        const MimeApplications apps(m_dirs);
        const DesktopEntry* chosen = apps.DefaultFor({"text/plain"});
        if (row.chosen) {
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->id, *row.chosen);
            // The default also leads the full list of applications for the type.
            EXPECT_EQ(ForTypes({"text/plain"}).front(), *row.chosen);
        } else {
            EXPECT_EQ(chosen, nullptr);
        }
        // The next row must start without any list, or a more important one left over from this
        // row would decide it.
        for (const auto& [file, ids] : row.lists)
            fs::remove(m_dir.Path() / file);
    }
}

TEST_F(MimeApplicationsTest, AssociationsAreAddedAndRemovedInTheOrderOfTheirFiles)
{
    // With an empty MimeType these are tied to a type only through the cache and the lists below.
    for (const char* id : {"a.desktop", "b.desktop", "c.desktop", "d.desktop", "e.desktop", "text.desktop"})
        App("usr-share", id, id, "");
    App("data", "own.desktop", "own", "text/csv;"); // a folder without a cache: its entries' types count
    Write("usr-share/applications/mimeinfo.cache",
          "[MIME Cache]\ntext/csv=c.desktop;d.desktop;\ntext/plain=text.desktop;\n");
    // An entry the cache does not know yet counts by its MimeType, after the cache's.
    App("usr-share", "e2.desktop", "e2", "text/csv;");
    // The order within a line counts: b comes before a. The removal takes out d, which only the
    // cache in the less important system folder names.
    Write("config/mimeapps.list", "[Added Associations]\ntext/csv=b.desktop;a.desktop;\n"
                                  "[Removed Associations]\ntext/csv=d.desktop;\n");
    // A less important list cannot remove what a more important one added.
    Write("etc-xdg/mimeapps.list", "[Added Associations]\ntext/csv=e.desktop;\n"
                                   "[Removed Associations]\ntext/csv=b.desktop;own.desktop\n");
    // b and a come from the user's list and e from the system's. From the cache only c is left,
    // since d was removed, and e2 follows by its own MimeType. own is gone because the system
    // config list ranks above the data folder it comes from.
    EXPECT_EQ(ForTypes({"text/csv"}),
              (std::vector<std::string>{"b.desktop", "a.desktop", "e.desktop", "c.desktop", "e2.desktop"}));
    // The derived-from type's applications come after the type's own.
    EXPECT_EQ(ForTypes({"text/csv", "text/plain"}),
              (std::vector<std::string>{"b.desktop", "a.desktop", "e.desktop", "c.desktop", "e2.desktop", "text.desktop"}));
    // A default for the type's parent comes first; each application once.
    Write("config/mimeapps.list", "[Default Applications]\ntext/plain=c.desktop\n");
    // The user's list was replaced, so its additions b and a are gone and d is no longer removed.
    // c moves to the front as the default for text/plain and is not repeated at its place from the
    // cache. own stays removed by the system's list.
    EXPECT_EQ(ForTypes({"text/csv", "text/plain"}),
              (std::vector<std::string>{"c.desktop", "e.desktop", "d.desktop", "e2.desktop", "text.desktop"}));
    // text.desktop is tied to text/csv by nothing but this line: a default needs no association
    // besides.
    Write("config/mimeapps.list", "[Default Applications]\ntext/csv=text.desktop\n");
    EXPECT_EQ(ForTypes({"text/csv"}),
              (std::vector<std::string>{"text.desktop", "e.desktop", "c.desktop", "d.desktop", "e2.desktop"}));
    // A type that nothing names gives an empty list, not an error.
    EXPECT_EQ(ForTypes({"image/png"}), std::vector<std::string>{});
}

TEST_F(MimeApplicationsTest, OnlyEntriesThatCanBeStartedOnAFileAreOffered)
{
    const std::string tool = m_dir / "bin/tool";
    // The file must also be executable for TryExec to accept it, hence the mode set next.
    test::WriteBytes(tool, "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0755);
    struct Row {
        const char* id;
        const char* extra;
        const char* exec;
        // Whether the entry is offered for its type; Find by ID is expected to give the same
        // answer.
        bool forType;
        // Whether it is in the list of all applications, which also respects NoDisplay, OnlyShowIn
        // and NotShowIn.
        bool inAll;
    };
    // An entry that cannot be started on a file is out everywhere, while one that is only kept
    // from display is still offered for its type. "bin/tool" fails although the tool exists, as a
    // TryExec with a folder in it has to be absolute. The shell row fails because single quotes
    // make its Exec line invalid. "onlyhere" passes because one matching desktop, GNOME, is
    // enough.
    const Row rows[] = {
        {"plain.desktop", "", "app %F", true, true},
        {"nodisplay.desktop", "NoDisplay=true\n", "app %f", true, false},
        {"tryexec.desktop", "TryExec=tool\n", "app %u", true, true},
        {"tryexec-absolute.desktop", "", "app %U", true, true}, // TryExec set below
        {"tryexec-missing.desktop", "TryExec=no-such-tool\n", "app %f", false, false},
        {"tryexec-relative.desktop", "TryExec=bin/tool\n", "app %f", false, false},
        {"terminal.desktop", "Terminal=true\n", "app %f", false, false},
        {"nofile.desktop", "", "app --new-window", false, false},
        {"shell.desktop", "", "sh -c 'app \"$1\"' sh %f", false, false},
        {"hidden.desktop", "Hidden=true\n", "app %f", false, false},
        {"onlyother.desktop", "OnlyShowIn=KDE;\n", "app %f", true, false},
        {"onlyhere.desktop", "OnlyShowIn=KDE;GNOME;\n", "app %f", true, true},
        {"nothere.desktop", "NotShowIn=Test;\n", "app %f", true, false},
    };
    for (const Row& row : rows) {
        std::string extra = row.extra;
        // The absolute path is known only once the test folder exists, so the table cannot hold
        // it.
        if (std::string(row.id) == "tryexec-absolute.desktop")
            extra = "TryExec=" + tool + "\n";
        App("usr-share", row.id, row.id, "text/plain;", extra, row.exec);
    }
    const MimeApplications apps(m_dirs);
    const std::vector<std::string> forType = Ids(apps.ForTypes({"text/plain"}));
    const std::vector<std::string> all = Ids(apps.All());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Counting, instead of searching, also catches an entry that is listed twice.
        EXPECT_EQ(std::count(forType.begin(), forType.end(), row.id), row.forType ? 1 : 0);
        EXPECT_EQ(std::count(all.begin(), all.end(), row.id), row.inAll ? 1 : 0);
        EXPECT_EQ(apps.Find(row.id) != nullptr, row.forType);
    }
}

TEST_F(MimeApplicationsTest, EveryApplicationIsListedByName)
{
    // The IDs sort the opposite way to the names, so sorting by ID would fail. "alpha" in lower
    // case before "Mike" and "Zulu" shows that case is ignored: by bytes, the capitals would come
    // first.
    App("usr-share", "z.desktop", "alpha", "");
    App("usr-share", "a.desktop", "Zulu", "");
    App("data", "m.desktop", "Mike", "");
    // A file in a subfolder that is no .desktop file must not turn up in the list.
    Write("usr-share/applications/sub/notes.txt", "not a desktop entry");
    EXPECT_EQ(Ids(MimeApplications(m_dirs).All()), (std::vector<std::string>{"z.desktop", "m.desktop", "a.desktop"}));
}

TEST(XdgDirectoriesTest, TheEnvironmentIsReadAndRelativePathsCountAsNotSet)
{
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    // Notes the old value before changing it, with nullopt for a variable that was not set, so
    // that it can be unset again later. A null `value` unsets the variable.
    const auto set = [&](const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    set("HOME", "/home/u");
    set("XDG_CONFIG_HOME", "relative/config");
    set("XDG_CONFIG_DIRS", "/etc/a:rel:/etc/b");
    set("XDG_DATA_HOME", "/d/home");
    set("XDG_DATA_DIRS", nullptr);
    set("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    set("LC_ALL", nullptr);
    set("LC_MESSAGES", "de_DE.UTF-8");
    const XdgDirectories dirs = XdgDirectories::FromEnvironment();
    // The environment is put back before the first check, so a failing one cannot leave it changed
    // for other tests. Going backwards lets the oldest value win if a variable was set twice.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        if (it->value)
            ::setenv(it->name, it->value->c_str(), 1);
        else
            ::unsetenv(it->name);
    // The relative XDG_CONFIG_HOME is ignored, and the default below HOME takes its place.
    EXPECT_EQ(dirs.configHome, "/home/u/.config");
    // Only the relative folder is dropped from the list; the ones around it keep their order.
    EXPECT_EQ(dirs.configDirs, (std::vector<std::string>{"/etc/a", "/etc/b"}));
    EXPECT_EQ(dirs.dataHome, "/d/home");
    EXPECT_EQ(dirs.dataDirs, (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    // The names keep their case here, although the list files are named in lower case.
    EXPECT_EQ(dirs.desktops, (std::vector<std::string>{"ubuntu", "GNOME"}));
    // With LC_ALL unset, LC_MESSAGES gives the locale.
    EXPECT_EQ(dirs.locale, "de_DE.UTF-8");
}

} // namespace
} // namespace vantrel
