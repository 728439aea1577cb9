// SPDX-License-Identifier: GPL-3.0-or-later
// View, Name Encoding: choosing how stored names are read, through the real menus.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveWindowTest.h"
#include "CodePageNameSets.h"
#include "QtPrinters.h"
#include "WindowParts.h"
#include "encodings/CodePage.h"

namespace vantrel {
namespace {

// A Western name whose accented letters are CP932 lead bytes: read as CP932,
// "\xE9\\" is one character, and the folder R\xE9sum\xE9\ is gone.
const std::vector<test::StoredFile> kWestern = {
    {"R\xE9sum\xE9\\cv.txt", "cv"}, {"R\xE9sum\xE9\\lettre.txt", "l"}, {"caf\xE9.txt", "c"}};
const std::string kWesternFolder = "R\xE9sum\xE9\\";

// "\x95\x5C" is one CP932 character whose trail byte has the value of '\':
// read as CP932 the archive holds the folder 表 with the file 表.txt.
const std::string kFolder = "\x95\x5C\\";
const std::string kName = "\x95\x5C.txt";
const QString kShownFolder = QString::fromUtf8("\xE8\xA1\xA8");
const QString kShownName = QString::fromUtf8("\xE8\xA1\xA8.txt");

class NameEncodingTest : public test::ArchiveWindowTest {
protected:
    /// Opens View > Name Encoding with the keyboard and returns the submenu.
    QMenu* OpenEncodingMenu()
    {
        CMainFrame* frame = m_run->Frame();
        frame->activateWindow();
        // Away from where the menus open: resting on an item, the pointer would take the keys' place.
        QTest::mouseMove(frame->findChild<QWidget*>("statusBar"));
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
    /// The text of View > Name Encoding > Automatic as the menu shows it.
    QString AutomaticText()
    {
        QMenu* menu = m_run->Frame()->findChild<QMenu*>("nameEncodingMenu");
        emit menu->aboutToShow();
        auto* action = menu->findChild<QAction*>("encoding-auto");
        return action ? action->text() : QString();
    }
    static QString ExpectedDescription(const std::string& page)
    {
        const std::pair<const char*, const char*> languages[] = {
            {"CP1252", "Western, CP1252"},           {"CP932", "Japanese, CP932"},
            {"CP936", "Chinese Simplified, CP936"},  {"CP949", "Korean, CP949"},
            {"CP950", "Chinese Traditional, CP950"}, {"UTF-8", "UTF-8"}};
        for (const auto& [name, described] : languages)
            if (page == name)
                return QString::fromLatin1(described);
        return {};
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
    // Automatic reads the one name as CP932, in which it is two kanji.
    EXPECT_EQ(CheckedEntry(), "encoding-auto");
    EXPECT_EQ(AutomaticText(), "&Automatic (Japanese, CP932)");
    EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), "CP932");
    EXPECT_EQ(TreeLabels(), (std::vector<QString>{kShownFolder}));

    Choose("encoding-CP1252");
    EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), "CP1252");
    EXPECT_EQ(CheckedEntry(), "encoding-CP1252");
    EXPECT_EQ(AutomaticText(), "&Automatic");
    EXPECT_FALSE(test::FindTreeItem(Tree(), kFolder).isValid()); // read byte by byte, the trail byte splits it
    EXPECT_TRUE(test::FindTreeItem(Tree(), "\x95\\").isValid());

    Choose("encoding-CP932");
    EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), "CP932");
    EXPECT_EQ(CheckedEntry(), "encoding-CP932");
    EXPECT_EQ(TreeLabels(), (std::vector<QString>{kShownFolder}));
    Select(kFolder);
    EXPECT_EQ(Column(0), (std::vector<QString>{kShownName}));
    EXPECT_EQ(Column(2), (std::vector<QString>{kShownFolder + "\\"}));

    Choose("encoding-auto");
    EXPECT_EQ(CheckedEntry(), "encoding-auto");
    EXPECT_EQ(AutomaticText(), "&Automatic (Japanese, CP932)");
    EXPECT_TRUE(test::FindTreeItem(Tree(), kFolder).isValid());
}

TEST_F(NameEncodingTest, APageChosenByHandBelongsToItsArchive)
{
    // A page chosen for one archive, then another archive, then the first again;
    // and both in a later run. The first archive's path is no UTF-8, so it is
    // kept as bytes.
    const std::string chosenFor = m_dir / "r\xE9sum\xE9s.snarv";
    const std::string other = m_dir / "other.snarv";
    test::WriteBytes(chosenFor, test::BuildArchive(kWestern));
    test::WriteBytes(other, test::BuildArchive(kWestern));
    const auto open = [&](const std::string& path) {
        ASSERT_NE(theApp.OpenDocumentFile(path), nullptr);
        test::ProcessEvents();
    };
    Start({});
    open(chosenFor);
    EXPECT_EQ(AutomaticText(), "&Automatic (Western, CP1252)");
    EXPECT_TRUE(test::FindTreeItem(Tree(), kWesternFolder).isValid());
    Choose("encoding-CP932");
    EXPECT_EQ(CheckedEntry(), "encoding-CP932");
    EXPECT_FALSE(test::FindTreeItem(Tree(), kWesternFolder).isValid()); // read as CP932 the folder is gone

    struct Step {
        const char* label;
        const std::string* archive;
        const char* checked;
        bool folderShown;
    };
    const Step steps[] = {
        {"another archive opens with Automatic", &other, "encoding-auto", true},
        {"the first archive again, with its page", &chosenFor, "encoding-CP932", false},
        {"and the other still with Automatic", &other, "encoding-auto", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        open(*step.archive);
        EXPECT_EQ(CheckedEntry(), step.checked);
        EXPECT_EQ(test::FindTreeItem(Tree(), kWesternFolder).isValid(), step.folderShown);
        if (step.folderShown) {
            Select(kWesternFolder);
            EXPECT_EQ(Column(0), (std::vector<QString>{"cv.txt", "lettre.txt"}));
        }
    }

    // Kept in the settings, the path as its bytes.
    QSettings settings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer"));
    EXPECT_EQ(settings.value("Name Encodings/Archive1").toByteArray().toStdString(), chosenFor);
    EXPECT_EQ(settings.value("Name Encodings/Page1").toString(), "CP932");
    EXPECT_FALSE(settings.contains("Name Encodings/Archive2"));
    m_run->Finish();
    m_run.reset();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("a later run: ") + step.label);
        test::ExplorerRun run;
        ASSERT_TRUE(run.Started());
        ASSERT_NE(theApp.OpenDocumentFile(*step.archive), nullptr);
        EXPECT_EQ(theApp.NameEncoding().Name(), step.folderShown ? "auto" : "CP932");
        EXPECT_EQ(test::FindTreeItem(test::FolderTree(run.Frame()), kWesternFolder).isValid(), step.folderShown);
        run.Finish();
    }
}

TEST_F(NameEncodingTest, AutomaticChosenByHandForgetsTheArchivesPage)
{
    Open(kWestern);
    Choose("encoding-CP932");
    Choose("encoding-auto");
    EXPECT_FALSE(QSettings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer"))
                     .contains("Name Encodings/Archive1"));
    Open({{kFolder + kName, "x"}});
    OpenPath(m_dir / "a1.snarv");
    EXPECT_EQ(CheckedEntry(), "encoding-auto");
    EXPECT_TRUE(test::FindTreeItem(Tree(), kWesternFolder).isValid());
}

TEST_F(NameEncodingTest, APageChosenWithNoArchiveOpenIsTheNextArchivesOnly)
{
    Start({});
    Choose("encoding-CP932");
    EXPECT_EQ(CheckedEntry(), "encoding-CP932");
    Open(kWestern); // read as chosen, and now its page
    EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), "CP932");
    EXPECT_FALSE(test::FindTreeItem(Tree(), kWesternFolder).isValid());
    Open(kWestern);
    EXPECT_EQ(CheckedEntry(), "encoding-auto");
    EXPECT_TRUE(test::FindTreeItem(Tree(), kWesternFolder).isValid());
    OpenPath(m_dir / "a1.snarv");
    EXPECT_EQ(CheckedEntry(), "encoding-CP932");
}

TEST_F(NameEncodingTest, ThePagesOfAsManyArchivesAsTheRecentListHoldsAreKept)
{
    // Nine archives, each with a page chosen for it: the first one's is the one forgotten.
    Start({});
    std::vector<std::string> archives;
    for (int i = 0; i < 9; ++i) {
        archives.push_back(m_dir / ("w" + std::to_string(i) + ".snarv"));
        test::WriteBytes(archives.back(), test::BuildArchive(kWestern));
        OpenPath(archives.back());
        Choose("encoding-CP932");
    }
    for (std::size_t i = 0; i < archives.size(); ++i) {
        SCOPED_TRACE(archives[i]);
        OpenPath(archives[i]);
        EXPECT_EQ(CheckedEntry(), i == 0 ? "encoding-auto" : "encoding-CP932");
    }
}

TEST_F(NameEncodingTest, ChangingThePageKeepsTheSelectedFolderWhereItStillExists)
{
    Open({{"docs\\img\\logo.png", "l"}, {"docs\\readme.txt", "r"}, {kFolder + kName, "x"}});
    Select("docs\\img\\");
    Choose("encoding-CP1252");
    EXPECT_EQ(Tree()->currentIndex(), test::FindTreeItem(Tree(), "docs\\img\\"));
    EXPECT_EQ(Column(0), (std::vector<QString>{"logo.png"}));

    Choose("encoding-CP932");
    Select(kFolder);
    EXPECT_EQ(Column(0), (std::vector<QString>{kShownName}));
    Choose("encoding-CP1252"); // the folder is gone in this page: nothing of it is listed
    EXPECT_FALSE(test::FindTreeItem(Tree(), kFolder).isValid());
    EXPECT_NE(Column(0), (std::vector<QString>{kShownName}));
    Choose("encoding-CP932"); // and back again, it is not
    EXPECT_TRUE(test::FindTreeItem(Tree(), kFolder).isValid());
}

TEST_F(NameEncodingTest, AutomaticReadsEachArchiveInItsOwnPage)
{
    // One archive after the other in one window: each is read in the page its
    // names choose, and the menu says which.
    for (const test::NameSet& set : test::NameSets()) {
        SCOPED_TRACE(set.label);
        std::vector<test::StoredFile> files;
        for (const std::string& name : set.Encoded())
            files.push_back({name, "x"});
        Open(files);
        EXPECT_EQ(CheckedEntry(), "encoding-auto");
        EXPECT_EQ(AutomaticText(), QStringLiteral("&Automatic (%1)").arg(ExpectedDescription(set.page)));
        EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), set.page);

        // Every folder of every name as the tree shows it, at its depth.
        std::vector<QString> expected;
        for (const std::string& text : set.texts) {
            const QStringList pieces = QString::fromStdString(text).split(QLatin1Char('\\'));
            for (qsizetype depth = 0; depth + 1 < pieces.size(); ++depth)
                expected.push_back(QString(static_cast<int>(depth) * 2, QLatin1Char(' ')) + pieces[depth]);
        }
        // The tree orders its items by name; which order is not what is looked at here.
        std::vector<QString> shown = TreeLabels();
        for (std::vector<QString>* labels : {&expected, &shown}) {
            std::sort(labels->begin(), labels->end());
            labels->erase(std::unique(labels->begin(), labels->end()), labels->end());
        }
        EXPECT_EQ(shown, expected);

        // The first name's folder lists its files as they were written.
        const std::string& first = set.texts.front();
        const std::string folderText = first.substr(0, first.rfind('\\') + 1);
        if (folderText.empty())
            continue;
        Select(test::EncodeWithIconv(folderText, set.page));
        std::vector<QString> names;
        for (const std::string& text : set.texts)
            if (text.starts_with(folderText) && text.find('\\', folderText.size()) == std::string::npos)
                names.push_back(QString::fromStdString(text.substr(folderText.size())));
        std::vector<QString> listed = Column(0);
        std::sort(names.begin(), names.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, names);
    }
}

TEST_F(NameEncodingTest, TheChoiceIsRememberedAndTheCommandLineWinsForOneRun)
{
    Open({{kFolder + kName, "x"}});
    Choose("encoding-CP1252");
    m_run->Finish();
    m_run.reset();

    // The remembered choice wins over what Automatic would choose.
    test::ExplorerRun next(QStringList{QString::fromStdString(LastArchive())});
    ASSERT_TRUE(next.Started());
    EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), "CP1252");
    EXPECT_FALSE(test::FindTreeItem(test::FolderTree(next.Frame()), kFolder).isValid());
    EXPECT_TRUE(test::FindTreeItem(test::FolderTree(next.Frame()), "\x95\\").isValid());
    next.Finish();

    test::ExplorerRun overridden(QStringList{"-O", "CP932", QString::fromStdString(LastArchive())});
    ASSERT_TRUE(overridden.Started());
    EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), "CP932");
    EXPECT_TRUE(test::FindTreeItem(test::FolderTree(overridden.Frame()), kFolder).isValid());
    overridden.Finish();

    test::ExplorerRun again(QStringList{QString::fromStdString(LastArchive())});
    ASSERT_TRUE(again.Started());
    EXPECT_EQ(theApp.NameEncoding().Name(), "CP1252"); // -O changed nothing that is kept
    EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), "CP1252");
    again.Finish();

    // What was chosen for that archive is no page of the run: without it the window reads Automatic.
    test::ExplorerRun empty;
    ASSERT_TRUE(empty.Started());
    EXPECT_TRUE(theApp.NameEncoding().IsAuto());
    empty.Finish();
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
    // Given with -O, and remembered for the archive from a run of a version that still took it.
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
        const std::string archive = m_dir / "refused.snarv";
        {
            QSettings settings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer"));
            settings.setValue(QStringLiteral("Name Encodings/Archive1"), QByteArray::fromStdString(archive));
            settings.setValue(QStringLiteral("Name Encodings/Page1"), QString::fromLatin1(c.remembered));
        }
        test::WriteBytes(archive, test::BuildArchive({{kFolder + kName, "x"}}));
        test::ExplorerRun run(c.arguments + QStringList{QString::fromStdString(archive)});
        ASSERT_TRUE(run.Started());
        EXPECT_TRUE(theApp.NameEncoding().IsAuto());
        // Read as Automatic reads it: in CP932, where the trail byte splits nothing.
        EXPECT_EQ(theApp.m_catalog.m_codePage.Name(), "CP932");
        EXPECT_TRUE(test::FindTreeItem(test::FolderTree(run.Frame()), kFolder).isValid());
        run.Finish();
    }
}

} // namespace
} // namespace vantrel
