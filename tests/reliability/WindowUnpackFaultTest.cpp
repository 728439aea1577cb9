// SPDX-License-Identifier: GPL-3.0-or-later
// The window's unpack commands under faults: the archive changing between
// opening and unpacking, the target removed while a folder is written, names
// the file system refuses, and an archive of a million entries. Each ends with
// no box or one clear box; what was written before stays whole, the failing
// file holds only bytes that were read, and nothing after it is written.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <gtest/gtest.h>

#include "BigArchives.h"
#include "UnpackWindowTest.h"
#include "encodings/CodePage.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ReadTree;
using test::SeenBox;
using test::StoredFile;

enum class Command { Files, Folder };

class WindowUnpackFault : public test::UnpackWindowTest {
protected:
    /// Runs `command` on every row of the folder d\ (the list's command) or on
    /// the folder d\ itself (the tree's), into `out`.
    std::vector<SeenBox> Unsnarv(Command command, const std::string& out)
    {
        if (command == Command::Folder)
            return UnsnarvFolder("d\\", out);
        Select("d\\");
        std::vector<int> rows(static_cast<std::size_t>(List()->model()->rowCount()));
        for (std::size_t row = 0; row < rows.size(); ++row)
            rows[row] = static_cast<int>(row);
        return UnsnarvFiles(rows, out);
    }
    /// Where a file of d\ lands for `command`.
    static std::string Landing(Command command, const std::string& name)
    {
        return command == Command::Folder ? "d/" + name : name;
    }
    /// Nothing but the archives and the targets beside each other.
    void ExpectOnlyArchivesAndTargets() const
    {
        for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.ends_with(".snarv") || name.starts_with("out")) << name;
        }
    }
};

TEST_F(WindowUnpackFault, ArchiveChangedBetweenOpeningAndUnpacking)
{
    // The archive is opened and checked before any file is written: whatever
    // happened to it, nothing is written, the user's file at the first
    // destination keeps its content, and one box says why. Complements
    // UnpackCommandsTest, which deletes the archive under the file command.
    const std::vector<StoredFile> files = {
        {"d\\first.txt", "first"}, {"d\\second.txt", "0123456789"}, {"d\\third.txt", "third"}};
    const std::string bytes = test::BuildArchive(files);
    const QString changed = QStringLiteral("has changed since it was opened; open it again.");
    struct Case {
        const char* label;
        Command command;
        void (*fault)(const std::string& archive, const std::string& bytes);
        QString says; // in the box beside the archive's path
    };
    const auto replace = [](const std::string& archive, const std::string& original) {
        // Another file, 11 bytes shorter, renamed into its place: "third" and "456789" are gone.
        test::WriteBytes(archive + ".new", original.substr(0, original.size() - 11));
        fs::rename(archive + ".new", archive);
    };
    const auto shorten = [](const std::string& archive, const std::string& original) {
        fs::resize_file(archive, original.size() - 11);
    };
    const auto makeDirectory = [](const std::string& archive, const std::string&) {
        fs::remove(archive);
        fs::create_directory(archive);
    };
    const Case cases[] = {
        {"deleted, folder command", Command::Folder,
         [](const std::string& archive, const std::string&) { fs::remove(archive); }, "No such file"},
        {"replaced by a shorter file, file command", Command::Files, replace, changed},
        {"shortened in place, folder command", Command::Folder, shorten, changed},
        // An archive is opened only as a regular file, so a directory is refused by the open.
        {"a directory in its place, file command", Command::Files, makeDirectory, "Is a directory"},
        {"a directory in its place, folder command", Command::Folder, makeDirectory, "Is a directory"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Open(files);
        const std::string archive = LastArchive();
        Select("d\\");
        const std::vector<QString> rowsBefore = Column(0);
        c.fault(archive, bytes);

        const std::string out = Target("out" + std::to_string(++n));
        test::Tree written{{Landing(c.command, "first.txt"), "the user's"}};
        if (c.command == Command::Folder)
            written["d/"] = "";
        fs::create_directories(out + "/" + Landing(c.command, ""));
        test::WriteBytes(out + "/" + Landing(c.command, "first.txt"), "the user's");
        std::vector<SeenBox> boxes = Unsnarv(c.command, out);
        ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0].title, "VantrelExplorer");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(archive))) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(c.says)) << boxes[0].text.toStdString();
        EXPECT_EQ(ReadTree(out), written);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // Nothing was asked before the archive was found changed (a question
        // beyond m_answers fails the test).
        EXPECT_TRUE(m_asked.empty());

        // Nothing of the open archive was lost; with the file back and opened
        // again, the same command writes it all, the user's file once it has
        // been asked about.
        EXPECT_EQ(Column(0), rowsBefore);
        fs::remove_all(archive);
        test::WriteBytes(archive, bytes);
        ASSERT_NE(theApp.ReloadDocument(), nullptr);
        m_answers = {"replaceButton"};
        m_answered = 0;
        EXPECT_TRUE(Unsnarv(c.command, out).empty());
        ASSERT_EQ(m_asked.size(), 1u);
        EXPECT_EQ(m_asked[0].text, "Replace \"first.txt\"?");
        Answer({});
        for (const StoredFile& file : files)
            EXPECT_EQ(test::ReadBytes(out + "/" + Landing(c.command, file.storedName.substr(2))), file.content);
    }
    ExpectOnlyArchivesAndTargets();
}

TEST_F(WindowUnpackFault, TargetRemovedWhileAFolderIsUnpacked)
{
    // Another program deletes the target once the unpack has written into ten
    // of its folders. Whatever the interleaving: no box, and then the folders
    // made anew hold the rest; or one box about a file below the target. Every
    // file found holds its own bytes, and nothing lands beside the target.
    std::vector<StoredFile> files;
    test::Tree all;
    for (int i = 0; i < 3000; ++i) {
        const std::string sub = "sub" + std::to_string(i % 10);
        const std::string name = "f" + std::to_string(i);
        files.push_back({"top\\" + sub + "\\" + name, "content of " + name});
        test::AddFile(all, "top/" + sub + "/" + name, "content of " + name);
    }
    Open(files);
    const std::string out = m_dir / "out";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        fs::create_directory(out);
        std::atomic<bool> done{false};
        std::atomic<bool> removedWhileRunning{false};
        std::thread remover([&] {
            while (!done && !fs::exists(out + "/top/sub9"))
                std::this_thread::yield();
            std::error_code ignored;
            fs::remove_all(out, ignored);
            removedWhileRunning = !done;
        });
        // A file below the target that can no longer be written is asked
        // about; Stop ends the command there, as the error did before.
        Answer({"stopButton"});
        const std::vector<SeenBox> boxes = UnsnarvFolder("top\\", out);
        done = true;
        remover.join();
        ASSERT_LE(boxes.size(), 1u);
        ASSERT_LE(m_asked.size(), 1u);
        if (!m_asked.empty()) {
            EXPECT_EQ(m_asked[0].box, "writeFailedPrompt");
            EXPECT_TRUE(m_asked[0].details.contains(QString::fromStdString(out + "/top/")))
                << m_asked[0].details.toStdString();
            // The box at the end gives the reason again.
            ASSERT_EQ(boxes.size(), 1u);
        }
        if (boxes.empty()) {
            // Unless the removal went on past the unpack's end and took its last files.
            const std::string last = "top/sub9/f2999";
            if (removedWhileRunning) {
                EXPECT_EQ(test::ReadBytes(out + "/" + last), all.at(last));
            }
        } else {
            EXPECT_EQ(boxes[0].icon, m_asked.empty() ? QMessageBox::Critical : QMessageBox::Warning);
            EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(out + "/top/"))) << boxes[0].text.toStdString();
        }
        for (const auto& [path, content] : ReadTree(out)) {
            ASSERT_EQ(all.count(path), 1u) << path;
            EXPECT_EQ(content, all.at(path)) << path;
        }
        ExpectOnlyArchivesAndTargets();
        fs::remove_all(out);
    }
}

TEST_F(WindowUnpackFault, NamesTheFileSystemRefusesAreReportedInTheBox)
{
    // Latin-1, so that 128 bytes above 0x7F become 256 bytes of UTF-8 on disk.
    Start({"-O", "ISO-8859-1"});
    // A path of over 4096 bytes is no such name: the walk from the target's
    // descriptor writes it (UnpackFault.AStoredPathLongerThanPathMaxIsWritten).
    struct Case {
        const char* label;
        std::string stored; // below d\, between a.txt and zlast.txt in both orders
        bool listed;        // a row of d\, so that the file command meets it too
    };
    const Case cases[] = {
        {"a name of 256 bytes", std::string(256, 'n'), true},
        {"a name that grows past the limit once converted", std::string(128, '\xE9'), true},
        {"a folder of 300 bytes", std::string(300, 'f') + "\\x.txt", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const Command command : {Command::Folder, Command::Files}) {
            if (command == Command::Files && !c.listed)
                continue;
            SCOPED_TRACE(std::string(c.label) + (command == Command::Files ? ", file command" : ", folder command"));
            Open({{"d\\a.txt", "1"}, {"d\\" + c.stored, "refused"}, {"d\\zlast.txt", "2"}});
            const std::string out = Target("out" + std::to_string(++n));
            // Asked about, skipped: the rest is written, and the box at the end says why.
            Answer({"skipButton"});
            const std::vector<SeenBox> boxes = Unsnarv(command, out);
            ASSERT_EQ(m_asked.size(), 1u);
            EXPECT_EQ(m_asked[0].box, "writeFailedPrompt");
            EXPECT_TRUE(m_asked[0].details.contains("File name too long")) << m_asked[0].details.toStdString();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
            EXPECT_TRUE(boxes[0].text.startsWith("1 file was not unsnarved:\n")) << boxes[0].text.left(300).toStdString();
            EXPECT_TRUE(boxes[0].text.contains("File name too long")) << boxes[0].text.left(300).toStdString();
            const test::Tree written = ReadTree(out);
            EXPECT_EQ(written.at(Landing(command, "a.txt")), "1");
            EXPECT_EQ(written.at(Landing(command, "zlast.txt")), "2");
            for (const auto& [path, bytes] : written)
                EXPECT_NE(bytes, "refused") << path;
            EXPECT_TRUE(m_run->Frame()->isVisible()); // the program goes on
        }
    }
    ExpectOnlyArchivesAndTargets();
}

TEST_F(WindowUnpackFault, AStoredPathLongerThanPathMaxIsWrittenByTheFolderCommand)
{
    // The old walk by path refused it with "File name too long".
    Start({});
    std::string stored = "d\\";
    std::string below = "d/";
    while (stored.size() < 5000) {
        stored += std::string(200, 'p') + "\\";
        below += std::string(200, 'p') + "/";
    }
    Open({{"d\\a.txt", "1"}, {stored + "x.txt", "deep"}, {"d\\zlast.txt", "2"}});
    const std::string out = Target("out");
    EXPECT_TRUE(Unsnarv(Command::Folder, out).empty());
    // Read piece by piece: the whole path is longer than the kernel takes.
    int at = ::open(out.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t start = 0, slash; at >= 0 && (slash = below.find('/', start)) != std::string::npos;
         start = slash + 1) {
        const int next = ::openat(at, below.substr(start, slash - start).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
        ::close(at);
        at = next;
    }
    ASSERT_GE(at, 0);
    const int fd = ::openat(at, "x.txt", O_RDONLY | O_CLOEXEC);
    ::close(at);
    ASSERT_GE(fd, 0);
    char bytes[8] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 4);
    ::close(fd);
    EXPECT_EQ(std::string(bytes), "deep");
    EXPECT_EQ(test::ReadBytes(out + "/d/zlast.txt"), "2");
}

TEST_F(WindowUnpackFault, MillionEntriesOpenBrowseAndUnpack)
{
    const test::BigArchive& big = test::kMillionEntries;
    const std::string archive = m_dir / "big.snarv";
    test::WriteBigArchive(archive, big);
    OpenPath(archive);
    EXPECT_EQ(theApp.m_catalog.m_fileList.size(), static_cast<std::size_t>(big.count));
    EXPECT_EQ(TreeLabels().size(), big.skeletonDirs);

    // Browse: the folder's thousand files in the list.
    const std::string folder = std::string(big.folderToUnpack) + "\\";
    Select(folder);
    const test::Tree expected = big.expected();
    test::Tree flat;
    for (const auto& [path, bytes] : expected)
        if (!path.ends_with("/"))
            flat[path.substr(path.find('/') + 1)] = bytes;
    ASSERT_EQ(static_cast<std::size_t>(List()->model()->rowCount()), flat.size());

    const std::string out = Target("out-folder");
    EXPECT_TRUE(UnsnarvFolder(folder, out).empty());
    EXPECT_EQ(ReadTree(out), expected);

    std::vector<int> rows(flat.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
        rows[row] = static_cast<int>(row);
    const std::string outFiles = Target("out-files");
    EXPECT_TRUE(UnsnarvFiles(rows, outFiles).empty());
    EXPECT_EQ(ReadTree(outFiles), flat);
    ExpectOnlyArchivesAndTargets();
}

TEST_F(WindowUnpackFault, HundredThousandFoldersOpenBrowseAndUnpack)
{
    const test::BigArchive& big = test::kHundredThousandFolders;
    const std::string archive = m_dir / "folders.snarv";
    test::WriteBigArchive(archive, big);
    OpenPath(archive);
    EXPECT_EQ(theApp.m_catalog.m_folderList.size(), big.folders);
    EXPECT_EQ(TreeLabels().size(), big.skeletonDirs);

    // Browse: a folder of folders lists nothing, one of its folders its one file.
    const std::string folder = std::string(big.folderToUnpack) + "\\";
    Select(folder);
    EXPECT_EQ(List()->model()->rowCount(), 0);
    Select(folder + "f7042\\");
    EXPECT_EQ(Column(0), (std::vector<QString>{"x.txt"}));

    const std::string out = Target("out-folder");
    EXPECT_TRUE(UnsnarvFolder(folder, out).empty());
    EXPECT_EQ(ReadTree(out), big.expected());
    ExpectOnlyArchivesAndTargets();
}

} // namespace
} // namespace vantrel
