// SPDX-License-Identifier: GPL-3.0-or-later
// The framework's pieces that need no window: command line, recent-file list, error guard.
#include <QMessageBox>
#include <QSettings>
#include <gtest/gtest.h>

#include "ExplorerHarness.h"
#include "base/Error.h"
#include "framework/CommandLineInfo.h"
#include "framework/DocTemplate.h"
#include "framework/ErrorGuard.h"
#include "framework/RecentFileList.h"

namespace vantrel {
namespace {

// Checks the framework's parts by feeding them plain values: argument lists, paths, a document
// string and functions that throw. Most tests walk a table whose rows pair an input with the
// expected result, and name the row in a trace so that a failure can be told apart. The
// recent-file test also sends its list through QSettings and back. The last test calls the error
// guard with a null parent and catches the message boxes it raises.
TEST(CommandLineInfoTest, SwitchesAndTheFileAreToldApart)
{
    using Shell = CommandLineInfo::ShellCommand;
    // A null codePage means that none was given, and unknown is the number of switches that were
    // not recognised.
    struct Row {
        QStringList args;
        Shell shell;
        const char* file;
        const char* codePage;
        int unknown;
    };
    // The first plain argument is the file and a second one is ignored. "/abs/a.snarv" counts as a
    // path although "/p" is a switch. After "--" even "-dash.snarv" is a file. An unknown switch
    // such as "-x" is counted but is no error, and the file after it is still taken.
    const Row rows[] = {
        {{}, Shell::FileNew, "", nullptr, 0},
        {{"a.snarv"}, Shell::FileOpen, "a.snarv", nullptr, 0},
        {{"/abs/a.snarv", "second"}, Shell::FileOpen, "/abs/a.snarv", nullptr, 0},
        {{"-x", "a.snarv"}, Shell::FileOpen, "a.snarv", nullptr, 1},
        {{"-O", "CP932", "a.snarv"}, Shell::FileOpen, "a.snarv", "CP932", 0},
        {{"-OCP1252"}, Shell::FileNew, "", "CP1252", 0},
        {{"--codepage=UTF-8", "b"}, Shell::FileOpen, "b", "UTF-8", 0},
        {{"--codepage", "CP936", "c"}, Shell::FileOpen, "c", "CP936", 0},
        {{"--", "-dash.snarv"}, Shell::FileOpen, "-dash.snarv", nullptr, 0},
        {{"/p", "a.snarv"}, Shell::FilePrint, "a.snarv", nullptr, 0},
        {{"/pt", "a.snarv", "printer", "driver", "port"}, Shell::FilePrintTo, "a.snarv", nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const CommandLineInfo info = CommandLineInfo::Parse(row.args);
        EXPECT_TRUE(info.m_strError.isEmpty());
        EXPECT_EQ(info.m_nShellCommand, row.shell);
        EXPECT_EQ(info.m_strFileName, row.file);
        EXPECT_EQ(info.m_strCodePage.has_value(), row.codePage != nullptr);
        if (row.codePage) {
            EXPECT_EQ(*info.m_strCodePage, row.codePage);
        }
        EXPECT_EQ(info.m_unknownSwitches.size(), row.unknown);
    }
    EXPECT_TRUE(CommandLineInfo::Parse({"--help"}).m_bShowHelp);
    EXPECT_TRUE(CommandLineInfo::Parse({"--version"}).m_bShowVersion);
    // A switch that lacks what must follow it is an error: "-O" its code page, "/p" its file.
    EXPECT_FALSE(CommandLineInfo::Parse({"-O"}).m_strError.isEmpty());
    EXPECT_FALSE(CommandLineInfo::Parse({"/p"}).m_strError.isEmpty());
}

TEST(CommandLineInfoTest, TheFileManagersActionsNameTheirArchive)
{
    using Action = CommandLineInfo::FileAction;
    struct Row {
        QStringList args;
        Action action;
        const char* file;
        bool error;
    };
    // Naming the same action twice is harmless, but two different ones are an error: the first is
    // kept and the file name stays empty. An action without a file is an error too, while a plain
    // file has no action at all.
    const Row rows[] = {
        {{"a.snarv"}, Action::None, "a.snarv", false},
        {{"--unsnarv-here", "My Game.snarv"}, Action::UnsnarvHere, "My Game.snarv", false},
        {{"--unsnarv-to", "--", "-a.snarv"}, Action::UnsnarvTo, "-a.snarv", false},
        {{"--unsnarv-here", "--unsnarv-here", "a.snarv"}, Action::UnsnarvHere, "a.snarv", false},
        {{"--unsnarv-here", "--unsnarv-to", "a.snarv"}, Action::UnsnarvHere, "", true},
        {{"--unsnarv-to"}, Action::UnsnarvTo, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const CommandLineInfo info = CommandLineInfo::Parse(row.args);
        EXPECT_EQ(info.m_strError.isEmpty(), !row.error) << info.m_strError.toStdString();
        EXPECT_EQ(info.m_fileAction, row.action);
        EXPECT_EQ(info.m_strFileName, row.file);
        EXPECT_TRUE(info.m_unknownSwitches.isEmpty());
    }
}

TEST(RecentFileListTest, MenuTextsAreShortenedInTheMiddle)
{
    struct Row {
        const char* path;
        const char* shown;
    };
    // The home folder becomes "~" first, then folders in the middle give way to "..." while as
    // many trailing ones as fit in 30 characters stay. "/data/.../final/demo.snarv" has 26; with
    // "archives/" it would have 35. A file name that is too long by itself is shown whole, without
    // its folder.
    const Row rows[] = {
        {"/data/a.snarv", "/data/a.snarv"},
        {"/home/user/a.snarv", "~/a.snarv"},
        {"/data/projects/2024/archives/final/demo.snarv", "/data/.../final/demo.snarv"},
        {"/data/one/two/three/four/five.snarv", "/data/.../four/five.snarv"},
        {"/home/user/Downloads/archives/old/box.snarv", "~/.../archives/old/box.snarv"},
        {"/data/x/a-very-long-file-name-beyond-thirty.snarv", "a-very-long-file-name-beyond-thirty.snarv"},
        {"/a-very-long-file-name-beyond-thirty.snarv", "a-very-long-file-name-beyond-thirty.snarv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // The home folder is passed in, so the result does not depend on who runs the test.
        const QString shown = AbbreviatePath(QString::fromLatin1(row.path), 30, QStringLiteral("/home/user"));
        EXPECT_EQ(shown.toStdString(), row.shown);
    }
}

// The entries as the File menu takes them, one by one.
QStringList EntriesOf(const RecentFileList& list)
{
    QStringList entries;
    for (int i = 0; i < list.Count(); ++i)
        entries.append(list[i]);
    return entries;
}

TEST(RecentFileListTest, NewestFirstWithoutDuplicatesAndAmpersandsShown)
{
    RecentFileList list(QStringLiteral("Recent File List"), 3);
    // Adding "/b" again moves it to the front: /b, /c, /a. Then "/d" comes first and "/a" drops
    // off the end, as the list holds three.
    for (const char* path : {"/a", "/b", "/c", "/b", "/d"})
        list.Add(QString::fromLatin1(path));
    EXPECT_EQ(EntriesOf(list), (QStringList{"/d", "/b", "/c"}));
    list.Remove(1);
    EXPECT_EQ(EntriesOf(list), (QStringList{"/d", "/c"}));
    list.Add(QStringLiteral("/R&D.snarv"));
    // Entry 0 is numbered 1, with the number as its access key. The ampersand in the name is
    // doubled, since a single one would mark a key and not be shown.
    EXPECT_EQ(list.MenuText(0, 30), QStringLiteral("&1 /R&&D.snarv"));

    QSettings settings(QStringLiteral("Vantrel"), QStringLiteral("FrameworkTest"));
    settings.beginGroup(QStringLiteral("Recent File List"));
    // An entry left from a longer list. WriteList must remove it: the list read below has eight
    // places and would otherwise pick it up.
    settings.setValue(QStringLiteral("File7"), QStringLiteral("/stale"));
    settings.endGroup();
    list.WriteList(settings);
    RecentFileList read(QStringLiteral("Recent File List"), 8);
    read.ReadList(settings);
    EXPECT_EQ(EntriesOf(read), (QStringList{"/R&D.snarv", "/d", "/c"}));
}

TEST(DocTemplateTest, TheDocumentStringSplitsIntoItsSevenFields)
{
    // The second field is empty and must still count, or the fields after it would all move up by
    // one.
    const DocTemplate t = DocTemplate::FromDocString(QStringLiteral(
        "Vantrel Explorer\n\nVantrelExplorer\nVantrelExplorer Files (*.snarv)\n.snarv\nVantrelExplorer.Document\nDrommel File"));
    EXPECT_EQ(t.m_strWindowTitle, QStringLiteral("Vantrel Explorer"));
    EXPECT_TRUE(t.m_strDocName.isEmpty());
    EXPECT_EQ(t.m_strFilterName, QStringLiteral("VantrelExplorer Files (*.snarv)"));
    EXPECT_EQ(t.m_strFilterExt, QStringLiteral(".snarv"));
    EXPECT_EQ(t.m_strRegFileTypeName, QStringLiteral("Drommel File"));
}

TEST(ErrorGuardTest, EveryErrorBecomesOneBoxAndGoesNoFurther)
{
    struct Row {
        GuardContext context;
        std::function<void()> fail;
        QMessageBox::Icon icon;
        QString text;
    };
    // The context decides how an error is reported: std::bad_alloc reads "Out of memory." for a
    // command but "Failed to open document." for an open. A FileError is critical for a command
    // and a warning for an open, and its text ends with the system's message for the errno value.
    const Row rows[] = {
        {GuardContext::Command,
         [] { throw FileError(FileError::Cause::DiskFull, "write to", "/t/x.txt", ENOSPC); },
         QMessageBox::Critical, QStringLiteral("Could not write to \"/t/x.txt\": No space left on device.")},
        {GuardContext::Open, [] { throw FileError(FileError::Cause::FileNotFound, "open", "/t/a.snarv", ENOENT); },
         QMessageBox::Warning, QStringLiteral("Could not open \"/t/a.snarv\": No such file or directory.")},
        {GuardContext::Open, [] { throw FormatError("/t/a.snarv", "entry 3 ends early"); }, QMessageBox::Warning,
         QString::fromUtf8(FormatError("/t/a.snarv", "entry 3 ends early").what())},
        {GuardContext::Open, [] { throw std::bad_alloc(); }, QMessageBox::Warning,
         QStringLiteral("Failed to open document.")},
        {GuardContext::Command, [] { throw std::bad_alloc(); }, QMessageBox::Warning, QStringLiteral("Out of memory.")},
        {GuardContext::Command, [] { throw std::logic_error("x"); }, QMessageBox::Critical,
         QStringLiteral("An unexpected error occurred: x")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // Starts as true, so only a false returned by RunGuarded passes. An exception that got
        // through would leave it unchanged and fail the test.
        bool ran = true;
        const auto box = test::ExpectMessageBox([&] { ran = RunGuarded(nullptr, row.context, row.fail); });
        EXPECT_FALSE(ran);
        // Stops here without a box, because the lines below read from it.
        ASSERT_TRUE(box);
        EXPECT_EQ(box->title, QStringLiteral("VantrelExplorer"));
        EXPECT_EQ(box->icon, row.icon);
        EXPECT_EQ(box->text, row.text);
    }
    // The opposite case: a function that does not throw gives true and shows no box.
    const auto none = test::CollectMessageBoxes([] { EXPECT_TRUE(RunGuarded(nullptr, GuardContext::Command, [] {})); });
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace vantrel
