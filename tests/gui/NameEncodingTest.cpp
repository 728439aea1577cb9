// View, Name Encoding: choosing how stored names are read, through the real menus.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveWindowTest.h"
#include "QtPrinters.h"
#include "WindowParts.h"
#include "base/CodePage.h"
#include "base/CurrentCodePage.h"

namespace vantrel {
namespace {

// "\x95\x5C" is one CP932 character whose trail byte has the value of '\':
// read as CP932 the archive holds the folder 表 with the file 表.txt.
const std::string kFolder = "\x95\x5C\\";
const std::string kName = "\x95\x5C.txt";
const QString kShownFolder = QString::fromUtf8("\xE8\xA1\xA8");
const QString kShownName = QString::fromUtf8("\xE8\xA1\xA8.txt");

class NameEncodingTest : public test::ArchiveWindowTest {
protected:
    void TearDown() override { SetCurrentCodePage(CodePage::Auto()); }

    /// Opens View > Name Encoding with the keyboard and returns the submenu.
    QMenu* OpenEncodingMenu()
    {
        CMainFrame* frame = m_run->Frame();
        frame->activateWindow();
        QTest::keyClick(frame, Qt::Key_V, Qt::AltModifier);
        auto* view = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        QTest::keyClick(view, Qt::Key_E);
        QMenu* encodings = frame->findChild<QMenu*>("nameEncodingMenu");
        EXPECT_TRUE(QTest::qWaitFor([&] { return encodings && encodings->isVisible(); }));
        return encodings;
    }
    void Choose(const char* objectName)
    {
        QMenu* menu = OpenEncodingMenu();
        ASSERT_NE(menu, nullptr);
        auto* action = menu->findChild<QAction*>(objectName);
        ASSERT_NE(action, nullptr);
        QTest::mouseMove(menu, menu->actionGeometry(action).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::StatusText(m_run->Frame()) == action->statusTip(); }))
            << test::StatusText(m_run->Frame()).toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        test::ProcessEvents();
    }
    QString CheckedEntry()
    {
        QMenu* menu = m_run->Frame()->findChild<QMenu*>("nameEncodingMenu");
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->isChecked())
                return action->objectName();
        return {};
    }
};

TEST_F(NameEncodingTest, ChoosingAnEncodingReadsTheArchiveAgainWithIt)
{
    Open({{kFolder + kName, "x"}});
    EXPECT_EQ(CheckedEntry(), "encoding-auto");
    EXPECT_FALSE(test::FindTreeItem(Tree(), kFolder).isValid()); // read byte by byte, the trail byte splits it

    Choose("encoding-CP932");
    EXPECT_EQ(CurrentCodePage().Name(), "CP932");
    EXPECT_EQ(CheckedEntry(), "encoding-CP932");
    EXPECT_EQ(TreeLabels(), (std::vector<QString>{kShownFolder}));
    Select(kFolder);
    EXPECT_EQ(Column(0), (std::vector<QString>{kShownName}));
    EXPECT_EQ(Column(2), (std::vector<QString>{kShownFolder + "\\"}));

    Choose("encoding-auto");
    EXPECT_EQ(CurrentCodePage().Name(), "auto");
    EXPECT_FALSE(test::FindTreeItem(Tree(), kFolder).isValid());
}

TEST_F(NameEncodingTest, TheChoiceIsRememberedAndTheCommandLineWinsForOneRun)
{
    Open({{kFolder + kName, "x"}});
    Choose("encoding-CP932");
    m_run->Finish();
    m_run.reset();
    SetCurrentCodePage(CodePage::Auto());

    test::ExplorerRun next(QStringList{QString::fromStdString(LastArchive())});
    ASSERT_TRUE(next.Started());
    EXPECT_EQ(CurrentCodePage().Name(), "CP932");
    EXPECT_TRUE(test::FindTreeItem(test::FolderTree(next.Frame()), kFolder).isValid());
    next.Finish();

    test::ExplorerRun overridden(QStringList{"-O", "UTF-8", QString::fromStdString(LastArchive())});
    ASSERT_TRUE(overridden.Started());
    EXPECT_EQ(CurrentCodePage().Name(), "UTF-8");
    overridden.Finish();

    test::ExplorerRun again;
    ASSERT_TRUE(again.Started());
    EXPECT_EQ(CurrentCodePage().Name(), "CP932"); // -O changed nothing that is kept
    again.Finish();
}

TEST_F(NameEncodingTest, EveryEntryOfTheMenuIsAnOfferedPage)
{
    Open({{kFolder + kName, "x"}});
    QMenu* menu = m_run->Frame()->findChild<QMenu*>("nameEncodingMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    for (QAction* action : menu->actions()) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_TRUE(CodePage::FromName(action->data().toString().toStdString()).IsOffered());
    }
}

TEST_F(NameEncodingTest, APageThatIsNotOfferedGivesWayToAutomatic)
{
    // Given with -O, and remembered from a run of a version that still took it.
    struct Case {
        const char* what;
        QStringList arguments;
        const char* remembered;
    };
    const Case cases[] = {
        {"-O UTF-7", {"-O", "UTF-7"}, "CP932"},
        {"--codepage=GB18030", {"--codepage=GB18030"}, "CP932"},
        {"-OEUC-JP", {"-OEUC-JP"}, "auto"},
        {"a remembered UTF-7", {}, "UTF-7"},
        {"a remembered CP1258", {}, "CP1258"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSettings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer"))
            .setValue(QStringLiteral("Settings/NameEncoding"), QString::fromLatin1(c.remembered));
        SetCurrentCodePage(CodePage::FromName("CP950"));
        const std::string archive = m_dir / "refused.snarv";
        test::WriteBytes(archive, test::BuildArchive({{kFolder + kName, "x"}}));
        test::ExplorerRun run(c.arguments + QStringList{QString::fromStdString(archive)});
        ASSERT_TRUE(run.Started());
        EXPECT_TRUE(CurrentCodePage().IsAuto());
        // Read byte by byte, as Automatic reads it: the trail byte splits the folder.
        EXPECT_FALSE(test::FindTreeItem(test::FolderTree(run.Frame()), kFolder).isValid());
        EXPECT_TRUE(test::FindTreeItem(test::FolderTree(run.Frame()), "\x95\\").isValid());
        run.Finish();
    }
}

} // namespace
} // namespace vantrel
