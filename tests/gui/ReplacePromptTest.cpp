// SPDX-License-Identifier: GPL-3.0-or-later
// The questions an unpack asks in the window, answered through their real
// buttons: before a file that stands at a name is replaced, and after a file
// that cannot be written; what each answer leaves on disk, and what the
// progress window and the status bar say.
#include <filesystem>
#include <string>
#include <vector>

#include <QDateTime>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "QtPrinters.h"
#include "UnpackWindowTest.h"
#include "WindowParts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ListTree;
using test::ReadBytes;
using test::SeenBox;

using ReplacePromptTest = test::UnpackWindowTest;

// Three of the user's files stand where d\a.txt, d\b.txt and d\c.txt go; a
// free name before them and one after them.
TEST_F(ReplacePromptTest, EachAnswerLeavesOnDiskWhatItSays)
{
    // The unpack follows this stored order, not the order of names: first.txt is written before
    // a.txt brings up the first question, so even the cancelled case leaves it on disk.
    Open({{"d\\first.txt", "first"},
          {"d\\a.txt", "new a"},
          {"d\\b.txt", "new b"},
          {"d\\c.txt", "new c"},
          {"d\\zlast.txt", "last"}});
    const std::string users = "the user's ";
    struct Case {
        const char* label;
        std::vector<std::string> answers;
        // Questions expected, which is fewer than the three clashes once an answer covers all the
        // rest or cancels.
        std::size_t asked;
        std::vector<std::string> listed; // below out/d, in name order
        std::vector<std::string> bytes;  // of a.txt, b.txt, c.txt
        const char* status;              // after "to OUT"
    };
    // A file kept under a new name counts as unsnarved. In Keep Both, then Skip All, that makes
    // first.txt, a (2).txt and zlast.txt, so 3 files, with b.txt and c.txt as the 2 kept.
    const Case cases[] = {
        {"Replace, then Skip and Skip", {"replaceButton", "skipButton", "skipButton"}, 3,
         {"a.txt", "b.txt", "c.txt", "first.txt", "zlast.txt"}, {"new a", users + "b", users + "c"},
         "3 files unsnarved to OUT; 2 kept as they were"},
        {"Replace All", {"replaceAllButton"}, 1, {"a.txt", "b.txt", "c.txt", "first.txt", "zlast.txt"},
         {"new a", "new b", "new c"}, "5 files unsnarved to OUT"},
        {"Skip, then Replace and Replace", {"skipButton", "replaceButton", "replaceButton"}, 3,
         {"a.txt", "b.txt", "c.txt", "first.txt", "zlast.txt"}, {users + "a", "new b", "new c"},
         "4 files unsnarved to OUT; 1 kept as it was"},
        {"Skip All", {"skipAllButton"}, 1, {"a.txt", "b.txt", "c.txt", "first.txt", "zlast.txt"},
         {users + "a", users + "b", users + "c"}, "2 files unsnarved to OUT; 3 kept as they were"},
        {"Keep Both, then Skip All", {"keepBothButton", "skipAllButton"}, 2,
         {"a (2).txt", "a.txt", "b.txt", "c.txt", "first.txt", "zlast.txt"}, {users + "a", users + "b", users + "c"},
         "3 files unsnarved to OUT; 2 kept as they were"},
        {"Cancel", {"cancelButton"}, 1, {"a.txt", "b.txt", "c.txt", "first.txt"},
         {users + "a", users + "b", users + "c"}, "Cancelled: 1 of 5 files unsnarved to OUT"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh folder for each case, out1 to out6, so that no answer works on what an earlier
        // one left.
        const std::string out = Target("out" + std::to_string(++n));
        fs::create_directories(out + "/d");
        for (const char* name : {"a", "b", "c"})
            test::WriteBytes(out + "/d/" + name + ".txt", users + name);
        Answer(c.answers);
        // What stands at the name while the question shows: nothing replaced yet.
        std::vector<std::string> whileAsked;
        // Called while the question is open, the one moment to see that the file is still the
        // user's. In the text Replace "a.txt"? the name starts at index 9, after the word, a space
        // and the quote, and is 5 characters long.
        m_onQuestion = [&](const Asked& asked) {
            const std::string name = asked.text.mid(9, 5).toStdString(); // Replace "a.txt"?
            whileAsked.push_back(ReadBytes(out + "/d/" + name));
        };
        // Files skipped or kept by the user's choice are no failure, so no box follows, not even
        // after Cancel.
        EXPECT_TRUE(UnsnarvFolder("d\\", out).empty());
        // The hook refers to locals of this pass of the loop and must not outlive them.
        m_onQuestion = nullptr;
        // Stops the test here on a mismatch, since the lines below index into the list.
        ASSERT_EQ(m_asked.size(), c.asked);
        // The questions come in the order a, b, c, so the one at index k is about the letter k
        // places after a.
        for (std::size_t k = 0; k < whileAsked.size(); ++k)
            EXPECT_EQ(whileAsked[k], users + static_cast<char>('a' + k));
        EXPECT_EQ(m_asked[0].box, "replacePrompt");
        EXPECT_EQ(m_asked[0].text, "Replace \"a.txt\"?");
        EXPECT_EQ(ListTree(out + "/d"), c.listed);
        EXPECT_EQ(ReadBytes(out + "/d/a.txt"), c.bytes[0]);
        EXPECT_EQ(ReadBytes(out + "/d/b.txt"), c.bytes[1]);
        EXPECT_EQ(ReadBytes(out + "/d/c.txt"), c.bytes[2]);
        // True for Keep Both alone; the listing above already settles in which cases the file may
        // exist.
        if (fs::exists(out + "/d/a (2).txt")) {
            EXPECT_EQ(ReadBytes(out + "/d/a (2).txt"), "new a");
        }
        EXPECT_EQ(ReadBytes(out + "/d/first.txt"), "first");
        QString status = QString::fromUtf8(c.status);
        // The folder differs from case to case, so the table holds a placeholder for it.
        status.replace("OUT", QString::fromStdString(out));
        EXPECT_EQ(test::StatusText(m_run->Frame()), status);
    }
}

TEST_F(ReplacePromptTest, TheQuestionNamesBothFilesSizesAndDatesAndTheProgressWhereItStands)
{
    // The 5 and 3000 bytes add up to the 3005 that the progress window gives as the total. The
    // second size is large enough to be shown in a larger unit, unlike the 3 bytes of the file on
    // disk.
    Open({{"d\\first.txt", "first"}, {"d\\page.html", std::string(3000, 'p')}});
    struct stat archive {};
    ASSERT_EQ(::stat(LastArchive().c_str(), &archive), 0);
    const std::string out = Target("out");
    fs::create_directories(out + "/d");
    test::WriteBytes(out + "/d/page.html", "old");
    // An older date than the archive's, so that the two cannot be mixed up.
    fs::last_write_time(out + "/d/page.html", fs::last_write_time(out + "/d/page.html") - std::chrono::hours(24 * 400));
    // Read only after the date was moved back, so the expected text carries the older date.
    struct stat standing {};
    ASSERT_EQ(::stat((out + "/d/page.html").c_str(), &standing), 0);
    // Sizes and dates are expected in the default locale's format, so the test does not depend on
    // the language of the machine.
    const QLocale locale;
    Answer({"skipButton"});
    EXPECT_TRUE(UnsnarvFolder("d\\", out).empty());
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].text, "Replace \"page.html\"?");
    // The stored file is given the date of the archive, which is why the archive itself was
    // examined above.
    EXPECT_EQ(m_asked[0].details,
              QStringLiteral("A file of this name already exists in \"%1\".\n"
                             "Existing file: 3 bytes, %2\n"
                             "Stored file: %3, %4 (the archive's date)")
                  .arg(QString::fromStdString(out + "/d"),
                       locale.toString(QDateTime::fromSecsSinceEpoch(standing.st_mtim.tv_sec), QLocale::ShortFormat),
                       locale.formattedDataSize(3000, 1, QLocale::DataSizeTraditionalFormat),
                       locale.toString(QDateTime::fromSecsSinceEpoch(archive.st_mtim.tv_sec), QLocale::ShortFormat)));
    // The progress window, shown behind the question: the file written last,
    // the files and bytes done of all.
    EXPECT_EQ(m_asked[0].progress, QStringLiteral("Unsnarving files...\nd\\first.txt\n1 of 2 files, 5 bytes of %1")
                                       .arg(locale.formattedDataSize(3005, 1, QLocale::DataSizeTraditionalFormat)));
    EXPECT_EQ(ReadBytes(out + "/d/page.html"), "old");
}

TEST_F(ReplacePromptTest, KeepBothWritesTheNextFreeNumberedNameAsUnsnarvDoes)
{
    // One name with an extension and one that only begins with a dot. The number goes before
    // .html, but after the whole of .profile, whose dot starts no extension.
    Open({{"d\\page.html", "new"}, {"d\\.profile", "new profile"}});
    const std::string out = Target("out");
    fs::create_directories(out + "/d");
    test::WriteBytes(out + "/d/page.html", "old");
    // Number 2 is taken, so the new file must become page (3).html and leave this one alone.
    test::WriteBytes(out + "/d/page (2).html", "older");
    test::WriteBytes(out + "/d/.profile", "old profile");
    // Keep Both holds for one file only, so the second clash asks again.
    Answer({"keepBothButton", "keepBothButton"});
    EXPECT_TRUE(UnsnarvFolder("d\\", out).empty());
    ASSERT_EQ(m_asked.size(), 2u);
    // In byte order a space comes before a dot, which puts the numbered pages ahead of page.html.
    EXPECT_EQ(ListTree(out + "/d"),
              (std::vector<std::string>{".profile", ".profile (2)", "page (2).html", "page (3).html", "page.html"}));
    EXPECT_EQ(ReadBytes(out + "/d/page (3).html"), "new");
    EXPECT_EQ(ReadBytes(out + "/d/page (2).html"), "older");
    EXPECT_EQ(ReadBytes(out + "/d/page.html"), "old");
    EXPECT_EQ(ReadBytes(out + "/d/.profile (2)"), "new profile");
}

// A file of the list's command too; Escape is Cancel.
TEST_F(ReplacePromptTest, TheFileCommandAsksAndEscapeCancelsWithNothingAfterWritten)
{
    Open({{"d\\a.txt", "new a"}, {"d\\b.txt", "new b"}, {"d\\c.txt", "new c"}});
    Select("d\\");
    const std::string out = Target("out");
    // Directly in the target: files chosen in the list are written without their folder, unlike
    // those of the folder command.
    test::WriteBytes(out + "/b.txt", "the user's");
    // No button is lined up, as the handler below answers the question itself with a key.
    Answer({});
    std::vector<SeenBox> boxes;
    bool escaped = false;
    test::WithModalDialogs(
        [&] {
            List()->clearSelection();
            List()->selectAll();
            // Set before the menu opens, because the command needs its target folder as soon as it
            // is chosen.
            CFolderDialog::SetNextResultForTesting(out);
            ChooseFromMenu([&] { QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier); });
        },
        [&](QWidget* modal) {
            // Told apart by object name before the general test for message boxes, so the question
            // itself is never recorded as an unexpected box.
            if (modal->objectName() == QLatin1String("replacePrompt")) {
                escaped = true;
                QTest::keyClick(modal, Qt::Key_Escape);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes.push_back({box->windowTitle(), box->text(), box->icon()});
                // An unexpected box is closed as well as recorded; left open, it would hold up the
                // test instead of failing it.
                box->accept();
            }
        });
    // Without this, a run in which the question never came up could go unnoticed here.
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(boxes.empty());
    // The file before the question stays written, and c.txt, which comes after it, is never
    // reached.
    EXPECT_EQ(ListTree(out), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadBytes(out + "/a.txt"), "new a");
    EXPECT_EQ(ReadBytes(out + "/b.txt"), "the user's");
    EXPECT_EQ(test::StatusText(m_run->Frame()),
              QString::fromStdString("Cancelled: 1 of 3 files unsnarved to " + out));
}

// A folder at a file's name, a file where a folder goes, and (for a user
// other than root) a folder without write permission: each asks Skip, Skip
// All or Stop; skipped, the rest is written and the box at the end gives the
// reasons. The files below a folder that cannot be made are counted with it.
TEST_F(ReplacePromptTest, ABlockedFileIsSkippedTheRestWrittenAndTheEndSaysHowMany)
{
    // Root may write regardless of permission bits, so the locked folder would block nothing for
    // it.
    const bool permissions = ::geteuid() != 0;
    std::vector<test::StoredFile> files = {{"d\\a.txt", "a"},          {"d\\taken", "refused"},
                                           {"d\\b.txt", "b"},          {"d\\sub\\x.txt", "refused"},
                                           {"d\\sub\\y.txt", "refused"}};
    if (permissions)
        files.push_back({"d\\locked\\w.txt", "refused"});
    // Stored last, to show that the unpack carries on after the final blocked file.
    files.push_back({"d\\z.txt", "z"});
    Open(files);
    // Counts the obstacles, not the files: taken, sub and, unless root, locked. One more file than
    // this fails, since sub holds back both x.txt and y.txt.
    const std::size_t blocked = permissions ? 3 : 2;
    struct Case {
        const char* label;
        std::vector<std::string> answers;
        std::size_t asked;
    };
    const Case cases[] = {
        {"Skip each", std::vector<std::string>(blocked, "skipButton"), blocked},
        {"Skip All", {"skipAllButton"}, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string out = Target("out" + std::to_string(++n));
        fs::create_directories(out + "/d/taken");
        test::WriteBytes(out + "/d/sub", "a file where a folder goes");
        // Made for root too, so that the expected listing is the same for either user.
        fs::create_directories(out + "/d/locked");
        // Can be listed and entered, but no file can be created in it.
        if (permissions)
            fs::permissions(out + "/d/locked", fs::perms::owner_read | fs::perms::owner_exec);
        Answer(c.answers);
        const std::vector<SeenBox> boxes = UnsnarvFolder("d\\", out);
        // Restored before the first ASSERT, which could leave the test early with the folder still
        // locked.
        fs::permissions(out + "/d/locked", fs::perms::owner_all);
        ASSERT_EQ(m_asked.size(), c.asked);
        EXPECT_EQ(m_asked[0].box, "writeFailedPrompt");
        EXPECT_EQ(m_asked[0].text, "\"d\\taken\" could not be written.");
        EXPECT_TRUE(m_asked[0].details.contains("Is a directory")) << m_asked[0].details.toStdString();
        // Skip All ends the questions after the first, so the later ones exist only when each file
        // is skipped in turn.
        if (c.asked > 1) {
            EXPECT_EQ(m_asked[1].text, "\"d\\sub\\x.txt\" could not be written.");
            EXPECT_TRUE(m_asked[1].details.contains(QString::fromStdString(out + "/d/sub")))
                << m_asked[1].details.toStdString();
        }
        // The third question is about w.txt and not y.txt: the folder sub was already answered
        // for, so its second file raises no question.
        if (c.asked > 2) {
            EXPECT_EQ(m_asked[2].text, "\"d\\locked\\w.txt\" could not be written.");
            EXPECT_TRUE(m_asked[2].details.contains("Permission denied")) << m_asked[2].details.toStdString();
        }
        // What stood in the way is untouched: sub is still a file, and the folders taken and
        // locked are still empty.
        EXPECT_EQ(ListTree(out), (std::vector<std::string>{"d/", "d/a.txt", "d/b.txt", "d/locked/", "d/sub",
                                                            "d/taken/", "d/z.txt"}));
        EXPECT_EQ(ReadBytes(out + "/d/a.txt"), "a");
        EXPECT_EQ(ReadBytes(out + "/d/z.txt"), "z");
        EXPECT_EQ(ReadBytes(out + "/d/sub"), "a file where a folder goes");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        const QStringList lines = boxes[0].text.split('\n');
        // A heading, one reason for each obstacle and a closing line: 5 lines, or 4 for root.
        ASSERT_EQ(static_cast<std::size_t>(lines.size()), blocked + 2) << boxes[0].text.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("%1 files were not unsnarved:").arg(blocked + 1));
        EXPECT_EQ(lines[1], QString::fromStdString("\"d\\taken\": Could not create \"" + out +
                                                   "/d/taken\": Is a directory."));
        EXPECT_TRUE(lines[2].startsWith("\"d\\sub\\x.txt\": ")) << lines[2].toStdString();
        if (permissions) {
            EXPECT_TRUE(lines[3].startsWith("\"d\\locked\\w.txt\": ")) << lines[3].toStdString();
            EXPECT_TRUE(lines[3].endsWith(": Permission denied.")) << lines[3].toStdString();
        }
        // This is y.txt, counted as failed but given no reason of its own, since x.txt already
        // names the cause.
        EXPECT_EQ(lines.back(), "and 1 more.");
        // Written are a.txt, b.txt and z.txt. The failures are counted by file, so 4, or 3 for
        // root, even if only one question was asked.
        EXPECT_EQ(test::StatusText(m_run->Frame()),
                  QStringLiteral("3 files unsnarved to %1; %2 could not be written")
                      .arg(QString::fromStdString(out))
                      .arg(blocked + 1));
    }
}

} // namespace
} // namespace vantrel
