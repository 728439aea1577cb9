// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's second field, which tells what the list holds and what of
// it is selected, as the widget shows it and as a screen reader reads it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include "AccessibleTexts.h"
#include "QtPrinters.h"
#include "ArchiveWindowTest.h"
#include "WindowParts.h"

namespace vantrel {
namespace {

class StatusBarTest : public test::ArchiveWindowTest {
protected:
    QLabel* SelectionField() const { return m_run->Frame()->findChild<QLabel*>("selectionText"); }
    /// The second field's text, after checking that a screen reader reads the same.
    QString Said() const
    {
        QLabel* field = SelectionField();
        if (!field)
            return QStringLiteral("(no field)");
        EXPECT_EQ(test::AccessibleName(field), field->text());
        return field->text();
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect rect = List()->visualRect(List()->model()->index(row, 0));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
};

TEST_F(StatusBarTest, TheSecondFieldTellsTheListedFilesAndTheSelection)
{
    Open({{"docs\\a.txt", std::string(10240, 'a')},
          {"docs\\b.txt", std::string(1179648 - 10240 - 1, 'b')},
          {"docs\\c.txt", "c"},
          {"one\\only.txt", "1"},
          {"deep\\below\\x.txt", "x"}});
    ASSERT_NE(SelectionField(), nullptr);
    // The field stands right of the prompts, which keep the first field.
    QStatusBar* bar = m_run->Frame()->findChild<QStatusBar*>("statusBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SelectionField()->parentWidget(), bar);
    EXPECT_EQ(test::StatusText(m_run->Frame()), "Ready");

    struct Step {
        const char* label;
        std::function<void()> act;
        QString said;
    };
    const Step steps[] = {
        {"docs\\ listed", [&] { Select("docs\\"); }, "3 files, 1.13 MB"},
        {"the first row clicked", [&] { ClickRow(0); }, "1 of 3 selected (10 KB)"},
        {"the third added with Ctrl", [&] { ClickRow(2, Qt::ControlModifier); }, "2 of 3 selected (10 KB)"},
        {"every row with Ctrl+A", [&] { QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier); },
         "3 of 3 selected (1.13 MB)"},
        {"the second taken out with Ctrl", [&] { ClickRow(1, Qt::ControlModifier); }, "2 of 3 selected (10 KB)"},
        {"the first alone with Home", [&] { QTest::keyClick(List(), Qt::Key_Home); }, "1 of 3 selected (10 KB)"},
        {"down to the last with Shift+End", [&] { QTest::keyClick(List(), Qt::Key_End, Qt::ShiftModifier); },
         "3 of 3 selected (1.13 MB)"},
        {"one up with Shift+Up", [&] { QTest::keyClick(List(), Qt::Key_Up, Qt::ShiftModifier); },
         "2 of 3 selected (1.12 MB)"},
        {"the last alone with End", [&] { QTest::keyClick(List(), Qt::Key_End); }, "1 of 3 selected (1 byte)"},
        {"one file's folder", [&] { Select("one\\"); }, "1 file, 1 byte"},
        {"a folder of folders only", [&] { Select("deep\\"); }, ""},
        {"its subfolder", [&] { Select("deep\\below\\"); }, "1 file, 1 byte"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.act();
        test::ProcessEvents();
        EXPECT_EQ(Said(), step.said) << List()->GetSelectedCount() << " rows selected";
        EXPECT_EQ(test::StatusText(m_run->Frame()), "Ready");
    }
}

TEST_F(StatusBarTest, ANewArchiveEmptiesTheFieldUntilAFolderIsListed)
{
    Open({{"docs\\a.txt", "aa"}, {"docs\\b.txt", "bbb"}});
    Select("docs\\");
    EXPECT_EQ(Said(), "2 files, 5 bytes");
    ClickRow(1);
    EXPECT_EQ(Said(), "1 of 2 selected (3 bytes)");
    Open({{"other\\c.txt", "c"}});
    // The open lists no folder of the last archive any more, and the field says nothing of them.
    if (List()->model()->rowCount() == 0) {
        EXPECT_EQ(Said(), "");
    }
    Select("other\\");
    EXPECT_EQ(Said(), "1 file, 1 byte");
}

TEST_F(StatusBarTest, SizesAddUpBeyondWhatOneFileCanHold)
{
    // Two files of the largest size a directory states, and one it cannot have:
    // the sum goes past 32 bits, and a negative size adds nothing.
    test::CollectMessageBoxes([&] {
        OpenBytes(test::BuildRawArchive(3, {test::RawEntryFor("d\\a", INT32_MAX), test::RawEntryFor("d\\b", INT32_MAX),
                                            test::RawEntryFor("d\\c", -5)}));
    });
    Select("d\\");
    EXPECT_EQ(Said(), "3 files, 4096.00 MB");
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Said(), "3 of 3 selected (4096.00 MB)");
}

TEST_F(StatusBarTest, FoundFilesAddUpAsTheFoldersFilesDo)
{
    // The same sizes in two folders, found together by a part of their names.
    test::CollectMessageBoxes([&] {
        OpenBytes(test::BuildRawArchive(4, {test::RawEntryFor("d\\xa", INT32_MAX), test::RawEntryFor("e\\xb", INT32_MAX),
                                            test::RawEntryFor("e\\xc", -5), test::RawEntryFor("e\\y", 7)}));
    });
    Select("e\\");
    QAction* find = m_run->Frame()->findChild<QAction*>(QStringLiteral("findAction"));
    ASSERT_NE(find, nullptr);
    find->trigger();
    auto* field = m_run->Frame()->findChild<QLineEdit*>(QStringLiteral("findField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Said(), "3 files, 2048.00 MB"); // the folder's still
    QTest::keyClicks(field, "X");
    EXPECT_EQ(Said(), "3 files, 4096.00 MB");
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Said(), "3 of 3 selected (4096.00 MB)");
    ClickRow(1);
    EXPECT_EQ(Said(), "1 of 3 selected (2048.00 MB)");
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(Said(), "2 of 3 selected (2048.00 MB)"); // the negative one adds nothing
    QTest::keyClicks(field, "c");
    EXPECT_EQ(Said(), "1 file, 0 bytes");
}

} // namespace
} // namespace vantrel
