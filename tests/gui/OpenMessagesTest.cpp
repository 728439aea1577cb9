// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says at an open and after one: the warning for an archive
// whose stored data runs past its end, and Reload on a file that has changed
// since it was opened.
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveWindowTest.h"
#include "QtPrinters.h"
#include "WindowParts.h"
#include "framework/Document.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::BuildArchive;
using test::BuildRawArchive;
using test::RawEntryFor;
using test::SeenBox;
using test::StoredFile;

using OpenMessagesTest = test::ArchiveWindowTest;

const std::vector<StoredFile> kFiles = {
    {"d\\first.txt", "first"}, {"d\\second.txt", "0123456789"}, {"d\\third.txt", "third"}};

TEST_F(OpenMessagesTest, StoredDataPastTheEndIsToldAtTheOpenWhenTheDirectoryIsWhole)
{
    const std::string whole = BuildArchive(kFiles);
    struct Case {
        const char* label;
        std::string bytes;
        QString said; // after the archive's quoted path; empty: no box
    };
    const Case cases[] = {
        {"whole", whole, {}},
        {"11 bytes cut off", whole.substr(0, whole.size() - 11),
         "the file ends 11 bytes before its last stored file ends."},
        {"1 byte cut off", whole.substr(0, whole.size() - 1), "the file ends 1 byte before its last stored file ends."},
        {"a size of 2 GB", BuildRawArchive(2, {RawEntryFor("d\\big", INT_MAX), RawEntryFor("d\\small", 1)}, "x"),
         "the file ends 2,147,483,646 bytes before its last stored file ends."}, // "x" is there
        {"a negative size", BuildRawArchive(2, {RawEntryFor("d\\minus", -5), RawEntryFor("d\\small", 1)}, "x"),
         "1 stored file does not lie within the file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<SeenBox> boxes = test::CollectMessageBoxes([&] { OpenBytes(c.bytes); });
        const QString archive = QString::fromStdString(LastArchive());
        // The archive opens all the same: its directory is whole.
        EXPECT_EQ(m_run->Frame()->GetDocument().GetPathName(), archive);
        EXPECT_TRUE(test::FindTreeItem(Tree(), "d\\").isValid());
        if (c.said.isEmpty()) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes[0].title, "VantrelExplorer");
        EXPECT_TRUE(boxes[0].text.startsWith("\"" + archive + "\": " + c.said)) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains("cannot be opened or unpacked")) << boxes[0].text.toStdString();
    }
}

TEST_F(OpenMessagesTest, ADamagedDirectoryGetsTheOpensErrorAloneAndAPageChangeSaysNothingAgain)
{
    const std::string whole = BuildArchive(kFiles);
    Open({{"e\\x.txt", "x"}});
    // The directory itself ends early: the open fails with its one box, nothing more.
    std::vector<SeenBox> boxes = test::CollectMessageBoxes([&] {
        const std::string path = m_dir / "cut.snarv";
        test::WriteBytes(path, whole.substr(0, 20));
        theApp.OpenDocumentFile(QString::fromStdString(path));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].text.contains("before its last stored file ends")) << boxes[0].text.toStdString();

    // Read again in another page, the same cut-off file says nothing new; opened anew, it does.
    EXPECT_EQ(test::CollectMessageBoxes([&] { OpenBytes(whole.substr(0, whole.size() - 11)); }).size(), 1u);
    EXPECT_TRUE(test::CollectMessageBoxes([&] { theApp.SetNameEncoding("CP1252"); }).empty());
    EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), "CP1252");
    boxes = test::CollectMessageBoxes([&] {
        test::WriteBytes(LastArchive(), whole.substr(0, whole.size() - 12)); // rewritten: another file
        theApp.OpenDocumentFile(QString::fromStdString(LastArchive()));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("12 bytes before")) << boxes[0].text.toStdString();
}

class ReloadTest : public test::ArchiveWindowTest {
protected:
    /// Opens row `row` of d\ with a double-click; the box that says
    /// the archive has changed is answered with `button` ("reloadButton", or
    /// OK when empty). Returns what the boxes said and which buttons they had.
    std::vector<SeenBox> OpenRow(int row, const QString& button, QStringList* buttons)
    {
        Select("d\\");
        const QPoint at = List()->visualRect(List()->model()->index(row, 0)).center();
        std::vector<SeenBox> seen;
        // What a widget receives of a double-click: press, release, the double click, release.
        const auto doubleClick = [&] {
            QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(List()->viewport(), Qt::LeftButton, {}, at);
        };
        test::WithModalDialogs(doubleClick, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                static_cast<QDialog*>(modal)->reject();
                return;
            }
            seen.push_back({box->windowTitle(), box->text(), box->icon()});
            for (QAbstractButton* b : box->buttons())
                *buttons << b->text();
            QAbstractButton* answer = button.isEmpty() ? box->button(QMessageBox::Ok)
                                                       : box->findChild<QAbstractButton*>(button);
            if (!answer) {
                ADD_FAILURE() << "the box has no " << button.toStdString();
                answer = box->button(QMessageBox::Ok); // closed all the same, so the test goes on
            }
            answer->click();
        });
        test::ProcessEvents();
        return seen;
    }
};

TEST_F(ReloadTest, HasChangedOffersReloadWhichOpensTheArchiveAgain)
{
    Open(kFiles);
    const std::string archive = LastArchive();
    // Replaced under the same name by an archive with another folder d\.
    test::WriteBytes(archive + ".new", BuildArchive({{"d\\new.txt", "new"}, {"d\\other.txt", "o"}}));
    fs::rename(archive + ".new", archive);

    QStringList buttons;
    std::vector<SeenBox> boxes = OpenRow(0, {}, &buttons);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("has changed since it was opened; open it again.")) << boxes[0].text.toStdString();
    EXPECT_EQ(buttons, (QStringList{"OK", "&Reload"}));
    // OK changes nothing: the list still shows what was read.
    EXPECT_EQ(Column(0), (std::vector<QString>{"first.txt", "second.txt", "third.txt"}));

    buttons.clear();
    boxes = OpenRow(0, QStringLiteral("reloadButton"), &buttons);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 2u);
    EXPECT_EQ(m_run->Frame()->GetDocument().GetPathName(), QString::fromStdString(archive));
    Select("d\\");
    EXPECT_EQ(Column(0), (std::vector<QString>{"new.txt", "other.txt"}));
}

TEST_F(ReloadTest, OtherErrorsOfACommandOfferNoReload)
{
    Open(kFiles);
    fs::remove(LastArchive()); // gone: opening it again would only fail
    QStringList buttons;
    const std::vector<SeenBox> boxes = OpenRow(0, {}, &buttons);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("No such file")) << boxes[0].text.toStdString();
    EXPECT_EQ(buttons, QStringList{"OK"});
}

} // namespace
} // namespace vantrel
